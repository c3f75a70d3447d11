// SPDX-License-Identifier: MIT
// The fixture of the suites that run with the test allocator, and what they count with it.
#ifndef MINTOW_TESTS_LEAKCHECK_H
#define MINTOW_TESTS_LEAKCHECK_H

#include "TestAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace testsupport {

/// Requests made since `from`, failed ones included.
inline std::int64_t Requests(const Counters& from) {
    return Read().requests - from.requests;
}

/// Blocks released since `from`.
inline std::int64_t Releases(const Counters& from) {
    return Read().releases - from.releases;
}

/// Requests made while running op.
template <class Op>
std::int64_t RequestsOf(Op op) {
    const Counters before = Read();
    op();
    return Requests(before);
}

/// Every test must give back every block it took.
class LeakCheckedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The framework keeps the storage of its trace stack once grown: grow it before counting.
        SCOPED_TRACE("warm-up");
        {
            SCOPED_TRACE("warm-up");
            SCOPED_TRACE("warm-up");
            SCOPED_TRACE("warm-up");
        }
        start_ = Read();
    }
    void TearDown() override { EXPECT_EQ(Read().live, start_.live) << "leaked blocks"; }

private:
    Counters start_{};
};

} // namespace testsupport

#endif
