// SPDX-License-Identifier: MIT
// List copy assignment: which nodes it keeps, makes and releases, and what it allocates.
#include "support/LeakCheck.h"
#include "support/ListCheck.h"
#include "support/TestContainers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using namespace testsupport;

// Each test fills lists, snapshots the target's node and payload addresses or the allocation
// counters, assigns, then compares contents, addresses and counts. Snapshots have to be taken
// before the assignment, since afterwards only the pointer values show which nodes survived.
class ListCopy : public LeakCheckedTest {};

// Target items are 100, 101, ...; source items 0, 1, ...: an item left behind shows.
void FillFrom(TestList& list, int first, int n) {
    for (int i = 0; i < n; ++i) {
        list.Add(first + i);
    }
}

// Yields the same run of numbers that FillFrom adds for equal arguments, so it serves as the
// expected content: Values(0, 3) is 0, 1, 2.
std::vector<int> Values(int first, int n) {
    std::vector<int> values;
    for (int i = 0; i < n; ++i) {
        values.push_back(first + i);
    }
    return values;
}

// Payload addresses come out in the order of NodesOf, so entry i belongs to node i and two
// snapshots can be compared position by position.
std::vector<void*> PayloadsOf(TestList& list) {
    std::vector<void*> payloads;
    for (CListItem* node : NodesOf(list)) {
        payloads.push_back(list.GetItemData(node));
    }
    return payloads;
}

TEST_F(ListCopy, EqualItemSizesReuseTheTargetsNodesInOrder) {
    struct Case {
        int target;
        int source;
    };
    // The pairs cover empty lists on either side, equal lengths, growth and shrinkage, including
    // steps of a single node.
    const Case cases[] = {{0, 0}, {0, 3}, {3, 0}, {1, 1}, {2, 5}, {5, 2}, {4, 4}, {1, 2}, {2, 1}};
    // The sizes copied with a size known to the compiler, and others.
    for (const std::int32_t size : {1, 4, 8, 12, 16, 32, 33})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.target << " nodes of " << size << " bytes assigned " << c.source);
            TestList source(size);
            FillFrom(source, 0, c.source);
            const std::vector<CListItem*> sourceNodes = NodesOf(source);
            TestList target(size);
            FillFrom(target, 100, c.target);
            const std::vector<CListItem*> before = NodesOf(target);
            const std::vector<void*> payloadsBefore = PayloadsOf(target);

            // Counting starts after both lists are filled and the snapshots taken, so only the
            // assignment lies between here and the checks of the counters.
            const Counters start = Read();
            target = source;
            // The shorter length is the number of nodes that can be reused: 2 for both {2, 5} and
            // {5, 2}.
            const auto kept = static_cast<std::size_t>(std::min(c.target, c.source));
            // A node costs two requests, one for itself and one for its payload. Going from 2 to 5
            // nodes expects 6 requests and no releases; from 5 to 2, no requests and 6 releases.
            EXPECT_EQ(Requests(start), 2 * std::max(0, c.source - c.target));
            EXPECT_EQ(Releases(start), 2 * std::max(0, c.target - c.source));

            EXPECT_TRUE(ListHolds(target, Items(Values(0, c.source), size)));
            EXPECT_TRUE(ListHolds(source, Items(Values(0, c.source), size), &sourceNodes));
            const std::vector<CListItem*> after = NodesOf(target);
            const std::vector<void*> payloadsAfter = PayloadsOf(target);
            EXPECT_TRUE(std::equal(
                before.begin(), before.begin() + static_cast<std::ptrdiff_t>(kept), after.begin()))
                << "the first nodes are the target's own";
            EXPECT_TRUE(std::equal(payloadsBefore.begin(),
                                   payloadsBefore.begin() + static_cast<std::ptrdiff_t>(kept),
                                   payloadsAfter.begin()))
                << "and so are their payloads";
            // Equal contents alone would not reveal a node linked into both lists, so addresses
            // are compared too.
            for (CListItem* node : after) {
                EXPECT_EQ(std::find(sourceNodes.begin(), sourceNodes.end(), node),
                          sourceNodes.end())
                    << "a node shared with the source";
            }
        }
}

TEST_F(ListCopy, OtherItemSizesReplaceEveryNode) {
    TestList source(5);
    FillFrom(source, 0, 3);
    TestList target(12);
    FillFrom(target, 100, 4);
    const Counters start = Read();
    target = source;
    // Nothing is reused when item sizes differ: three new nodes make 6 requests, four old ones 8
    // releases.
    EXPECT_EQ(Requests(start), 6);
    EXPECT_EQ(Releases(start), 8);
    EXPECT_EQ(target.itemSize, 5);
    EXPECT_TRUE(ListHolds(target, Items(Values(0, 3), 5)));
    // Assigning back takes the old item size again.
    TestList wide(12);
    // The source is empty here, so the item size must be taken over even with no node to copy.
    target = wide;
    EXPECT_EQ(target.itemSize, 12);
    EXPECT_TRUE(ListHolds(target, {}));
}

TEST_F(ListCopy, SelfAssignmentChangesNothing) {
    TestList list(12);
    FillFrom(list, 0, 3);
    const std::vector<CListItem*> nodes = NodesOf(list);
    // Assigning through a reference avoids the self-assignment warning some compilers give for a
    // plain list = list.
    TestList& alias = list;
    const Counters start = Read();
    list = alias;
    EXPECT_EQ(Requests(start), 0);
    EXPECT_TRUE(ListHolds(list, Items(Values(0, 3), 12), &nodes));
}

// A zero item size still copies node by node; no byte moves.
TEST_F(ListCopy, ZeroItemSize) {
    TestList source(0);
    FillFrom(source, 0, 3);
    TestList target(0);
    FillFrom(target, 0, 1);
    target = source;
    EXPECT_TRUE(ListHolds(target, Items(Values(0, 3), 0)));
}

} // namespace
