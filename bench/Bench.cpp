// SPDX-License-Identifier: MIT
// The benchmark executable: registers every workload of Raw.cpp and Typed.cpp with each of its
// implementations and sizes, and records the compiler and the GLib version in the context.
#include "Common.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#if MINTOW_BENCH_HAVE_GLIB
#include <glib.h>
#endif

int main(int argc, char** argv) {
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
    for (const auto& workloads : {bench::RawWorkloads(), bench::TypedWorkloads()}) {
        for (const bench::Workload& w : workloads) {
            for (const bench::Row& row : w.rows) {
                if (row.function == nullptr) {
                    continue;
                }
                auto* b = benchmark::RegisterBenchmark(
                    (std::string(w.name) + "/" + row.implementation).c_str(), row.function);
                for (std::int64_t n : w.sizes) {
                    b->Arg(n);
                }
                b->Unit(benchmark::kMicrosecond);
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
