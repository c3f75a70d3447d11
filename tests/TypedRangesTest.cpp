// SPDX-License-Identifier: MIT
// The typed containers as C++20 ranges. Built with g++ only: clang 14 cannot compile the <ranges>
// of libstdc++ 12, which it uses here.
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <span>
#include <vector>

namespace {

using Array = CTypedArray<std::int32_t>;
using List = CTypedList<std::int32_t>;

// Contiguity is checked for the const array too, since the read-only span below is built from one.
static_assert(std::ranges::contiguous_range<Array>);
static_assert(std::ranges::contiguous_range<const Array>);
static_assert(std::ranges::sized_range<Array>);
static_assert(std::contiguous_iterator<Array::iterator>);
static_assert(std::contiguous_iterator<Array::const_iterator>);
static_assert(std::constructible_from<std::span<const std::int32_t>, const Array&>);
static_assert(std::constructible_from<std::span<std::int32_t>, Array&>);

// Reversing a view needs iterators that can step back, which the test below relies on for the
// list.
static_assert(std::ranges::bidirectional_range<List>);
static_assert(std::ranges::bidirectional_range<const List>);
static_assert(std::ranges::sized_range<List>);
static_assert(std::ranges::sized_range<const List>);
static_assert(std::bidirectional_iterator<List::iterator>);
static_assert(std::bidirectional_iterator<List::const_iterator>);
static_assert(std::output_iterator<List::iterator, std::int32_t>);
// Writing through a const_iterator must be rejected at compile time.
static_assert(!std::output_iterator<List::const_iterator, std::int32_t>);
// A walk begun with an iterator may end at a const_iterator, which needs comparison between the
// two types.
static_assert(std::sentinel_for<List::const_iterator, List::iterator>);

TEST(TypedRangesTest, ViewsAndAlgorithmsWorkOnBothContainers) {
    Array array{3, 1, 2};
    // The span refers to the array's own block, as the equal addresses show; nothing is copied.
    const std::span<const std::int32_t> span(array);
    EXPECT_EQ(span.data(), array.data());
    EXPECT_EQ(span.size(), 3U);
    std::ranges::sort(array);
    EXPECT_TRUE(std::ranges::equal(array, std::vector<std::int32_t>{1, 2, 3}));

    List list{1, 2, 3, 4};
    // The filter keeps 2 and 4, and the reverse view then walks the list's links backwards to give
    // 4, 2.
    auto evens =
        list | std::views::filter([](std::int32_t v) { return v % 2 == 0; }) | std::views::reverse;
    EXPECT_TRUE(std::ranges::equal(evens, std::vector<std::int32_t>{4, 2}));
    EXPECT_EQ(std::ranges::size(list), 4U);
    // fill writes through the list's iterators, so the count that follows reads the stored items.
    std::ranges::fill(list, 7);
    EXPECT_EQ(std::ranges::count(list, 7), 4);
}

} // namespace
