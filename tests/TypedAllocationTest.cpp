// SPDX-License-Identifier: MIT
// The typed containers under the test allocator: what each new member takes from the allocator,
// the state it leaves when memory runs out, and items of the container itself as arguments
// while the block they live in is replaced (a released block is poisoned, so reading it shows).
#include "support/ArrayState.h"
#include "support/ExpectOutOfMemory.h"
#include "support/LeakCheck.h"
#include "support/Limits.h"
#include "support/TestAllocator.h"

#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace {

using namespace testsupport;

using Array = CTypedArray<std::int32_t>;
using List = CTypedList<std::int32_t>;
using Ints = std::vector<std::int32_t>;

using TypedAllocation = testsupport::LeakCheckedTest;

// Items 1 to n in a block of exactly n slots, then grown to `capacity` when that is more (the
// base's growth gives at least n + GROWTH_SLACK + 1).
Array Filled(std::int32_t n, std::size_t capacity) {
    Ints items;
    for (std::int32_t i = 0; i < n; ++i) {
        items.push_back(i + 1);
    }
    Array array;
    // SetData takes a block even for no items, so it is skipped here; Filled(0, 0) must return an
    // array that has no block yet.
    if (n > 0) {
        array.SetData(items.data(), n);
    }
    // This does nothing when `capacity` is no more than n, which leaves the array exactly full, as
    // the cases that must grow need it.
    array.reserve(capacity);
    return array;
}

using testsupport::ArrayState;
using testsupport::StateOf;

// What a failed call must leave untouched: the addresses of both end nodes and the values in
// order. Comparing addresses also catches a list rebuilt with equal items.
struct ListState {
    const CListItem* header;
    const CListItem* tail;
    Ints items;
    bool operator==(const ListState& o) const {
        return header == o.header && tail == o.tail && items == o.items;
    }
};

ListState StateOf(const List& l) {
    return {l.GetHeader(), l.GetTail(), Ints(l.begin(), l.end())};
}

TEST_F(TypedAllocation, MovesSwapsAndRemovalsTakeNothing) {
    // Each operation gets two arrays, though many use only the first, so that one table can hold
    // them all.
    const struct {
        const char* name;
        std::function<void(Array&, Array&)> op;
    } arrayCases[] = {
        {"move construction", [](Array& a, Array&) { Array taken(std::move(a)); }},
        {"move assignment", [](Array& a, Array& b) { b = std::move(a); }},
        {"member swap", [](Array& a, Array& b) { a.swap(b); }},
        {"free swap", [](Array& a, Array& b) { swap(a, b); }},
        {"std::swap", [](Array& a, Array& b) { std::swap(a, b); }},
        {"pop_back", [](Array& a, Array&) { a.pop_back(); }},
        {"erase", [](Array& a, Array&) { a.erase(a.begin()); }},
        {"clear", [](Array& a, Array&) { a.clear(); }},
        {"reserve within the capacity", [](Array& a, Array&) { a.reserve(a.capacity()); }},
        {"resize within the capacity", [](Array& a, Array&) { a.resize(a.capacity()); }},
        {"push_back within the capacity", [](Array& a, Array&) { a.push_back(a.front()); }},
        {"insert within the capacity", [](Array& a, Array&) { a.insert(a.begin(), a.back()); }},
    };
    for (const auto& c : arrayCases) {
        SCOPED_TRACE(c.name);
        // Five items in 20 slots leave room for the calls that add items, while `b` has a block of
        // its own that a move assignment must give up without asking for another.
        Array a = Filled(5, 20);
        Array b = Filled(3, 3);
        // Only requests made inside the lambda count, so the blocks taken by the setup above do
        // not matter.
        EXPECT_EQ(RequestsOf([&] { c.op(a, b); }), 0);
    }

    const struct {
        const char* name;
        std::function<void(List&, List&)> op;
    } listCases[] = {
        {"move construction", [](List& a, List&) { List taken(std::move(a)); }},
        {"move assignment", [](List& a, List& b) { b = std::move(a); }},
        {"member swap", [](List& a, List& b) { a.swap(b); }},
        {"free swap", [](List& a, List& b) { swap(a, b); }},
        {"std::swap", [](List& a, List& b) { std::swap(a, b); }},
        {"pop_back", [](List& a, List&) { a.pop_back(); }},
        {"pop_front", [](List& a, List&) { a.pop_front(); }},
        {"erase", [](List& a, List&) { a.erase(std::next(a.begin())); }},
        {"clear", [](List& a, List&) { a.clear(); }},
    };
    for (const auto& c : listCases) {
        SCOPED_TRACE(c.name);
        // More than one item on this side means that a move done by copying nodes would show as
        // requests.
        List a{1, 2, 3, 4, 5, 6, 7, 8};
        List b{9};
        EXPECT_EQ(RequestsOf([&] { c.op(a, b); }), 0);
    }
}

