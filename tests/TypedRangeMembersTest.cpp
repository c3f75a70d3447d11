// SPDX-License-Identifier: MIT
// The C++23 range members of both typed containers (append_range, insert_range, assign_range,
// the list's prepend_range and the constructors from a range), under the test allocator: each
// against its iterator-pair sibling given the same items (the same items, capacity and requests)
// and the items std::vector's or std::list's sibling leaves, for every kind of range, with every
// allocation failing in turn (support/EveryFailure.h: the container left as it was, nothing held
// on to); single-pass ranges (sized, and move-only), converting items, the container's own items.
//
// The standard library here may lack std::from_range_t: a tag of this file's own stands in for
// it, so that the constructors from a range are built and run all the same.
#include <version>
namespace testsupport {
struct FromRange {
    explicit FromRange() = default;
};
inline constexpr FromRange kFromRange{};
} // namespace testsupport
#if !defined(__cpp_lib_containers_ranges)
#define MINTOW_DETAIL_FROM_RANGE_T testsupport::FromRange
#endif

#include "support/ArrayState.h"
#include "support/EveryFailure.h"
#include "support/LeakCheck.h"
#include "support/TestAllocator.h"

#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <forward_list>
#include <iterator>
#include <list>
#include <ranges>
#include <sstream>
#include <type_traits>
#include <vector>

namespace {

using testsupport::FailingRequest;
using testsupport::ForEachFailingRequest;

#if defined(__cpp_lib_containers_ranges)
constexpr auto kFromRange = std::from_range;
#else
using testsupport::kFromRange;
#endif

struct Item {
    std::int32_t key;
    std::int16_t tag;
    std::int16_t more;
    friend bool operator==(const Item&, const Item&) = default;
};
using Items = std::vector<Item>;

Items Made(int from, int n) {
    Items items;
    for (int i = 0; i < n; ++i) {
        items.push_back({from + i, static_cast<std::int16_t>(from - i), 7});
    }
    return items;
}

// A single-pass range over items kept elsewhere: every copy of its iterator shares one cursor,
// so that a path that reads the range twice reads nothing the second time.
class OnePass {
public:
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        using pointer = const Item*;
        using reference = const Item&;

        iterator() = default;
        explicit iterator(OnePass* range) : range_(range) {}
        const Item& operator*() const { return *range_->at_; }
        iterator& operator++() {
            ++range_->at_;
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const iterator& a, const iterator& b) {
            return a.AtEnd() == b.AtEnd();
        }

    private:
        bool AtEnd() const { return range_ == nullptr || range_->at_ == range_->end_; }
        OnePass* range_ = nullptr;
    };

    explicit OnePass(const Items& items) : at_(items.data()), end_(items.data() + items.size()) {}
    iterator begin() { return iterator(this); }
    iterator end() { return iterator(); }

private:
    const Item* at_;
    const Item* end_;
};
static_assert(std::ranges::input_range<OnePass> && !std::ranges::forward_range<OnePass> &&
              !std::ranges::sized_range<OnePass>);

// Each kind of range the members take, made from the same items; the range's own blocks are made
// before the call is measured. Calls f(name, make) for every kind.
template <class F>
void EachKind(F f) {
    f("contiguous vector", [](const Items& s) { return s; });
    f("sized std::list", [](const Items& s) { return std::list<Item>(s.begin(), s.end()); });
    f("unsized forward_list",
      [](const Items& s) { return std::forward_list<Item>(s.begin(), s.end()); });
    f("single-pass", [](const Items& s) { return OnePass(s); });
}

// A sized single-pass range whose end is a sentinel of another type: counted_iterator over a
// single-pass iterator, up to std::default_sentinel.
struct CountedOnePass {
    explicit CountedOnePass(const Items& items) : pass(items), size(items.size()) {}
    auto View() { return std::views::counted(pass.begin(), static_cast<std::ptrdiff_t>(size)); }
    OnePass pass;
    std::size_t size;
};

using Array = CTypedArray<Item>;
using List = CTypedList<Item>;

// The deduction guides from a range: the range's value type.
static_assert(
    std::is_same_v<decltype(CTypedArray(kFromRange, std::declval<const Items&>())), Array>);
