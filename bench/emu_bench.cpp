// emu_bench.cpp - what running the shipped executables on the emulator
// costs beside the host build, on the K6417 sample PC:
//   Run/<program>/<world>   a whole run: the install (answers yes, now), the
//       remove (yes, now) and a run that ends at the confirmation (no),
//       each by the host build and by the win32 build's executable
//   FirstRun/install        the install by an executable loaded just before:
//       its CPU set up and its code translated, as one run9x call pays
// Building the PC is not timed. Run: build/bench/bin/emu_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "emu.h"
#include "programs.h"
#include "sim.h"

namespace {

struct Workload {
    const char *program; // idesetup or ideremove
    std::vector<std::string> answers;
};

const sim::Program *ExecutableProgram(const std::string &name)
{
    static std::map<std::string, std::unique_ptr<emu::Executable>> loaded;
    auto &exe = loaded[name];
    std::string path = std::string(IDE_WIN32_BIN) + "/" + name + ".exe";
    if (!exe && std::filesystem::exists(path))
        exe = emu::Executable::Load(path);
    return exe ? &exe->Program() : nullptr;
}

void Run(benchmark::State &state, Workload w, bool executable)
{
    const sim::Program *program = executable ? ExecutableProgram(w.program)
                                             : (std::string(w.program) == "idesetup" ? &host::IdeSetup() : &host::IdeRemove());
    if (!program) {
        state.SkipWithError("the win32 build's executables are missing (cmake --build --preset win32)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        sim::Pc pc;
        pc.LoadFolder(std::string(IDE_SOURCE_DIR) + "/samples/win98-k6417");
        pc.SetAnswers(w.answers);
        state.ResumeTiming();
        sim::RunResult run = pc.Run(*program, "/D:K6417");
        if (run.exitCode != 0)
            state.SkipWithError("the run failed");
        benchmark::DoNotOptimize(run);
    }
}

// The install by an executable that has not run yet.
void FirstRun(benchmark::State &state)
{
    const std::string path = std::string(IDE_WIN32_BIN) + "/idesetup.exe";
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("the win32 build's executables are missing (cmake --build --preset win32)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<emu::Executable> exe = emu::Executable::Load(path);
        sim::Pc pc;
        pc.LoadFolder(std::string(IDE_SOURCE_DIR) + "/samples/win98-k6417");
        pc.SetAnswers({"yes", "now"});
        state.ResumeTiming();
        sim::RunResult run = pc.Run(exe->Program(), "/D:K6417");
        if (run.exitCode != 0)
            state.SkipWithError("the run failed");
        benchmark::DoNotOptimize(run);
    }
}

const Workload kInstall{"idesetup", {"yes", "now"}};
const Workload kRemove{"ideremove", {"yes", "now"}};
const Workload kRefused{"idesetup", {"no"}};

BENCHMARK_CAPTURE(Run, install/host, kInstall, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, install/executable, kInstall, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, remove/host, kRemove, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, remove/executable, kRemove, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, confirmation/host, kRefused, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, confirmation/executable, kRefused, true)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstRun)->Name("FirstRun/install")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