TEST_F(TypedAllocation, GrowingMembersTakeOneBlockPerGrowth) {
    Array array{1, 2};
    EXPECT_EQ(RequestsOf([&] { array.reserve(1000); }), 1);
    // A large request is met exactly, without slack added on top.
    EXPECT_EQ(array.capacity(), 1000u);
    EXPECT_EQ(Ints(array.begin(), array.end()), (Ints{1, 2}));

    const Ints source(500, 7);
    // One request for 500 items means the range is measured before storing; appending one by one
    // would take several blocks.
    EXPECT_EQ(RequestsOf([&] { const Array copy(source.begin(), source.end()); }), 1);
    EXPECT_EQ(RequestsOf([] { const Array braced{1, 2, 3}; }), 1);
    EXPECT_EQ(RequestsOf([] { const List braced{1, 2, 3}; }), 6) << "a node and a payload each";

    // 100,000 appends one at a time: the capacity doubles from 11 slots, 15 blocks in all,
    // where AddItem's linear growth takes one block per GROWTH_SLACK appends.
    Array pushed;
    // The blocks hold 11, 22, 44 slots and so on. The 14th has 11 * 2^13 = 90,112 slots, too few
    // for 100,000 items, and the 15th has 180,224, which is enough.
    EXPECT_EQ(RequestsOf([&] {
                  for (std::int32_t i = 0; i < 100000; ++i) {
                      pushed.push_back(i);
                  }
              }),
              15);
    EXPECT_EQ(pushed.capacity(), 11u << 14);
    EXPECT_EQ(pushed[99999], 99999);
}

// Every new member that allocates, made to fail: the container is as it was and usable.
TEST_F(TypedAllocation, GrowingMembersLeaveTheContainerUnchangedWhenMemoryRunsOut) {
    // `items` and `capacity` are handed to Filled. 11 of 11 is a full array, and 4 of 15 has free
    // slots, so only a request for 16 or more must grow it.
    const struct {
        const char* name;
        std::int32_t items;
        std::size_t capacity;
        std::function<void(Array&)> op;
    } arrayCases[] = {
        {"push_back at full capacity", 11, 11, [](Array& a) { a.push_back(5); }},
        {"push_back of its own item", 11, 11, [](Array& a) { a.push_back(a[3]); }},
        {"insert at full capacity", 11, 11, [](Array& a) { a.insert(a.begin() + 2, 5); }},
        {"insert at the end", 11, 11, [](Array& a) { a.insert(a.end(), a.front()); }},
        {"push_back into an empty array", 0, 0, [](Array& a) { a.push_back(5); }},
        {"reserve", 4, 15, [](Array& a) { a.reserve(16); }},
        {"resize beyond the capacity", 4, 15, [](Array& a) { a.resize(16); }},
    };
    for (const auto& c : arrayCases) {
        SCOPED_TRACE(c.name);
        Array array = Filled(c.items, c.capacity);
        const ArrayState before = StateOf(array);
        {
            // The first request inside this scope fails. The scope ends before the array is used
            // again, so the push_back below can allocate.
            ScopedFailure fail(1);
            ExpectOutOfMemory([&] { c.op(array); });
        }
        EXPECT_TRUE(StateOf(array) == before);
        // An unchanged state is not enough: the array must also still be able to grow and store an
        // item.
        array.push_back(9);
        EXPECT_EQ(array.back(), 9);
    }

    const struct {
        const char* name;
        // An inserted item asks first for its node and then for its payload. With 1 nothing has
        // been taken yet; with 2 the node already exists and has to be given back.
        std::int64_t failAt;
        std::function<void(List&)> op;
    } listCases[] = {
        {"push_back, the node", 1, [](List& l) { l.push_back(5); }},
        {"push_back, the payload", 2, [](List& l) { l.push_back(5); }},
        {"push_front", 2, [](List& l) { l.push_front(5); }},
        {"insert before a node", 1, [](List& l) { l.insert(std::next(l.begin()), l.front()); }},
        {"insert at end()", 2, [](List& l) { l.insert(l.end(), 5); }},
    };
    for (const auto& c : listCases) {
        SCOPED_TRACE(c.name);
        List list{1, 2, 3};
        // Taken before the failure is armed, since copying the items into a vector is part of the
        // setup and not of the call under test.
        const ListState before = StateOf(list);
        {
            ScopedFailure fail(c.failAt);
            ExpectOutOfMemory([&] { c.op(list); });
        }
        EXPECT_TRUE(StateOf(list) == before);
        list.push_back(9);
        EXPECT_EQ(list.back(), 9);
    }

    // Constructions that fail part way hold on to nothing (TearDown checks).
    const Ints source(30, 7);
    // No container survives to be compared here, so the check is that every block taken before the
    // failure is released. For lists, request 6 is the third item's payload and request 3 the
    // second item's node.
    const struct {
        const char* name;
        std::int64_t failAt;
        std::function<void()> op;
    } constructions[] = {
        {"array from a range", 1, [&] { const Array copy(source.begin(), source.end()); }},
        {"array from a braced list", 1,
         [] {
             // The three items share one block, so the first request is the only one that can
             // fail.
             const Array braced{1, 2, 3};
         }},
        {"list from a range, first node", 1,
         [&] { const List copy(source.begin(), source.end()); }},
        {"list from a range, a later payload", 6,
         [&] { const List copy(source.begin(), source.end()); }},
        {"list from a braced list, a later node", 3,
         [] {
             // The first item's node and payload exist when the third request fails, and both must
             // be released.
             const List braced{1, 2, 3};
         }},
    };
    for (const auto& c : constructions) {
        SCOPED_TRACE(c.name);
        ScopedFailure fail(c.failAt);
        ExpectOutOfMemory(c.op);
    }
}