static_assert(
    std::is_same_v<decltype(CTypedList(kFromRange, std::declval<std::list<Item>&>())), List>);

// The standard container whose iterator-pair members give the items a call must leave.
template <class C>
using StandardOf = std::conditional_t<std::is_same_v<C, Array>, std::vector<Item>, std::list<Item>>;
// The typed container of C's kind for items of type U.
template <class C, class U>
using Rebind = std::conditional_t<std::is_same_v<C, Array>, CTypedArray<U>, CTypedList<U>>;

template <class S>
auto At(S& s, std::size_t i) {
    return std::next(s.begin(), static_cast<std::ptrdiff_t>(i));
}

std::vector<CListItem*> Nodes(const List& list) {
    std::vector<CListItem*> nodes;
    for (CListItem* node = list.GetHeader(); node != nullptr; node = node->GetNext()) {
        nodes.push_back(node);
    }
    return nodes;
}

// What a call leaves that its sibling must leave the same way.
struct Outcome {
    Items items;
    std::size_t capacity = 0; // an array's
    bool freeSlotsZero = true;
};

Outcome OutcomeOf(const Array& a) {
    Outcome o{Items(a.begin(), a.end()), a.capacity(), true};
    const auto bytes = testsupport::StateOf(a).bytes;
    for (std::size_t i = a.size() * sizeof(Item); i < bytes.size(); ++i) {
        o.freeSlotsZero = o.freeSlotsZero && bytes[i] == 0;
    }
    return o;
}
Outcome OutcomeOf(const List& l) {
    return {Items(l.begin(), l.end()), 0, true};
}

// The state a failed call must leave unchanged: an array's block and every byte of it, a list's
// very nodes and items.
struct Unchanged {
    explicit Unchanged(const Array& a) : array(testsupport::StateOf(a)) {}
    explicit Unchanged(const List& l) : items(l.begin(), l.end()), nodes(Nodes(l)) {}
    bool Holds(const Array& a) const { return testsupport::StateOf(a) == array; }
    bool Holds(const List& l) const {
        return Items(l.begin(), l.end()) == items && Nodes(l) == nodes;
    }
    testsupport::ArrayState array{};
    Items items;
    std::vector<CListItem*> nodes;
};

// The containers a call starts from: empty; holding 3 items in a block of their own; holding 5
// in a block with room for 12 more.
template <class C>
std::vector<C> Starts() {
    std::vector<C> starts(3);
    const Items three = Made(100, 3);
    starts[1].assign(three.begin(), three.end());
    const Items five = Made(200, 5);
    starts[2].assign(five.begin(), five.end());
    if constexpr (std::is_same_v<C, Array>) {
        starts[2].reserve(17);
    }
    return starts;
}

// Runs `member` (the range member, given the range) and `sibling` (its iterator-pair sibling,
// given a range of the same kind and items) on copies of each start, for n items of every kind:
// the same items, capacity and requests, zeroed free slots, and the items that `model` leaves in
// the standard container made from the start. Then fails each of the member's requests in turn:
// std::bad_alloc, the container unchanged, nothing held on to.
template <class C, class Member, class Sibling, class Model>
void CheckMember(Member member, Sibling sibling, Model model) {
    for (const int n : {0, 1, 4, 30}) {
        const Items source = Made(1, n);
        EachKind([&](const char* kind, auto make) {
            for (const C& start : Starts<C>()) {
                SCOPED_TRACE(::testing::Message()
                             << kind << ", " << n << " items into " << start.size());
                C theirs = start;
                auto sameItems = make(source);
                const std::int64_t siblingRequests =
                    testsupport::RequestsOf([&] { sibling(theirs, sameItems); });
                const Outcome expected = OutcomeOf(theirs);
                StandardOf<C> standard(start.begin(), start.end());
                model(standard, source);
                EXPECT_EQ(expected.items, Items(standard.begin(), standard.end()));

                const std::int64_t requests = ForEachFailingRequest([&](FailingRequest& failing) {
                    C mine = start;
                    auto range = make(source);
                    const Unchanged before(mine);
                    if (failing.Run([&] { member(mine, range); })) {
                        EXPECT_TRUE(before.Holds(mine));
                        return;
                    }
                    const Outcome got = OutcomeOf(mine);
                    EXPECT_EQ(got.items, expected.items);
                    EXPECT_EQ(got.capacity, expected.capacity);
                    EXPECT_TRUE(got.freeSlotsZero);
                });
                if (requests < 0) {
                    return; // the first faulty case tells enough
                }
                EXPECT_EQ(requests, siblingRequests);
            }
        });
    }
}

