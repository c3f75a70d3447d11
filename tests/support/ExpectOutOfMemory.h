// SPDX-License-Identifier: MIT
// The exception clients see when memory runs out, as the tests expect it.
#ifndef MINTOW_TESTS_EXPECTOUTOFMEMORY_H
#define MINTOW_TESTS_EXPECTOUTOFMEMORY_H

#include <gtest/gtest.h>

#include <new>

namespace testsupport {

/// Runs op and expects it to throw a std::bad_alloc whose what() is the library's "bad
/// allocation".
template <class Op>
void ExpectOutOfMemory(Op op) {
    try {
        op();
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
}

} // namespace testsupport

#endif
