// SPDX-License-Identifier: MIT
// Different containers may be used from different threads at once, sharing only the allocator.
// Each thread here grows, copies and clones arrays and lists of its own and makes some of its
// own allocations fail, while the others do the same; built with ThreadSanitizer, any race in
// the library shows.
#include "support/ListCheck.h"
#include "support/TestAllocator.h"
#include "support/TestContainers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testsupport;

constexpr int kThreads = 4;
constexpr int kRounds = 100;

// One thread's work; returns what went wrong, or an empty string.
std::string Work(int thread, std::atomic<int>& ready) {
    const std::int32_t size = 1 + 5 * thread;
    TestArray array(size);
    TestArray clone(size);
    TestList list(size);
    TestList copy(size);
    std::vector<int> values;
    ready.fetch_add(1);
    while (ready.load() < kThreads) {
        std::this_thread::yield();
    }
    for (int round = 0; round < kRounds; ++round) {
        const int value = thread * 1000 + round;
        array.Add(value);
        array.InsertItemAt(0, Item(value, size).data());
        list.Add(value);
        values.push_back(value);
        clone.CloneFrom(&array);
        TestArray copied(array);
        copy = list;
        if (copied.Items() != array.Items() || clone.Items() != array.Items()) {
            return "a copy of the array differs at round " + std::to_string(round);
        }
        if (!ListHolds(copy, Items(values, size))) {
            return "the copy of the list differs at round " + std::to_string(round);
        }
        if (round % 5 == 0) {
            // This thread's next allocation fails; the others' go on.
            const std::int32_t count = array.GetCount();
            const Bytes item = Item(value, size);
            int threw = 0;
            try {
                const testsupport::ScopedFailure fail(1);
                array.SetSize(array.capacity + 1);
            } catch (const std::bad_alloc&) {
                ++threw;
            }
            try {
                const testsupport::ScopedFailure fail(1);
                list.InsertHeaderItem(item.data());
            } catch (const std::bad_alloc&) {
                ++threw;
            }
            if (threw != 2 || array.GetCount() != count || list.GetCount() != round + 1) {
                return "a failed allocation was not this thread's at round " +
                       std::to_string(round);
            }
        }
    }
    return {};
}

TEST(Threads, ContainersOfTheirOwnOnSeveralThreadsAtOnce) {
    std::atomic<int> ready{0};
    std::vector<std::string> errors(kThreads);
    const std::int64_t live = testsupport::Read().live;
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back(
                [t, &ready, &errors] { errors[static_cast<std::size_t>(t)] = Work(t, ready); });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(errors[static_cast<std::size_t>(t)], "") << "thread " << t;
    }
    EXPECT_EQ(testsupport::Read().live, live) << "leaked blocks";
}

} // namespace
