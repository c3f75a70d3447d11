// SPDX-License-Identifier: MIT
// What CTypedArray<T> and CTypedList<T> promise alike, each case run on both as a typed test:
// insert and erase against the standard counterpart, pops, construction, moves, swaps, const and
// reverse access, the comparisons and, built as C++20 (TypedContainersCpp20Test), the three-way
// comparison, erase and erase_if. What one of them adds is in its own files (TypedArrayTest,
// TypedArraySurfaceTest, ... and the list's of the same roles).
//
// Built without the checked mode, whatever the build type, as a release build compiles the
// headers: the misuses that the checked mode stops (TypedArrayCheckedTest, TypedListCheckedTest)
// run here, and must do what the headers document.
#undef MINTOW_ASSERTIONS
#define MINTOW_ASSERTIONS 0
#include "support/TypedItems.h"

#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#if __cplusplus >= 202002L
#include <compare>
#endif
#include <algorithm>
#include <cstddef>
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

// A typed container and the standard container it is measured against, for any item type. Named
// outside the anonymous namespace, so that the test names read
// TypedContainersTest.<case><ArrayKind> in CTest.
// Tidy(c) is what the container keeps true beside its items: the array's free slots are zero, the
// list's links lead back the way they lead forwards.
struct ArrayKind {
    template <class T>
    using Container = CTypedArray<T>;
    template <class T>
    using Standard = std::vector<T>;
    template <class T>
    static bool Tidy(const CTypedArray<T>& c) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.data());
        return std::all_of(bytes + c.size() * sizeof(T), bytes + c.capacity() * sizeof(T),
                           [](unsigned char b) { return b == 0; });
    }
};
struct ListKind {
    template <class T>
    using Container = CTypedList<T>;
    template <class T>
    using Standard = std::list<T>;
    template <class T>
    static bool Tidy(const CTypedList<T>& c) {
        std::vector<T> back = testsupport::Backwards(c);
        std::reverse(back.begin(), back.end());
        return back == testsupport::Forwards(c);
    }
};

