// SPDX-License-Identifier: MIT
// Seeds for the randomised tests: a fresh one each run, printed, or the one in MINTOW_TEST_SEED
// to repeat a run.
#ifndef MINTOW_TESTS_SEED_H
#define MINTOW_TESTS_SEED_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace testsupport {

/// A generator seeded for one test. Construct it first in the test, then put `Trace()` in
/// a SCOPED_TRACE so that every failure names the seed.
class SeededRandom {
public:
    SeededRandom() : seed(Choose()), engine(seed) {
        std::printf("seed %llu: MINTOW_TEST_SEED=%llu repeats this run\n",
                    static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
        ::testing::Test::RecordProperty("seed", std::to_string(seed));
    }

    /// A value from 0 to n - 1; n is 1 or more.
    std::int32_t Below(std::int64_t n) {
        return static_cast<std::int32_t>(
            std::uniform_int_distribution<std::int64_t>(0, n - 1)(engine));
    }

    std::string Trace() const { return "MINTOW_TEST_SEED=" + std::to_string(seed); }

    const std::uint64_t seed;

private:
    static std::uint64_t Choose() {
        if (const char* given = std::getenv("MINTOW_TEST_SEED")) {
            return std::strtoull(given, nullptr, 0);
        }
        return (std::uint64_t{std::random_device{}()} << 32) | std::random_device{}();
    }

    std::mt19937_64 engine;
};

} // namespace testsupport

#endif
