// SPDX-License-Identifier: MIT
// CTypedList<T> against std::list<T>: every member run on both from the same items (the table of
// support/TypedListCases.h), under the test allocator, so that every payload byte is checked
// against its guards and nothing leaks; the splices and merges whose lists share a place, and
// what the list answers that std::list answers too. What both typed containers share is
// TypedContainersTest's; the list under failing allocations is TypedListAllocationTest's.
#include "support/LeakCheck.h"
#include "support/Limits.h"
#include "support/TestAllocator.h"
#include "support/TypedListCases.h"

#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <list>
#include <type_traits>
#include <vector>

namespace {

using namespace testsupport::listcases;
using testsupport::kMax32;

using TypedListSurface = testsupport::LeakCheckedTest;

TEST_F(TypedListSurface, EveryMemberAsStdList) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Stage s(c);
        EXPECT_EQ(c.mine(s.mine, s.other), c.theirs(s.theirs, s.theirOther));
        EXPECT_TRUE(Same(s.mine, s.theirs));
        EXPECT_TRUE(Same(s.other, s.theirOther));
    }
}

TEST_F(TypedListSurface, ItemSizeAndEveryPayloadByte) {
    Open list;
    EXPECT_EQ(list.itemSize, static_cast<std::int32_t>(sizeof(Item)));
    const Item first = MakeItem(1, 2);
    list.push_back(first);
    EXPECT_EQ(testsupport::RecentSize(0), sizeof(Item)) << "the payload is one item";
    CListItem* node = list.GetHeader();

    // Reads into a buffer with a guard after the item, pre-filled with another item's bytes.
    struct Guarded {
        Item item;
        unsigned char guard[9];
    };
    Guarded out;
    std::memset(&out, 0x5A, sizeof out);
    list.GetItemData(node, out.item);
    EXPECT_EQ(out.item, first) << "every byte, the last included";
    for (unsigned char g : out.guard) {
        EXPECT_EQ(g, 0x5A) << "nothing past the item";
    }
    EXPECT_EQ(*list.GetItemData(node), first);
    const List& constList = list;
    EXPECT_EQ(*constList.GetItemData(node), first);

    // Writes: every byte of the new item, and the payload's guard bytes are checked at release.
    Guarded in;
    std::memset(&in, 0xA5, sizeof in);
    in.item = MakeItem(9, 9);
    EXPECT_EQ(list.ReplaceItemData(node, in.item), node);
    Item back;
    list.CBaseList::GetItemData(node, &back);
    EXPECT_EQ(back, in.item);
    testsupport::CheckGuards("after ReplaceItemData");
    list.front() = MakeItem(3, 3);
    list.CBaseList::GetItemData(node, &back);
    EXPECT_EQ(back, MakeItem(3, 3));
    testsupport::CheckGuards("after a write in place");
}

// A range of this list spliced to where it stands, before its first node or before `last`,
// changes nothing: every node stays where it was, and no link goes round.
TEST_F(TypedListSurface, SplicingARangeToItsOwnPlaceChangesNothing) {
    for (int first = 0; first < 5; ++first) {
        for (int last = first + 1; last <= 5; ++last) {
            for (const bool atFirst : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "nodes " << first << " to " << last
                                                  << (atFirst ? ", before the first" : ""));
                List list = Start<List>(kStart);
                const std::vector<CListItem*> nodes = Nodes(list);
                const List::iterator from = std::next(list.begin(), first);
                const List::iterator to = std::next(list.begin(), last);
                list.splice(atFirst ? from : to, list, from, to);
                ASSERT_TRUE(Linked(list));
                EXPECT_EQ(Nodes(list), nodes);
            }
        }
    }
}

