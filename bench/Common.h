// SPDX-License-Identifier: MIT
// What the benchmark files share: the item, the sizes, and the record of one workload. Items of
// the raw and typed tables are 32 bytes; every benchmark counts n items processed per iteration,
// so items_per_second gives the time per item. Benchmark names read
// <workload>/<implementation>/<n>.
#ifndef MINTOW_BENCH_COMMON_H
#define MINTOW_BENCH_COMMON_H

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

constexpr std::int32_t kItemSize = 32;
using Item = std::array<unsigned char, kItemSize>;

/// An item distinct for each value, with no zero byte.
inline Item MakeItem(std::int64_t value) {
    Item item{};
    for (std::size_t j = 0; j < item.size(); ++j) {
        item[j] =
            static_cast<unsigned char>(1 + (value * 37 + static_cast<std::int64_t>(j) * 11) % 251);
    }
    return item;
}

inline const Item kItem = MakeItem(7);

inline std::int32_t N(const benchmark::State& state) {
    return static_cast<std::int32_t>(state.range(0));
}

inline void CountItems(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

inline const std::vector<std::int64_t> kSizes{1000, 10000, 100000};
/// More points, for the growth plot.
inline const std::vector<std::int64_t> kGrowthSizes{1000, 3000, 10000, 30000, 100000};

using Function = void (*)(benchmark::State&);

/// One implementation of a workload; a null function (a peer not built) is skipped.
struct Row {
    const char* implementation;
    Function function;
};

struct Workload {
    std::string name;
    std::vector<std::int64_t> sizes;
    std::vector<Row> rows;
};

/// std::vector copying every item out by index, overwriting every item by index, and appending
/// one item at a time (Typed.cpp): the same rows in both tables, so that both measure one loop.
void GetVector(benchmark::State& state);
void SetVector(benchmark::State& state);
void PushBackVector(benchmark::State& state);

/// The raw containers against their floor and the peers (Raw.cpp).
std::vector<Workload> RawWorkloads();
/// The typed wrappers against the same work inline by hand and the standard containers
/// (Typed.cpp).
std::vector<Workload> TypedWorkloads();
/// Whole workloads on the typed containers against std, for int32 and 32-byte items (Std.cpp).
std::vector<Workload> StdWorkloads();

} // namespace bench

#endif
