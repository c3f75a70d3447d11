// SPDX-License-Identifier: MIT
// Built with exceptions off: the typed calls' two refusals that throw with exceptions, at() beyond
// the count and a count beyond INT32_MAX, each stop the program with one line naming the call and
// the values. Each row is one refusal; none allocates before it stops.
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include "support/Misuses.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

static_assert(!MINTOW_DETAIL_EXCEPTIONS, "built without exceptions");

namespace {

using Array = CTypedArray<int>;
using List = CTypedList<int>;

constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
// Beyond the limit by more than one, and still a std::size_t where that is 32 bits wide.
constexpr std::size_t kBeyond = kLimit + 2;
// The largest std::size_t as the line prints it: 20 digits or 10, by the target.
const std::string kMostText = std::to_string(kMost);

// The containers each refusal may use, made afresh for it.
struct Containers {
    Array three{1, 2, 3};
    List two{1, 2};
};
using Refusal = testsupport::Misuse<Containers>;

const Refusal kRefusals[] = {
    {"at at the count", "CTypedArray<int>::at: index 3 out of range for size 3",
     [](Containers& c) { static_cast<void>(c.three.at(3)); }},
    {"const at of the largest index",
     "CTypedArray<int>::at: index " + kMostText + " out of range for size 3",
     [](Containers& c) { static_cast<void>(static_cast<const Array&>(c.three).at(kMost)); }},
    {"at of an empty array", "CTypedArray<int>::at: index 0 out of range for size 0",
     [](Containers&) { static_cast<void>(Array().at(0)); }},
    {"array constructed with a count beyond the limit",
     "CTypedArray<int>::CTypedArray: 2147483648 items requested, room for 2147483647",
     [](Containers&) { Array refused(kLimit + 1); }},
    {"reserve beyond the limit",
     "CTypedArray<int>::reserve: 2147483649 items requested, room for 2147483647",
     [](Containers& c) { c.three.reserve(kBeyond); }},
    {"resize to the largest size_t",
     "CTypedArray<int>::resize: " + kMostText + " items requested, room for 2147483647",
     [](Containers& c) { c.three.resize(kMost, 1); }},
    {"assign beyond the limit",
     "CTypedArray<int>::assign: 2147483649 items requested, room for 2147483647",
     [](Containers& c) { c.three.assign(kBeyond, 1); }},
    {"insert of the limit beside three items",
     "CTypedArray<int>::insert: 2147483647 items requested, room for 2147483644",
     [](Containers& c) { c.three.insert(c.three.begin(), kLimit, 1); }},
    {"list constructed with a count beyond the limit",
     "CTypedList<int>::CTypedList: 2147483648 items requested, room for 2147483647",
     [](Containers&) { List refused(kLimit + 1, 1); }},
    {"list insert beside two items",
     "CTypedList<int>::insert: 2147483649 items requested, room for 2147483645",
     [](Containers& c) { c.two.insert(c.two.end(), kBeyond, 1); }},
    {"list resize beyond the limit",
     "CTypedList<int>::resize: 2147483648 items requested, room for 2147483647",
     [](Containers& c) { c.two.resize(kLimit + 1); }},
};

using TypedNoExceptions = testsupport::MisuseTest<Containers>;

TEST_P(TypedNoExceptions, StopsWithOneLine) {
    ExpectStops();
}

INSTANTIATE_TEST_SUITE_P(Refusals, TypedNoExceptions, ::testing::ValuesIn(kRefusals),
                         testsupport::MisuseName());

// The refusals' edges: the calls just inside them answer as with exceptions.
TEST(TypedNoExceptionsEdges, CallsWithinTheLimitsAnswer) {
    Array three{1, 2, 3};
    EXPECT_EQ(three.at(2), 3);
    EXPECT_EQ(static_cast<const Array&>(three).at(0), 1);
    three.reserve(3);
    three.resize(0);
    EXPECT_TRUE(three.empty());
    List two{1, 2};
    two.insert(two.end(), 0, 7);
    two.resize(3, 7);
    EXPECT_EQ(two, (List{1, 2, 7}));
}

} // namespace
