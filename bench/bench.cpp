// bench.cpp - how fast the simulated PC and the class INF patch are on
// real-sized inputs:
//   Install/bundled, Install/6, Install/12   what a person runs: the host
//       idesetup process on a machine folder (the bundled K6417 PC, and the
//       same with a generated Windows 98 export of 6 and 12 MB merged into
//       its registry.reg), end to end: the process starts, builds its PC,
//       loads the folder, runs the installer, tells the changes, saves the
//       folder and ends. Wall time per run and the process's peak resident
//       memory (peak_rss_MB, from the kernel's accounting of the child).
//   Registry/Load, Registry/Save, Registry/LoadSave  the REGEDIT4 reader
//       and writer in this process on the 6 and 12 MB exports
//   PatchClassInf           the patch of a class INF of 2.5 and 5 MB
//
// `ide_bench --machine-folder DIR MB` lays out such a machine folder and
// exits, for timing by hand or with another program (README: the figures).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "classinf.h"
#include "generate.h"
#include "machinefolder.h"
#include "programs.h"
#include "registry.h"
#include "program.h"
#include "remove.h"
#include "setup.h"
#include "sim.h"

extern char **environ;

namespace fs = std::filesystem;

namespace {

constexpr size_t kMB = 1000 * 1000;

const fs::path kSample = fs::path(IDE_SOURCE_DIR) / "samples" / "win98-k6417";

double PeakRssMb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The export of a size, made once per size.
const std::string &Export(size_t megabytes, size_t *keys)
{
    static std::string texts[16];
    static size_t counts[16];
    if (texts[megabytes].empty())
        texts[megabytes] = bench::Windows98Export(megabytes * kMB, &counts[megabytes]);
    *keys = counts[megabytes];
    return texts[megabytes];
}

void Report(benchmark::State &state, size_t bytes, size_t keys)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["keys"] = double(keys);
    state.counters["peak_rss_MB"] = PeakRssMb();
}

void RegistryLoad(benchmark::State &state)
{
    size_t keys;
    const std::string &text = Export(size_t(state.range(0)), &keys);
    for (auto _ : state) {
        sim::Registry registry;
        registry.Load(text);
        benchmark::DoNotOptimize(registry);
    }
    Report(state, text.size(), keys);
}

void RegistrySave(benchmark::State &state)
{
    size_t keys;
    const std::string &text = Export(size_t(state.range(0)), &keys);
    sim::Registry registry;
    registry.Load(text);
    for (auto _ : state) {
        std::string saved = registry.Save();
        benchmark::DoNotOptimize(saved);
    }
    Report(state, text.size(), keys);
}

void RegistryLoadSave(benchmark::State &state)
{
    size_t keys;
    const std::string &text = Export(size_t(state.range(0)), &keys);
    for (auto _ : state) {
        sim::Registry registry;
        registry.Load(text);
        std::string saved = registry.Save();
        if (saved.size() < text.size() / 2)
            state.SkipWithError("the saved export lost keys");
        benchmark::DoNotOptimize(saved);
    }
    Report(state, text.size(), keys);
}

// A folder for this process's machine folders, removed at the end.
const fs::path &WorkFolder()
{
    static fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "ide-bench-XXXXXX").string();
        if (!mkdtemp(&pattern[0]))
            std::abort();
        std::atexit([] { fs::remove_all(WorkFolder()); });
        return fs::path(pattern);
    }();
    return dir;
}

// One run of the host installer on a machine folder.
bench::ChildRun RunInstaller(const fs::path &machine)
{
    return bench::RunChild({IDE_HOST_SETUP, "--machine", machine.string(), "--answers", "yes,now", "/D:K6417"});
}

void Install(benchmark::State &state)
{
    const size_t megabytes = size_t(state.range(0));
    const fs::path templ = WorkFolder() / ("template-" + std::to_string(megabytes));
    const fs::path run = WorkFolder() / ("run-" + std::to_string(megabytes));
    size_t keys = 0;
    size_t bytes = fs::exists(templ) ? size_t(fs::file_size(templ / "registry.reg"))
                                     : bench::MakeMachine(kSample, templ, megabytes * kMB, &keys);
    long peakKb = 0;
    for (auto _ : state) {
        fs::remove_all(run);
        fs::copy(templ, run, fs::copy_options::recursive);
        bench::ChildRun r = RunInstaller(run);
        if (r.status != 0) {
            state.SkipWithError("the installer did not end with exit code 0");
            break;
        }
        state.SetIterationTime(r.seconds);
        peakKb = std::max(peakKb, r.peakKb);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["registry_MB"] = double(bytes) / double(kMB);
    state.counters["peak_rss_MB"] = double(peakKb) * 1024.0 / double(kMB); // ru_maxrss counts KiB
}

void PatchClassInf(benchmark::State &state)
{
    const size_t bytes = size_t(state.range(0)) * kMB / 2;
    const std::string classInf = bench::ClassInf(bytes);
    sim::Pc pc;
    pc.LoadFolder(kSample.string());
    pc.AddFile("C:\\WINDOWS\\INF\\MSHDC.INF", classInf);
    for (auto _ : state) {
        int patched = 0;
        pc.Invoke([&] {
            ProgramState = ProgramStateData{};
            ProgramState.Form = &SetupForm;
            ProgramState.Variant = K6417;
            patched = ::PatchClassInf();
        });
        if (patched != 1)
            state.SkipWithError("the patch failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(classInf.size()));
    state.counters["peak_rss_MB"] = PeakRssMb();
}

} // namespace

// Sizes in MB (0: the bundled PC as it is; the class INF's in half MB).
BENCHMARK(Install)->ArgName("MB")->Arg(0)->Arg(6)->Arg(12)->UseManualTime()->Repetitions(9)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(RegistryLoad)->Name("Registry/Load")->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(RegistrySave)->Name("Registry/Save")->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(RegistryLoadSave)->Name("Registry/LoadSave")->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(PatchClassInf)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "--machine-folder") {
        size_t keys = 0;
        size_t bytes = bench::MakeMachine(kSample, argv[2], size_t(std::atof(argv[3]) * double(kMB)), &keys);
        std::printf("%s: registry.reg of %zu bytes, %zu keys added to the bundled PC\n", argv[2], bytes, keys);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