// Counts that a 32-bit request cannot carry fail as exhausted memory does, before the allocator.
TEST_F(TypedAllocation, CountsBeyondThirtyTwoBitsFailLikeExhaustedMemory) {
    // Never created as an object; only its size matters. Even the smallest growth, 11 slots, comes
    // to 2,952,790,016 bytes, more than a signed 32-bit count can hold.
    struct Huge {
        unsigned char bytes[std::size_t{1} << 28];
    };
    // This is 2^31, one more than the largest count. Divided by the four bytes of an item it gives
    // 536,870,912 items, a count that fits but whose bytes again come to 2^31.
    const std::size_t beyond = std::size_t{kMax32} + 1;
    Array array = Filled(3, 11);
    const ArrayState before = StateOf(array);
    const std::function<void()> refused[] = {
        [&] { array.reserve(beyond); },
        [&] { array.reserve(std::numeric_limits<std::size_t>::max()); },
        [&] { array.reserve(beyond / sizeof(std::int32_t)); }, // the count fits, its bytes do not
        [&] { array.resize(beyond); },
        [&] { array.resize(std::numeric_limits<std::size_t>::max()); },
        [] { CTypedArray<Huge>().reserve(1); }, // 11 slots of 2^28 bytes
    };
    for (const auto& op : refused) {
        // Zero requests shows that the size was refused by the container's own check and not by
        // the allocator.
        EXPECT_EQ(RequestsOf([&] { ExpectOutOfMemory(op); }), 0);
    }
    // One comparison after all the calls is enough, as any of them changing the array would still
    // show here.
    EXPECT_TRUE(StateOf(array) == before);
}

// An item of the container as the argument: the value it had when the call began is stored,
// also when the block it lives in is replaced and released (and poisoned) during the call.
TEST_F(TypedAllocation, OwnItemsAsArgumentsKeepTheirValueAcrossGrowth) {
    // The positions matter when items shift within the block: an argument at or behind the
    // insertion point moves during the call, while one in front of it stays where it is. SetAt(4,
    // ...) writes one past the last of four items and so appends.
    const struct {
        const char* name;
        std::function<void(Array&)> op;
        Ints expected;
    } cases[] = {
        {"push_back(front())", [](Array& a) { a.push_back(a.front()); }, {1, 2, 3, 4, 1}},
        {"push_back(back())", [](Array& a) { a.push_back(a.back()); }, {1, 2, 3, 4, 4}},
        {"insert(begin(), back())",
         [](Array& a) { a.insert(a.begin(), a.back()); },
         {4, 1, 2, 3, 4}},
        {"insert(begin() + 1, [1])",
         [](Array& a) { a.insert(a.begin() + 1, a[1]); },
         {1, 2, 2, 3, 4}},
        {"insert(begin() + 2, [1])",
         [](Array& a) { a.insert(a.begin() + 2, a[1]); },
         {1, 2, 2, 3, 4}},
        {"insert(end(), [0])", [](Array& a) { a.insert(a.end(), a[0]); }, {1, 2, 3, 4, 1}},
        {"AddItem([2])", [](Array& a) { a.AddItem(a[2]); }, {1, 2, 3, 4, 3}},
        {"InsertItemAt(0, [3])", [](Array& a) { a.InsertItemAt(0, a[3]); }, {4, 1, 2, 3, 4}},
        {"SetAt(4, [0])", [](Array& a) { a.SetAt(4, a[0]); }, {1, 2, 3, 4, 1}},
    };
    // With 4 slots the array is full and the block is replaced; with 20 the items shift in place.
    // Each can spoil an argument that refers into the array in its own way.
    for (std::size_t capacity : {std::size_t{4}, std::size_t{20}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", capacity " << capacity);
            Array array = Filled(4, capacity);
            // The capacity decides which of the two paths a case takes, so a wrong one ends the
            // test instead of checking the same path twice.
            ASSERT_EQ(array.capacity(), capacity);
            c.op(array);
            EXPECT_EQ(Ints(array.begin(), array.end()), c.expected);
        }
    }

    List list{1, 2, 3};
    list.push_back(list.front());
    list.push_front(list.back());
    // The list is {1, 1, 2, 3, 1} by now. The item second from the end is 3, and it goes in before
    // the second node, giving {1, 3, 1, 2, 3, 1}.
    list.insert(std::next(list.begin()), *std::prev(list.end(), 2));
    EXPECT_EQ(Ints(list.begin(), list.end()), (Ints{1, 3, 1, 2, 3, 1}));
}

} // namespace