// Two lists side by side in one array, each the other's source in turn: which of them lies first
// in memory changes nothing.
TEST_F(TypedListSurface, ListsOfOneArrayMergeAndSpliceEitherWay) {
    const Case cases[] = {
        Both("merge(other)", [](auto& l, auto& o) { l.merge(o); }),
        Both("merge(other, comp)", [](auto& l, auto& o) { l.merge(o, std::less<Item>()); }),
        Both("splice(pos, other)", [](auto& l, auto& o) { l.splice(std::next(l.begin()), o); }),
        Both("splice(pos, other, it)",
             [](auto& l, auto& o) { l.splice(l.begin(), o, std::next(o.begin())); }),
        Both("splice(pos, other, first, last)",
             [](auto& l, auto& o) { l.splice(l.end(), o, o.begin(), std::prev(o.end())); }),
    };
    for (const Case& c : cases) {
        for (const int mine : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", into list " << mine);
            List lists[2];
            lists[mine] = Start<List>(kStart);
            lists[1 - mine] = Start<List>(kOther);
            Std theirs = kStart;
            Std theirOther = kOther;
            EXPECT_EQ(c.mine(lists[mine], lists[1 - mine]), c.theirs(theirs, theirOther));
            EXPECT_TRUE(Same(lists[mine], theirs));
            EXPECT_TRUE(Same(lists[1 - mine], theirOther));
        }
    }
}

// A default iterator stands nowhere, as a value-initialised standard iterator does: two of them
// are equal, and one takes a place by assignment.
TEST_F(TypedListSurface, DefaultIteratorsAreEqualAndTakeAPlace) {
    List list = Start<List>(kStart);
    List::iterator it;
    const List::iterator other;
    EXPECT_TRUE(it == other);
    EXPECT_TRUE(List::const_iterator() == List::const_iterator(other));
    it = std::next(list.begin());
    EXPECT_EQ(*it, *std::next(kStart.begin()));
    EXPECT_TRUE(it != other);
}

TEST_F(TypedListSurface, SizesAndDeduction) {
    const List list;
    EXPECT_EQ(list.max_size(), static_cast<std::size_t>(kMax32));
    static_assert(std::is_nothrow_default_constructible<List>::value, "noexcept default");
    const std::vector<Item> items = {kSeven, kSeven};
    CTypedList deduced(items.begin(), items.end());
    static_assert(std::is_same<decltype(deduced), List>::value, "deduced from the range");
    EXPECT_EQ(deduced.size(), 2U);
}

// A sort whose comparison throws part way keeps every node in the list.
TEST_F(TypedListSurface, SortWithAThrowingComparisonKeepsEveryNode) {
    for (int throwAt = 1; throwAt < 40; throwAt += 3) {
        SCOPED_TRACE(throwAt);
        List list;
        for (int i = 0; i < 20; ++i) {
            list.push_back(MakeItem((i * 11) % 7, i));
        }
        std::vector<CListItem*> before = Nodes(list);
        int calls = 0;
        try {
            list.sort([&](const Item& a, const Item& b) {
                if (++calls == throwAt) {
                    throw 1;
                }
                return a.key < b.key;
            });
        } catch (int) {
        }
        EXPECT_TRUE(Linked(list));
        std::vector<CListItem*> after = Nodes(list);
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
    }
}

#if __cplusplus >= 202002L
// Under C++20, remove, remove_if and unique answer how many items went, as std::list's do.
TEST_F(TypedListSurface, RemovalsAnswerHowManyTheyRemoved) {
    using Ints = CTypedList<std::int32_t>;
    using StdInts = std::list<std::int32_t>;
    const StdInts start = {1, 2, 2, 3, 2, 2, 5, 1};
    const struct {
        const char* name;
        std::size_t (*mine)(Ints&);
        std::size_t (*theirs)(StdInts&);
    } cases[] = {
        {"remove", [](Ints& l) { return l.remove(2); }, [](StdInts& l) { return l.remove(2); }},
        {"remove_if", [](Ints& l) { return l.remove_if([](int v) { return v % 2 == 1; }); },
         [](StdInts& l) { return l.remove_if([](int v) { return v % 2 == 1; }); }},
        {"unique", [](Ints& l) { return l.unique(); }, [](StdInts& l) { return l.unique(); }},
        {"unique(pred)", [](Ints& l) { return l.unique([](int a, int b) { return b - a < 2; }); },
         [](StdInts& l) { return l.unique([](int a, int b) { return b - a < 2; }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ints mine(start.begin(), start.end());
        StdInts theirs = start;
        EXPECT_EQ(c.mine(mine), c.theirs(theirs));
        EXPECT_TRUE(std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end()));
    }
}
#endif

} // namespace
