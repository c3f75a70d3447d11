// SPDX-License-Identifier: MIT
// One way to run a call under every failing allocation, for the programs linked with the test
// allocator: request 1 of the call fails, then request 2, and so on, until a run of the call meets
// no failure. Each run starts from a fresh stage, so that what a failure leaves behind is seen on
// its own.
#ifndef MINTOW_TESTS_EVERYFAILURE_H
#define MINTOW_TESTS_EVERYFAILURE_H

#include "TestAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace testsupport {

/// One run of ForEachFailingRequest: which request fails, and the call run under it.
class FailingRequest {
public:
    FailingRequest(std::int64_t number, bool sticky) : number_(number), sticky_(sticky) {}

    /// The request that fails, counted from 1 from the start of Run.
    std::int64_t Number() const { return number_; }

    /// Runs `call` with request Number() failing (and with `sticky` every one after it) and
    /// answers whether the call threw: a std::bad_alloc whose what() is the library's "bad
    /// allocation", and nothing else. A call that threw holds on to no new block: it may release
    /// blocks of its stage (where its contract says so), never keep one it took. A call that did
    /// not throw met no failure: it swallowed none.
    template <class Call>
    bool Run(Call call) {
        const Counters before = Read();
        bool threw = false;
        bool libraryMessage = false;
        {
            ScopedFailure fail(number_, sticky_);
            try {
                call();
            } catch (const std::bad_alloc& e) {
                threw = true;
                libraryMessage = std::strcmp(e.what(), "bad allocation") == 0;
            }
        }
        // Read before any check: a failed check takes blocks of its own.
        const Counters after = Read();
        if (threw) {
            EXPECT_TRUE(libraryMessage) << "a std::bad_alloc that is not the library's";
            EXPECT_LE(after.live, before.live) << "a failed call holds on to a block it took";
        } else {
            EXPECT_EQ(after.failures, before.failures) << "a failed request went unreported";
        }
        ran_ = true;
        threw_ = threw;
        return threw;
    }

    bool Ran() const { return ran_; }
    bool Threw() const { return threw_; }

private:
    std::int64_t number_;
    bool sticky_;
    bool ran_ = false;
    bool threw_ = false;
};

/// Calls `attempt(failing)` with failing request 1, 2, ... of the calling thread, each alone or,
/// with `sticky`, from there on. An attempt sets up its own stage, runs the call once through
/// failing.Run and checks what the call left: the state its contract promises after a failure,
/// or, in the run that met none, the call's result. The loop ends after that run and answers how
/// many requests the call took (the last failing number less one). It also ends, answering -1,
/// after an attempt that failed a check (the first failing request of a faulty call tells enough),
/// and fails when an attempt runs no call or a call still fails at request `limit`.
template <class Attempt>
std::int64_t ForEachFailingRequest(Attempt attempt, bool sticky = false,
                                   std::int64_t limit = 1000) {
    const ::testing::TestResult& result =
        *::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (std::int64_t n = 1; n <= limit; ++n) {
        SCOPED_TRACE(::testing::Message()
                     << "failing request " << n << (sticky ? " and every later one" : ""));
        const int reports = result.total_part_count();
        FailingRequest failing(n, sticky);
        attempt(failing);
        if (result.total_part_count() > reports) {
            return -1;
        }
        if (!failing.Ran()) {
            ADD_FAILURE() << "the attempt ran no call";
            return -1;
        }
        if (!failing.Threw()) {
            return n - 1;
        }
    }
    ADD_FAILURE() << "the call still fails at request " << limit;
    return -1;
}

} // namespace testsupport

#endif
