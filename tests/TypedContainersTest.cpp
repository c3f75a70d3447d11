// SPDX-License-Identifier: MIT
// What CTypedArray<T> and CTypedList<T> promise alike, each case run on both as a typed test:
// insert and erase against the standard counterpart, pops, construction, moves, swaps and
// equality. What one of them adds is TypedArrayTest's or TypedListTest's.
#include "support/TypedItems.h"

#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace testsupport;

// A typed container and the standard container it is measured against, for any item type.
struct ArrayKind {
    template <class T>
    using Container = CTypedArray<T>;
    template <class T>
    using Standard = std::vector<T>;
};
struct ListKind {
    template <class T>
    using Container = CTypedList<T>;
    template <class T>
    using Standard = std::list<T>;
};

template <class Kind>
class TypedContainersTest : public ::testing::Test {};

// The cases are named TypedContainersTest/Array.<case> and TypedContainersTest/List.<case>.
struct KindName {
    template <class Kind>
    static std::string GetName(int) {
        return std::is_same<Kind, ArrayKind>::value ? "Array" : "List";
    }
};
using Kinds = ::testing::Types<ArrayKind, ListKind>;
TYPED_TEST_SUITE(TypedContainersTest, Kinds, KindName);

// Inserting and erasing at given places in a container and in its standard counterpart: the
// returned iterators and the items must agree.
TYPED_TEST(TypedContainersTest, InsertAndEraseReturnWhatTheStandardContainersReturn) {
    typename TypeParam::template Container<std::int32_t> c{1, 2, 3};
    typename TypeParam::template Standard<std::int32_t> m{1, 2, 3};
    const struct {
        bool insert;
        int at; // offset from begin(); -1 for end()
    } steps[] = {{true, 0},  {true, -1}, {true, 2},  {false, 0}, {false, 3}, {true, 1},
                 {false, 4}, {true, -1}, {true, -1}, {true, 3},  {false, 1}};
    int value = 10;
    for (const auto& step : steps) {
        auto cPos = step.at < 0 ? c.end() : std::next(c.begin(), step.at);
        auto mPos = step.at < 0 ? m.end() : std::next(m.begin(), step.at);
        auto cAt = step.insert ? c.insert(cPos, value) : c.erase(cPos);
        auto mAt = step.insert ? m.insert(mPos, value) : m.erase(mPos);
        ++value;
        EXPECT_EQ(std::distance(c.begin(), cAt), std::distance(m.begin(), mAt));
        ASSERT_EQ(c.size(), m.size());
        EXPECT_TRUE(std::equal(c.begin(), c.end(), m.begin()));
    }
    // Erasing the last item gives end().
    EXPECT_TRUE(c.erase(std::prev(c.end())) == c.end());
    c.push_back(c.front());
    m.erase(std::prev(m.end()));
    m.push_back(m.front());
    EXPECT_EQ(c.back(), m.back());
    c.pop_back();
    m.pop_back();
    EXPECT_TRUE(std::equal(c.rbegin(), c.rend(), m.rbegin(), m.rend()));
    EXPECT_TRUE(std::equal(c.cbegin(), c.cend(), m.cbegin(), m.cend()));
}

// pop_back on an empty container is refused, as the base's removals refuse, and changes nothing.
// On both it is a misuse that the checked mode stops (TypedArrayCheckedTest, TypedListDeathTest).
TYPED_TEST(TypedContainersTest, PoppingAnEmptyContainerChangesNothing) {
    using Container = typename TypeParam::template Container<std::int32_t>;
    const bool popEmpty = !MINTOW_ASSERTIONS;
    Container c;
    if (popEmpty) {
        c.pop_back();
    }
    EXPECT_TRUE(c.empty());
    c.push_back(4);
    c.pop_back();
    EXPECT_TRUE(c.empty());
    if (popEmpty) {
        c.pop_back();
    }
    EXPECT_EQ(c.size(), 0u);
}

