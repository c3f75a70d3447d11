// SPDX-License-Identifier: MIT
// The benchmark executables. mintow_bench registers every workload of Raw.cpp, Typed.cpp and
// Std.cpp with each of its implementations and sizes; mintow_bench_checked, built with the typed
// headers' checked mode on (MINTOW_ASSERTIONS), registers only the typed rows of Typed.cpp, named
// "Checked" in place of "Typed", so that a report can set both modes side by side. Both record
// the compiler, the GLib version and the allocator's settings in the context.
#include "Common.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if MINTOW_BENCH_HAVE_GLIB
#include <glib.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// glibc serves a block above its mmap threshold with fresh pages from the kernel and moves that
// threshold, and the point at which it gives the top of its heap back, with each large block
// released. Which of a workload's blocks then cost page faults depends on how its sizes fall
// against thresholds that earlier iterations set, not on the container. Fixed thresholds beyond
// every block here keep all blocks in a heap that stays mapped across iterations, the state
// of a client's long-running process, for every implementation alike.
void SettleAllocator() {
#if defined(__GLIBC__)
    const bool settled =
        mallopt(M_MMAP_THRESHOLD, 256 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;
    benchmark::AddCustomContext("allocator", settled ? "glibc malloc, mmap threshold 256 MiB, "
                                                       "trim threshold 1 GiB"
                                                     : "glibc malloc, its thresholds not set");
#else
    benchmark::AddCustomContext("allocator", "the C library's own settings");
#endif
}

// --mintow_iterations=N runs every benchmark exactly N iterations, once: a fixed amount of work
// whose instruction count a tool can take and which two runs of different N difference into
// the count of one iteration, what the harness's own search for an iteration count and its
// warm-up would otherwise blur. The harness sees the argument no more.
std::int64_t TakeIterations(int& argc, char** argv) {
    static const char prefix[] = "--mintow_iterations=";
    std::int64_t iterations = 0;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, sizeof(prefix) - 1) == 0) {
            iterations = std::strtoll(argv[i] + sizeof(prefix) - 1, nullptr, 10);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return iterations;
}

} // namespace

int main(int argc, char** argv) {
    const std::int64_t iterations = TakeIterations(argc, argv);
    SettleAllocator();
#if MINTOW_BENCH_HAVE_GLIB
    benchmark::AddCustomContext("glib", std::to_string(glib_major_version) + "." +
                                            std::to_string(glib_minor_version) + "." +
                                            std::to_string(glib_micro_version));
#else
    benchmark::AddCustomContext("glib", "not built: glib-2.0 was not found, GLib rows skipped");
    std::fputs("mintow_bench: built without GLib (glib-2.0 not found); GLib rows skipped\n",
               stderr);
#endif
#if defined(__clang__)
    benchmark::AddCustomContext("compiler", "clang " __clang_version__);
#else
    benchmark::AddCustomContext("compiler", "g++ " __VERSION__);
#endif
#if MINTOW_BENCH_CHECKED
#if __has_include(<Mintow/Assertions.h>)
    benchmark::AddCustomContext("mode", "checked: MINTOW_ASSERTIONS is 1");
#else
    benchmark::AddCustomContext("mode", "not checked: MINTOW_ASSERTIONS is defined, but the "
                                        "typed headers built against have no checked mode");
#endif
    const std::vector<std::vector<bench::Workload>> all{bench::TypedWorkloads()};
#else
    const std::vector<std::vector<bench::Workload>> all{
        bench::RawWorkloads(), bench::TypedWorkloads(), bench::StdWorkloads()};
#endif
    for (const auto& workloads : all) {
        for (const bench::Workload& w : workloads) {
            for (const bench::Row& row : w.rows) {
                std::string implementation = row.implementation;
#if MINTOW_BENCH_CHECKED
                if (implementation != "Typed") {
                    continue;
                }
                implementation = "Checked";
#endif
                if (row.function == nullptr) {
                    continue;
                }
                auto* b = benchmark::RegisterBenchmark((w.name + "/" + implementation).c_str(),
                                                       row.function);
                for (std::int64_t n : w.sizes) {
                    b->Arg(n);
                }
                b->Unit(benchmark::kMicrosecond);
                if (iterations > 0) {
                    b->Iterations(iterations);
                }
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
