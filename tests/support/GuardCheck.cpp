// SPDX-License-Identifier: MIT
// Linked beside TestAllocator.cpp into the GoogleTest programs: checks the guards of the blocks
// still live when each test ends, so that a write past a block the test keeps (or leaks) fails
// that test too.
#include "TestAllocator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GuardCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override {
        const std::string when = std::string("after ") + test.test_suite_name() + "." + test.name();
        testsupport::CheckGuards(when.c_str());
    }
};

[[maybe_unused]] const bool kGuardCheckInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new GuardCheck);
    return true;
}();

} // namespace
