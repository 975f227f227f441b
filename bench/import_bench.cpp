// import_bench.cpp - how fast idepc import reads a PC's registry export:
//   Import/Scan  the one pass over a REGEDIT4 export of 5 and 10 MB that
//       finds the Windows version and folders and the Enum\PCI functions,
//       without building the registry
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <sstream>
#include <string>

#include "generate.h"
#include "pcderive.h"

namespace {

constexpr size_t kMB = 1000 * 1000;

void ImportScan(benchmark::State &state)
{
    size_t keys = 0;
    const std::string text = bench::Windows98Export(size_t(state.range(0)) * kMB, &keys);
    for (auto _ : state) {
        std::istringstream in(text);
        host::DerivedPc pc = host::DerivePc(in, {});
        if (pc.pci.size() != 24)
            state.SkipWithError("the scan lost PCI functions");
        benchmark::DoNotOptimize(pc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["keys"] = double(keys);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

} // namespace

BENCHMARK(ImportScan)->Name("Import/Scan")->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
