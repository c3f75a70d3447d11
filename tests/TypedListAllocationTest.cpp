// SPDX-License-Identifier: MIT
// CTypedList<T> under the test allocator: every allocation of every member of the table in
// support/TypedListCases.h made to fail in turn, once and from there on (both lists are left as
// they were, the same nodes holding the same bytes, and nothing leaks), and so for the members
// that add items and the constructions; the members that take nothing from the allocator and
// what an item takes; counts at the 32-bit limit, refused before anything is allocated; and
// items of the list itself as arguments.
#include "support/EveryFailure.h"
#include "support/ExpectOutOfMemory.h"
#include "support/LeakCheck.h"
#include "support/Limits.h"
#include "support/TestAllocator.h"
#include "support/TypedListCases.h"

#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using namespace testsupport::listcases;
using testsupport::ExpectOutOfMemory;
using testsupport::FailingRequest;
using testsupport::ForEachFailingRequest;
using testsupport::kMax32;
using testsupport::RequestsOf;

using TypedListAllocation = testsupport::LeakCheckedTest;

// A list of one node whose count is made to stand near INT32_MAX: the count is what every limit
// reads. The true count is put back before the nodes are released.
class NearlyFull : public Open {
public:
    explicit NearlyFull(std::int32_t pretended) {
        push_back(kSeven);
        count = pretended;
    }
    ~NearlyFull() override { count = static_cast<std::int32_t>(Nodes(*this).size()); }
};

// Every allocation of every member fails in turn, once and from there on: the call throws the
// module's std::bad_alloc and both lists are exactly as before, the same nodes holding the same
// bytes, holding on to nothing; the first run that reaches no failure gives std::list's result.
TEST_F(TypedListAllocation, EveryAllocationOfEveryMemberFailingLeavesBothListsAsTheyWere) {
    for (const Case& c : Cases()) {
        for (const bool sticky : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (sticky ? ", sticky" : ""));
            ForEachFailingRequest(
                [&](FailingRequest& failing) {
                    Stage stage(c);
                    List& mine = stage.mine;
                    List& other = stage.other;
                    const Std prepared = stage.theirs;
                    const Std preparedOther = stage.theirOther;
                    const std::vector<CListItem*> nodes = Nodes(mine);
                    const std::vector<CListItem*> otherNodes = Nodes(other);
                    const std::int64_t live = testsupport::Read().live;
                    if (!failing.Run([&] { c.mine(mine, other); })) {
                        c.theirs(stage.theirs, stage.theirOther);
                        EXPECT_TRUE(Same(mine, stage.theirs));
                        EXPECT_TRUE(Same(other, stage.theirOther));
                        return;
                    }
                    EXPECT_EQ(testsupport::Read().live, live) << "holds on to new blocks";
                    EXPECT_TRUE(Same(mine, prepared));
                    EXPECT_TRUE(Same(other, preparedOther));
                    EXPECT_EQ(Nodes(mine), nodes);
                    EXPECT_EQ(Nodes(other), otherNodes);
                },
                sticky);
        }
    }
}