namespace {

using namespace testsupport;

template <class Kind>
class TypedContainersTest : public ::testing::Test {};

// The suites are numbered, as GoogleTest's default names them and as CMake's test discovery
// reads typed suites; the generator is named only because an empty variadic macro argument is
// not standard C++ (clang warns).
struct Numbered {
    template <class Kind>
    static std::string GetName(int i) {
        return std::to_string(i);
    }
};
using Kinds = ::testing::Types<ArrayKind, ListKind>;
TYPED_TEST_SUITE(TypedContainersTest, Kinds, Numbered);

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

// pop_back on an empty container is refused, as the base's removals refuse, and changes nothing:
// also on an array that keeps its block. On both it is a misuse that the checked mode stops.
TYPED_TEST(TypedContainersTest, PoppingAnEmptyContainerChangesNothing) {
    static_assert(!MINTOW_ASSERTIONS, "built without the checked mode");
    using Container = typename TypeParam::template Container<std::int32_t>;
    Container c;
    c.pop_back();
    EXPECT_TRUE(c.empty());
    c.push_back(4);
    c.pop_back();
    EXPECT_TRUE(c.empty());
    c.pop_back();
    EXPECT_EQ(c.size(), 0u);
    EXPECT_TRUE(c.begin() == c.end());
    c.push_back(5);
    EXPECT_EQ(Forwards(c), (Ints{5}));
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

// An item type that an int32_t converts to only explicitly: the range constructors make each item
// from the range's value with T's constructor, as the standard containers do, so that a range of
// int32_t fills either container where it fills the standard one.
struct Explicit {
    explicit Explicit(std::int32_t v) : value(v) {}
    std::int32_t value;
};

TYPED_TEST(TypedContainersTest, RangeConstructorsMakeItemsWithAnExplicitConstructor) {
    using Container = typename TypeParam::template Container<Explicit>;
    using Standard = typename TypeParam::template Standard<Explicit>;
    const Ints values{1, 2, 3};
    const auto same = [](const Container& c, const Standard& s) {
        Ints got;
        Ints want;
        for (const Explicit& e : c) {
            got.push_back(e.value);
        }
        for (const Explicit& e : s) {
            want.push_back(e.value);
        }
        EXPECT_EQ(got, want);
    };
    same(Container(values.begin(), values.end()), Standard(values.begin(), values.end()));
    std::istringstream text("7 8");
    std::istringstream again("7 8");
    same(
        Container(std::istream_iterator<std::int32_t>(text), std::istream_iterator<std::int32_t>()),
        Standard(std::istream_iterator<std::int32_t>(again),
                 std::istream_iterator<std::int32_t>()));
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

TYPED_TEST(TypedContainersTest, ConstAndReverseAccessReadTheSameItems) {
    using Container = typename TypeParam::template Container<std::int32_t>;
    const Ints items{4, 8, 15, 16, 23};
    const Ints reversed(items.rbegin(), items.rend());
    const Container c(items.begin(), items.end());
    EXPECT_EQ(c.front(), 4);
    EXPECT_EQ(c.back(), 23);
    EXPECT_EQ(Ints(c.cbegin(), c.cend()), items);
    EXPECT_EQ(Ints(c.rbegin(), c.rend()), reversed);
    EXPECT_EQ(Ints(c.crbegin(), c.crend()), reversed);
    Container writable(items.begin(), items.end());
    EXPECT_EQ(Ints(writable.rbegin(), writable.rend()), reversed);
    *writable.rbegin() = 42;
    EXPECT_EQ(writable.back(), 42);
    *std::prev(writable.rend()) = 7;
    EXPECT_EQ(writable.front(), 7);
    const Container empty;
    EXPECT_TRUE(empty.rbegin() == empty.rend());
    EXPECT_TRUE(empty.cbegin() == empty.cend());
}

// ==, !=, <, <=, > and >= (and <=> under C++20) as the standard container's, over every pair of a
// set of sequences: empty, prefixes, equal items, a difference first or last.
TYPED_TEST(TypedContainersTest, ComparisonsOrderAsTheStandardContainers) {
    using Container = typename TypeParam::template Container<std::int32_t>;
    using Standard = typename TypeParam::template Standard<std::int32_t>;
    const std::vector<Ints> sequences = {{},     {1},    {1, 2},    {2},   {1, 1},
                                         {0, 5}, {1, 3}, {1, 2, 9}, {4, 4}};
    for (const Ints& x : sequences) {
        for (const Ints& y : sequences) {
            SCOPED_TRACE(::testing::Message() << x.size() << " items against " << y.size());
            const Container a(x.begin(), x.end());
            const Container b(y.begin(), y.end());
            const Standard sa(x.begin(), x.end());
            const Standard sb(y.begin(), y.end());
            EXPECT_EQ(a == b, sa == sb);
            EXPECT_EQ(a != b, sa != sb);
            EXPECT_EQ(a < b, sa < sb);
            EXPECT_EQ(a <= b, sa <= sb);
            EXPECT_EQ(a > b, sa > sb);
            EXPECT_EQ(a >= b, sa >= sb);
#if defined(__cpp_lib_three_way_comparison) && __cpp_lib_three_way_comparison >= 201907L
            EXPECT_EQ(a <=> b, sa <=> sb);
#endif
        }
    }
}

#if defined(__cpp_lib_three_way_comparison) && __cpp_lib_three_way_comparison >= 201907L
// An item with < alone, no <=>: the three-way comparison is synthesised from <, a weak ordering.
struct Ordered {
    std::int32_t v;
    friend bool operator<(const Ordered& a, const Ordered& b) { return a.v < b.v; }
    friend bool operator==(const Ordered& a, const Ordered& b) { return a.v == b.v; }
};

TYPED_TEST(TypedContainersTest, ThreeWayComparisonIsSynthesisedFromLess) {
    using Container = typename TypeParam::template Container<Ordered>;
    const Container p{{1}, {2}};
    const Container q{{1}, {3}};
    static_assert(std::is_same_v<decltype(p <=> q), std::weak_ordering>);
    EXPECT_EQ(p <=> q, std::weak_ordering::less);
    EXPECT_EQ(q <=> q, std::weak_ordering::equivalent);

    // From < alone, items of one key are equivalent though not equal (==): so are containers of
    // them.
    using Keys = typename TypeParam::template Container<Keyed>;
    const Keys a{{1, 0}, {2, 0}};
    const Keys b{{1, 5}, {2, 7}};
    ASSERT_FALSE(a == b);
    EXPECT_EQ(a <=> b, std::weak_ordering::equivalent);
    EXPECT_EQ(b <=> a, std::weak_ordering::equivalent);
    EXPECT_EQ(a <=> Keys({{1, 9}, {3, 0}}), std::weak_ordering::less);
    EXPECT_EQ(a <=> Keys({{1, 9}}), std::weak_ordering::greater);
}
#endif

#if __cplusplus >= 202002L
// erase and erase_if, found by argument-dependent lookup, as std::erase and std::erase_if: the
// count removed, the items kept in order, and the container tidy. The value may be one of the
// container's own items, which goes (or is moved over) on the way.
TYPED_TEST(TypedContainersTest, EraseAndEraseIfAsTheStandardFunctions) {
    using Container = typename TypeParam::template Container<std::int32_t>;
    using Standard = typename TypeParam::template Standard<std::int32_t>;
    const Ints start = {1, 2, 2, 3, 2, 2, 5, 1};
    const struct {
        const char* name;
        std::size_t (*mine)(Container&);
        std::size_t (*theirs)(Standard&);
    } cases[] = {
        {"erase(c, value)", [](Container& c) { return erase(c, 2); },
         [](Standard& s) { return std::erase(s, 2); }},
        {"erase(c, a value it lacks)", [](Container& c) { return erase(c, 9); },
         [](Standard& s) { return std::erase(s, 9); }},
        {"erase(c, its first item)", [](Container& c) { return erase(c, c.front()); },
         [](Standard& s) { return std::erase(s, std::int32_t{s.front()}); }},
        {"erase(c, one of its items, moved over on the way)",
         [](Container& c) { return erase(c, *std::next(c.begin())); },
         [](Standard& s) { return std::erase(s, std::int32_t{*std::next(s.begin())}); }},
        {"erase_if", [](Container& c) { return erase_if(c, [](std::int32_t v) { return v < 3; }); },
         [](Standard& s) { return std::erase_if(s, [](std::int32_t v) { return v < 3; }); }},
        {"erase_if of every item",
         [](Container& c) { return erase_if(c, [](std::int32_t) { return true; }); },
         [](Standard& s) { return std::erase_if(s, [](std::int32_t) { return true; }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Container mine(start.begin(), start.end());
        Standard theirs(start.begin(), start.end());
        EXPECT_EQ(c.mine(mine), c.theirs(theirs));
        EXPECT_EQ(Forwards(mine), Ints(theirs.begin(), theirs.end()));
        EXPECT_TRUE(TypeParam::Tidy(mine));
    }
}
#endif

} // namespace
