// SPDX-License-Identifier: MIT
// One program of two units, this one in the checked mode and support/MixedModesUnchecked.cpp
// without it, calling the same typed members on the same item type: each unit keeps its own
// mode, and both name one CTypedArray<int> and one CTypedList<int>. Meaningful where the
// members are emitted out of line (no optimisation, as in Debug builds): inlined, each unit has
// its own copy anyway.
#include "support/MixedModes.h"
#include "support/DeathTests.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>

static_assert(MINTOW_ASSERTIONS == 1, "built in the checked mode");

namespace {

using mixedmodes::kMisuses;
using mixedmodes::Misuse;

class MixedModes : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, testsupport::kSafestStyle); }
    const Misuse& Row() const { return kMisuses[GetParam()]; }
};

TEST_P(MixedModes, CheckedUnitStops) {
    EXPECT_DEATH(Row().run(), testsupport::StopsWith(Row().line));
}

TEST_P(MixedModes, UncheckedUnitGoesOn) {
    EXPECT_EQ(mixedmodes::RunUnchecked(GetParam()), Row().unchecked);
}

INSTANTIATE_TEST_SUITE_P(Misuses, MixedModes, ::testing::Range(std::size_t{0}, std::size(kMisuses)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return testsupport::TestNameOf(kMisuses[info.param].name);
                         });

// The containers that the unchecked unit fills and walks are the ones this unit checks.
TEST(MixedModesTypes, ContainersPassBetweenUnits) {
    GTEST_FLAG_SET(death_test_style, testsupport::kSafestStyle);
    CTypedArray<int> items;
    mixedmodes::FillByIndex(items, 4);
    EXPECT_EQ(items.back(), 9);
    EXPECT_EQ(items[2], 4);
    EXPECT_DEATH(static_cast<void>(items[4]),
                 testsupport::StopsWith(
                     "CTypedArray<int>::operator\\[\\]: index 4 out of range for size 4"));

    CTypedList<int> list{1, 2, 3};
    EXPECT_EQ(mixedmodes::SumByIterator(list), 9);
    EXPECT_DEATH(
        {
            CTypedList<int>::const_iterator at = list.end();
            ++at;
        },
        testsupport::StopsWith(
            "CTypedList<int>::iterator::operator\\+\\+: increment of end\\(\\)"));
    list.clear();
    EXPECT_DEATH(
        static_cast<void>(list.back()),
        testsupport::StopsWith("CTypedList<int>::back: called on an empty list \\(count 0\\)"));
}

} // namespace