// Relinking members take nothing from the allocator and keep every node where it is.
TEST_F(TypedListAllocation, RelinkingMembersAllocateNothingAndKeepTheNodes) {
    const auto nothing = [](List&, List&) {};
    const auto lengthen = [](List&, List& o) { o.insert(o.end(), 2, kSeven); };
    const struct {
        const char* name;
        std::function<void(List&, List&)> prepare;
        std::function<void(List&, List&)> op;
    } cases[] = {
        {"splice(pos, other)", nothing,
         [](List& l, List& o) { l.splice(std::next(l.begin()), o); }},
        {"splice(pos, other, it)", nothing,
         [](List& l, List& o) { l.splice(l.end(), o, o.begin()); }},
        {"splice(pos, other, first, last)", nothing,
         [](List& l, List& o) { l.splice(l.begin(), o, std::next(o.begin()), o.end()); }},
        {"merge", nothing, [](List& l, List& o) { l.merge(o); }},
        {"reverse", nothing, [](List& l, List&) { l.reverse(); }},
        {"sort", [](List& l, List& o) { l.splice(l.end(), o); }, [](List& l, List&) { l.sort(); }},
        {"assign(n, value) of the same length", nothing,
         [](List& l, List&) { l.assign(5, kSeven); }},
        {"assign(first, last) of the same length", lengthen,
         [](List& l, List& o) { l.assign(o.begin(), o.end()); }},
        {"copy assignment of the same length", lengthen, [](List& l, List& o) { l = o; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        List mine = Start<List>(kStart);
        List other = Start<List>(kOther);
        c.prepare(mine, other);
        std::vector<CListItem*> before = Nodes(mine);
        const std::vector<CListItem*> otherBefore = Nodes(other);
        before.insert(before.end(), otherBefore.begin(), otherBefore.end());
        EXPECT_EQ(RequestsOf([&] { c.op(mine, other); }), 0);
        std::vector<CListItem*> after = Nodes(mine);
        const std::vector<CListItem*> otherAfter = Nodes(other);
        after.insert(after.end(), otherAfter.begin(), otherAfter.end());
        EXPECT_TRUE(Linked(mine));
        EXPECT_TRUE(Linked(other));
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << "the same nodes";
    }
}

TEST_F(TypedListAllocation, CountsBeyondInt32MaxFailBeforeAllocating) {
    const auto big = static_cast<std::size_t>(kMax32) + 1;
    struct Refused {
        const char* name;
        std::function<void(List&, List&)> op;
    };
    const Refused refused[] = {
        {"insert(pos, n, value)", [](List& l, List&) { l.insert(l.end(), 2, kSeven); }},
        {"insert(pos, first, last)",
         [](List& l, List&) { l.insert(l.begin(), std::begin(kItems), std::end(kItems)); }},
        {"splice(pos, other)", [](List& l, List& o) { l.splice(l.end(), o); }},
        {"splice(pos, other, first, last)",
         [](List& l, List& o) { l.splice(l.end(), o, o.begin(), o.end()); }},
        {"merge", [](List& l, List& o) { l.merge(o); }},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        NearlyFull list(kMax32 - 1);
        List other = Start<List>({kSeven, kSeven});
        const std::vector<CListItem*> otherNodes = Nodes(other);
        ExpectOutOfMemory([&] { r.op(list, other); });
        EXPECT_EQ(list.count, kMax32 - 1);
        EXPECT_EQ(Nodes(other), otherNodes);
        EXPECT_EQ(other.GetCount(), 2);
    }
    // Exactly INT32_MAX is reached; one more is refused.
    {
        NearlyFull list(kMax32 - 2);
        List other = Start<List>({kSeven});
        list.splice(list.end(), other, other.begin());
        EXPECT_EQ(list.count, kMax32 - 1);
        list.insert(list.end(), 1, kSeven);
        EXPECT_EQ(list.count, kMax32);
        EXPECT_EQ(list.max_size(), list.size());
        ExpectOutOfMemory([&] { list.emplace_back(kSeven); });
        ExpectOutOfMemory([&] { list.insert(list.begin(), 1, kSeven); });
        List one = Start<List>({kSeven});
        ExpectOutOfMemory([&] { list.splice(list.begin(), one, one.begin()); });
        EXPECT_EQ(one.size(), 1U);
    }
    // Counts that no list can hold, refused before anything is allocated.
    List l = Start<List>({kSeven});
    const List copy = l;
    const std::function<void()> tooMany[] = {
        [&] { List made(big); },        [&] { List made(big, kSeven); },
        [&] { l.assign(big, kSeven); }, [&] { l.resize(big); },
        [&] { l.resize(big, kSeven); }, [&] { l.insert(l.begin(), big, kSeven); },
    };
    for (const auto& op : tooMany) {
        EXPECT_EQ(RequestsOf([&] { ExpectOutOfMemory(op); }), 0);
    }
    EXPECT_EQ(l, copy);
}

TEST_F(TypedListAllocation, MovesSwapsAndRemovalsTakeNothing) {
    using Ints = CTypedList<std::int32_t>;
    const struct {
        const char* name;
        std::function<void(Ints&, Ints&)> op;
    } cases[] = {
        {"move construction", [](Ints& a, Ints&) { Ints taken(std::move(a)); }},
        {"move assignment", [](Ints& a, Ints& b) { b = std::move(a); }},
        {"member swap", [](Ints& a, Ints& b) { a.swap(b); }},
        {"free swap", [](Ints& a, Ints& b) { swap(a, b); }},
        {"std::swap", [](Ints& a, Ints& b) { std::swap(a, b); }},
        {"pop_back", [](Ints& a, Ints&) { a.pop_back(); }},
        {"pop_front", [](Ints& a, Ints&) { a.pop_front(); }},
        {"erase", [](Ints& a, Ints&) { a.erase(std::next(a.begin())); }},
        {"clear", [](Ints& a, Ints&) { a.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ints a{1, 2, 3, 4, 5, 6, 7, 8};
        Ints b{9};
        EXPECT_EQ(RequestsOf([&] { c.op(a, b); }), 0);
    }
}

TEST_F(TypedListAllocation, EachItemTakesANodeAndAPayload) {
    EXPECT_EQ(RequestsOf([] { const CTypedList<std::int32_t> braced{1, 2, 3}; }), 6);
}

// Members that add items, each of their requests made to fail: the list is as it was, the same
// nodes holding the same items, and usable. Constructions that fail part way hold on to nothing.
TEST_F(TypedListAllocation, GrowingMembersLeaveTheListUnchangedWhenMemoryRunsOut) {
    using Ints = CTypedList<std::int32_t>;
    using Values = std::vector<std::int32_t>;
    const struct {
        const char* name;
        std::function<void(Ints&)> op;
    } cases[] = {
        {"push_back", [](Ints& l) { l.push_back(5); }},
        {"push_front", [](Ints& l) { l.push_front(5); }},
        {"insert before a node", [](Ints& l) { l.insert(std::next(l.begin()), l.front()); }},
        {"insert at end()", [](Ints& l) { l.insert(l.end(), 5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t requests = ForEachFailingRequest([&](FailingRequest& failing) {
            Ints list{1, 2, 3};
            const CListItem* header = list.GetHeader();
            const CListItem* tail = list.GetTail();
            if (failing.Run([&] { c.op(list); })) {
                EXPECT_EQ(list.GetHeader(), header);
                EXPECT_EQ(list.GetTail(), tail);
                EXPECT_EQ(Values(list.begin(), list.end()), (Values{1, 2, 3}));
                list.push_back(9);
                EXPECT_EQ(list.back(), 9);
            }
        });
        EXPECT_EQ(requests, 2) << "a node and a payload";
    }

    const Values source(30, 7);
    const struct {
        const char* name;
        std::function<void()> op;
    } constructions[] = {
        {"from a range", [&] { const Ints copy(source.begin(), source.end()); }},
        {"from a braced list",
         [] {
             const Ints braced{1, 2, 3};
         }},
    };
    for (const auto& c : constructions) {
        SCOPED_TRACE(c.name);
        ForEachFailingRequest([&](FailingRequest& failing) { failing.Run(c.op); });
    }
}

// An item of the list as the argument: the value it had when the call began is stored.
TEST_F(TypedListAllocation, OwnItemsAsArgumentsKeepTheirValue) {
    using Values = std::vector<std::int32_t>;
    CTypedList<std::int32_t> list{1, 2, 3};
    list.push_back(list.front());
    list.push_front(list.back());
    list.insert(std::next(list.begin()), *std::prev(list.end(), 2));
    EXPECT_EQ(Values(list.begin(), list.end()), (Values{1, 3, 1, 2, 3, 1}));
}

} // namespace