TYPED_TEST(TypedContainersTest, ConstructFromInitializerListsAndIteratorRanges) {
    using Container = typename TypeParam::template Container<std::int32_t>;
    const Container braced{4, 5, 6};
    EXPECT_EQ(Forwards(braced), (Ints{4, 5, 6}));
    const Container none{};
    EXPECT_TRUE(none.empty());

    const Ints vector{1, 2, 3};
    EXPECT_EQ(Forwards(Container(vector.begin(), vector.end())), vector);
    const std::list<std::int32_t> list{7, 8};
    EXPECT_EQ(Forwards(Container(list.begin(), list.end())), (Ints{7, 8}));
    std::istringstream text("9 10 11 12 13 14 15 16 17 18 19 20");
    const Container read{std::istream_iterator<std::int32_t>(text),
                         std::istream_iterator<std::int32_t>()};
    EXPECT_EQ(read.size(), 12u);
    EXPECT_EQ(read.back(), 20);
    const Container empty(vector.begin(), vector.begin());
    EXPECT_TRUE(empty.empty());

    Container grown;
    std::copy(vector.begin(), vector.end(), std::back_inserter(grown));
    EXPECT_EQ(std::size(grown), 3u);
    EXPECT_FALSE(std::empty(grown));
    EXPECT_TRUE(grown == Container(vector.begin(), vector.end()));
}

TYPED_TEST(TypedContainersTest, MovesAndSwapsHandTheItemsOver) {
    using Container = typename TypeParam::template Container<std::int32_t>;
    static_assert(std::is_nothrow_move_constructible<Container>::value, "noexcept move");
    static_assert(std::is_nothrow_move_assignable<Container>::value, "noexcept move");
    static_assert(std::is_nothrow_swappable<Container>::value, "noexcept swap");

    Container source{1, 2, 3};
    const auto* first = std::addressof(source.front());
    Container moved(std::move(source));
    EXPECT_EQ(std::addressof(moved.front()), first) << "the items are taken over, not copied";
    EXPECT_TRUE(source.empty());
    EXPECT_TRUE(source.begin() == source.end());
    source.push_back(9); // the moved-from container is usable
    EXPECT_EQ(Forwards(source), Ints{9});

    Container target{7, 7, 7, 7};
    target = std::move(moved);
    EXPECT_EQ(Forwards(target), (Ints{1, 2, 3}));
    EXPECT_TRUE(moved.empty());
    Container& alias = target;
    target = std::move(alias);
    EXPECT_EQ(Forwards(target), (Ints{1, 2, 3}));

    target.swap(source);
    EXPECT_EQ(Forwards(target), Ints{9});
    EXPECT_EQ(Forwards(source), (Ints{1, 2, 3}));
    swap(target, source);
    EXPECT_EQ(Forwards(target), (Ints{1, 2, 3}));
    std::swap(target, source);
    EXPECT_EQ(Forwards(target), Ints{9});
    EXPECT_EQ(Backwards(source), (Ints{3, 2, 1}));

    // Copies stay deep.
    Container copy(source);
    EXPECT_NE(std::addressof(copy.front()), std::addressof(source.front()));
    EXPECT_TRUE(copy == source);
}

// Equality is T's own ==, not the bytes: 0.0 and -0.0 are equal, a NaN equals nothing.
TYPED_TEST(TypedContainersTest, EqualityComparesItemsWithTheirOwnEquality) {
    using Container = typename TypeParam::template Container<double>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Container zeros{0.0, 1.0};
    EXPECT_TRUE(zeros == (Container{-0.0, 1.0}));
    EXPECT_FALSE(zeros != (Container{-0.0, 1.0}));
    EXPECT_TRUE(zeros != (Container{0.0}));
    EXPECT_TRUE(zeros != (Container{0.0, 1.0, 2.0}));
    EXPECT_TRUE(zeros != (Container{1.0, 0.0}));
    EXPECT_TRUE((Container{nan}) != (Container{nan}));
    EXPECT_TRUE(Container{} == Container{});
}

} // namespace