// The iterator-pair sibling's range: the kind's own begin and end where the kind is a common
// range, so that the sibling reads what the member reads.
template <class R, class F>
auto WithBounds(R& range, F f) {
    return f(std::ranges::begin(range), std::ranges::end(range));
}

template <class C>
class RangeMembers : public testsupport::LeakCheckedTest {};
using Containers = ::testing::Types<Array, List>;
TYPED_TEST_SUITE(RangeMembers, Containers);

TYPED_TEST(RangeMembers, AppendRangeAsInsertAtEnd) {
    CheckMember<TypeParam>(
        [](auto& c, auto& r) { c.append_range(r); },
        [](auto& c, auto& r) { WithBounds(r, [&](auto f, auto l) { c.insert(c.end(), f, l); }); },
        [](auto& s, const Items& r) { s.insert(s.end(), r.begin(), r.end()); });
}

TYPED_TEST(RangeMembers, InsertRangeAsInsertAndReturnsTheFirst) {
    CheckMember<TypeParam>(
        [](auto& c, auto& r) {
            const std::size_t index = c.size() / 2;
            const auto first = c.insert_range(At(c, index), r);
            EXPECT_EQ(static_cast<std::size_t>(std::distance(c.begin(), first)), index);
        },
        [](auto& c, auto& r) {
            WithBounds(r, [&](auto f, auto l) { c.insert(At(c, c.size() / 2), f, l); });
        },
        [](auto& s, const Items& r) { s.insert(At(s, s.size() / 2), r.begin(), r.end()); });
}

TYPED_TEST(RangeMembers, AssignRangeAsAssign) {
    CheckMember<TypeParam>(
        [](auto& c, auto& r) { c.assign_range(r); },
        [](auto& c, auto& r) { WithBounds(r, [&](auto f, auto l) { c.assign(f, l); }); },
        [](auto& s, const Items& r) { s.assign(r.begin(), r.end()); });
}

TYPED_TEST(RangeMembers, FromRangeAsTheRangeConstructor) {
    CheckMember<TypeParam>(
        [](auto& c, auto& r) {
            TypeParam made(kFromRange, r);
            c.swap(made);
        },
        [](auto& c, auto& r) {
            WithBounds(r, [&](auto f, auto l) {
                TypeParam made(f, l);
                c.swap(made);
            });
        },
        [](auto& s, const Items& r) { s.assign(r.begin(), r.end()); });
}

using ListRangeMembers = testsupport::LeakCheckedTest;
TEST_F(ListRangeMembers, PrependRangeAsInsertAtBegin) {
    CheckMember<List>(
        [](List& c, auto& r) { c.prepend_range(r); },
        [](List& c, auto& r) { WithBounds(r, [&](auto f, auto l) { c.insert(c.begin(), f, l); }); },
        [](auto& s, const Items& r) { s.insert(s.begin(), r.begin(), r.end()); });
}

// A sized single-pass range with a sentinel: measured at once, read once; an array takes one
// block for it where an unsized single-pass range grows as push_back does. A failed request
// leaves the container as it was.
TYPED_TEST(RangeMembers, SizedSinglePassRangeIsMeasuredAndReadOnce) {
    const Items items = Made(1, 30);
    CountedOnePass counted(items);
    TypeParam c;
    const std::int64_t requests = testsupport::RequestsOf([&] { c.append_range(counted.View()); });
    EXPECT_EQ(Items(c.begin(), c.end()), items);
    if constexpr (std::is_same_v<TypeParam, Array>) {
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(c.capacity(), 30u);
    }
    const Items fewer = Made(50, 3);
    CountedOnePass again(fewer);
    c.assign_range(again.View());
    EXPECT_EQ(Items(c.begin(), c.end()), fewer);

    ForEachFailingRequest([&](FailingRequest& failing) {
        TypeParam mine = c;
        CountedOnePass more(items);
        const Unchanged before(mine);
        if (failing.Run([&] { mine.insert_range(At(mine, 1), more.View()); })) {
            EXPECT_TRUE(before.Holds(mine));
            return;
        }
        Items expected = fewer;
        expected.insert(expected.begin() + 1, items.begin(), items.end());
        EXPECT_EQ(Items(mine.begin(), mine.end()), expected);
    });
}

// A single-pass range whose iterator is move-only, as the standard's stream view's is: taken by
// every member, each item read once.
TYPED_TEST(RangeMembers, MoveOnlySinglePassRange) {
    using C = Rebind<TypeParam, int>;
    struct Numbers {
        explicit Numbers(const char* text) : in(text) {}
        auto View() { return std::views::istream<int>(in); }
        std::istringstream in;
    };
    static_assert(!std::copyable<std::ranges::iterator_t<decltype(Numbers("").View())>>);
    C c(kFromRange, Numbers("4 5").View());
    c.append_range(Numbers("6 7").View());
    c.insert_range(At(c, 1), Numbers("8").View());
    if constexpr (!std::is_same_v<TypeParam, Array>) {
        c.prepend_range(Numbers("9").View());
    } else {
        c.insert(c.begin(), 9);
    }
    EXPECT_EQ(std::vector<int>(c.begin(), c.end()), (std::vector<int>{9, 4, 8, 5, 6, 7}));
    c.assign_range(Numbers("1 2").View());
    EXPECT_EQ(std::vector<int>(c.begin(), c.end()), (std::vector<int>{1, 2}));
}

// The item of a range whose references are not T: T made from each, as the iterator-pair
// members make it; a reference that converts only explicitly is refused, as the standard's
// containers refuse it.
struct Wide {
    Wide() = default;
    Wide(int v) : value(v) {} // NOLINT(google-explicit-constructor): the conversion tested
    std::int64_t value = 0;
};
struct Narrow {
    explicit Narrow(int v) : value(v) {}
    std::int32_t value;
};

TYPED_TEST(RangeMembers, ConvertingItemsAndRefusedOnes) {
    using C = Rebind<TypeParam, Wide>;
    const std::vector<int> ints{3, 1, 4};
    C c;
    c.append_range(ints);
    c.insert_range(c.begin(), ints | std::views::take(1));
    std::vector<std::int64_t> values;
    for (const Wide& w : c) {
        values.push_back(w.value);
    }
    EXPECT_EQ(values, (std::vector<std::int64_t>{3, 3, 1, 4}));
    using Explicit = Rebind<TypeParam, Narrow>;
    static_assert(!requires(Explicit e) { e.append_range(ints); });
    static_assert(!requires(Explicit e) { e.assign_range(ints); });
    static_assert(!requires(Explicit e) { Explicit(kFromRange, ints); });
}

// The container's own items, inserted into it, where the iterator-pair sibling takes them (the
// array's through a contiguous range, the list's through any): read as they were at the call,
// also when the array's block moves.
TYPED_TEST(RangeMembers, InsertRangeOfItsOwnItems) {
    const Items start = Made(1, 6);
    TypeParam c(start.begin(), start.end());
    StandardOf<TypeParam> s(start.begin(), start.end());
    c.insert_range(At(c, 2), std::ranges::subrange(At(c, 1), At(c, 4)));
    const Items middle(At(s, 1), At(s, 4));
    s.insert(At(s, 2), middle.begin(), middle.end());
    EXPECT_EQ(Items(c.begin(), c.end()), Items(s.begin(), s.end()));

    c.append_range(c);
    const Items all(s.begin(), s.end());
    s.insert(s.end(), all.begin(), all.end());
    EXPECT_EQ(Items(c.begin(), c.end()), Items(s.begin(), s.end()));

    if constexpr (std::is_same_v<TypeParam, Array>) {
        c.assign_range(std::ranges::subrange(At(c, 3), At(c, 7))); // as assign(first, last)
        s.assign(all.begin() + 3, all.begin() + 7);
    } else {
        c.prepend_range(std::ranges::subrange(At(c, 3), At(c, 7)));
        s.insert(s.begin(), all.begin() + 3, all.begin() + 7);
    }
    EXPECT_EQ(Items(c.begin(), c.end()), Items(s.begin(), s.end()));
}

} // namespace
