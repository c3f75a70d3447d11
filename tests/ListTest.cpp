// SPDX-License-Identifier: MIT
#include "support/ListCheck.h"
#include "support/Seed.h"
#include "support/TestContainers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace testsupport;

// Front, Before and After build their items at this size, so a list that runs their steps must
// have the same item size.
constexpr std::int32_t kSize = 16;

// The list holds Item(v) for each value v, header to tail, and is intact.
::testing::AssertionResult Walk(TestList& list, const std::vector<int>& values) {
    // The expected items take the list's current size, so the check still fits after an assignment
    // has changed it, as when a list of size 4 becomes one of size 16.
    return ListHolds(list, Items(values, list.itemSize));
}

// One action and the list it must leave. The action may also append to the node vector, and the
// indices that later steps pass depend on those appends.
struct Step {
    const char* name;
    std::function<void(TestList&, std::vector<CListItem*>&)> apply;
    std::vector<int> expected; // item values, header to tail, after the step
};

// Each case starts from a fresh list and applies its steps, walking the list after each one.
// `nodes` collects every node an insertion returns, so later steps can name them.
struct Script {
    const char* name;
    std::vector<Step> steps;
};

// The lambda captures v by value because it runs long after this function has returned. Each
// insertion step appends exactly one node, so a node's index is the order of its insertion, not
// its place in the list.
std::function<void(TestList&, std::vector<CListItem*>&)> Add(int v) {
    return [v](TestList& l, std::vector<CListItem*>& n) { n.push_back(l.Add(v)); };
}
std::function<void(TestList&, std::vector<CListItem*>&)> Front(int v) {
    return [v](TestList& l, std::vector<CListItem*>& n) {
        // The temporary item dies at the end of this statement, so the list has to copy its bytes
        // during the call.
        n.push_back(l.InsertHeaderItem(Item(v, kSize).data()));
    };
}
std::function<void(TestList&, std::vector<CListItem*>&)> Before(int at, int v) {
    return [at, v](TestList& l, std::vector<CListItem*>& n) {
        // `at` counts insertions within the script. In "beside inner nodes", Before(2, 6) names
        // the third node inserted, which holds 3 and by then stands fifth in {1, 4, 2, 5, 3}; the
        // result is {1, 4, 2, 5, 6, 3}.
        n.push_back(l.InsertItemBefore(n[static_cast<std::size_t>(at)], Item(v, kSize).data()));
    };
}
std::function<void(TestList&, std::vector<CListItem*>&)> After(int at, int v) {
    return [at, v](TestList& l, std::vector<CListItem*>& n) {
        n.push_back(l.InsertItemAfter(n[static_cast<std::size_t>(at)], Item(v, kSize).data()));
    };
}
// `left` is the count RemoveItem must return, taken after the removal. The removed node's pointer
// stays in the vector so that later indices don't shift: in the three-node script, 4 is still
// index 3 after index 0 has gone. No later step may name a removed index.
std::function<void(TestList&, std::vector<CListItem*>&)> Remove(int at, std::int32_t left) {
    return [at, left](TestList& l, std::vector<CListItem*>& n) {
        EXPECT_EQ(l.RemoveItem(n[static_cast<std::size_t>(at)]), left);
    };
}
// On an empty list the removal must return 0 and change nothing. The node vector isn't updated, so
// a step that follows must not use the index of the node that went.
std::function<void(TestList&, std::vector<CListItem*>&)> RemoveHead(std::int32_t left) {
    return [left](TestList& l, std::vector<CListItem*>&) { EXPECT_EQ(l.RemoveHeader(), left); };
}
std::function<void(TestList&, std::vector<CListItem*>&)> RemoveTail(std::int32_t left) {
    return [left](TestList& l, std::vector<CListItem*>&) { EXPECT_EQ(l.RemoveTail(), left); };
}
// Only the list is emptied. Nodes added afterwards continue the old numbering instead of starting
// again at 0.
std::function<void(TestList&, std::vector<CListItem*>&)> Clear() {
    return [](TestList& l, std::vector<CListItem*>&) { l.RemoveAll(); };
}

TEST(ListTest, ScriptsKeepTheLinksAndCountConsistent) {
    // Steps within a script build on one another, so inserting or dropping one shifts the node
    // indices and the expected values of those after it.
    const Script scripts[] = {
        {"empty list removals change nothing",
         {{"RemoveHeader", RemoveHead(0), {}},
          {"RemoveTail", RemoveTail(0), {}},
          {"RemoveAll", Clear(), {}}}},
        {"first AddItem",
         {{"add", Add(1), {1}}, {"add", Add(2), {1, 2}}, {"add", Add(3), {1, 2, 3}}}},
        {"first InsertHeaderItem",
         {{"front", Front(1), {1}}, {"front", Front(2), {2, 1}}, {"add", Add(3), {2, 1, 3}}}},
        {"before the header becomes the header",
         {{"add", Add(1), {1}},
          {"before", Before(0, 2), {2, 1}},
          {"before", Before(1, 3), {3, 2, 1}}}},
        {"after the tail becomes the tail",
         {{"add", Add(1), {1}}, {"after", After(0, 2), {1, 2}}, {"after", After(1, 3), {1, 2, 3}}}},
        {"beside inner nodes",
         {{"add", Add(1), {1}},
          {"add", Add(2), {1, 2}},
          {"add", Add(3), {1, 2, 3}},
          {"before inner", Before(1, 4), {1, 4, 2, 3}},
          {"after inner", After(1, 5), {1, 4, 2, 5, 3}},
          {"before tail", Before(2, 6), {1, 4, 2, 5, 6, 3}},
          {"after header", After(0, 7), {1, 7, 4, 2, 5, 6, 3}}}},
        {"removing the only node, each way, then reusing",
         {{"add", Add(1), {1}},
          {"RemoveItem", Remove(0, 0), {}},
          {"add", Add(2), {2}},
          {"RemoveHeader", RemoveHead(0), {}},
          {"front", Front(3), {3}},
          {"RemoveTail", RemoveTail(0), {}},
          {"add", Add(4), {4}},
          {"RemoveAll", Clear(), {}},
          {"front", Front(5), {5}}}},
        {"two nodes: either end removal leaves one",
         {{"add", Add(1), {1}},
          {"add", Add(2), {1, 2}},
          {"RemoveHeader", RemoveHead(1), {2}},
          {"front", Front(3), {3, 2}},
          {"RemoveTail", RemoveTail(1), {3}}}},
        {"three nodes: RemoveItem of header, tail, inner",
         {{"add", Add(1), {1}},
          {"add", Add(2), {1, 2}},
          {"add", Add(3), {1, 2, 3}},
          {"header", Remove(0, 2), {2, 3}},
          {"add", Add(4), {2, 3, 4}},
          {"tail", Remove(3, 2), {2, 3}},
          {"add", Add(5), {2, 3, 5}},
          {"inner", Remove(2, 2), {2, 5}}}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        TestList list(kSize);
        // Declared inside the loop so that indices start from 0 in each script, in step with the
        // fresh list.
        std::vector<CListItem*> nodes;
        // Checks the list before any step, so a bad initial state isn't blamed on the first one.
        EXPECT_TRUE(Walk(list, {}));
        for (const Step& step : script.steps) {
            SCOPED_TRACE(step.name);
            step.apply(list, nodes);
            EXPECT_TRUE(Walk(list, step.expected));
        }
    }
}

TEST(ListTest, FirstNodeIsBothEndsWithNullLinks) {
    // Both calls insert into an empty list here, where the one new node has to become header and
    // tail at once.
    for (bool front : {false, true}) {
        TestList list(kSize);
        const Bytes item = Item(1, kSize);
        CListItem* node = front ? list.InsertHeaderItem(item.data()) : list.AddItem(item.data());
        EXPECT_EQ(list.GetHeader(), node);
        EXPECT_EQ(list.GetTail(), node);
        EXPECT_EQ(node->GetNext(), nullptr);
        EXPECT_EQ(node->GetPrev(), nullptr);
        EXPECT_EQ(list.GetCount(), 1);
    }
}

TEST(ListTest, PayloadsAreCopiesAddressableInPlace) {
    TestList list(kSize);
    Bytes item = Item(1, kSize);
    CListItem* node = list.AddItem(item.data());
    item[0] ^= 0xFF; // the caller's buffer changes; the stored copy does not
    EXPECT_EQ(list.ItemOf(node), Item(1, kSize));

    // Writing through this pointer must change the stored item itself, which the read through
    // ItemOf then confirms.
    auto* payload = static_cast<unsigned char*>(list.GetItemData(node));
    payload[3] = 0x42;
    Bytes expected = Item(1, kSize);
    expected[3] = 0x42;
    EXPECT_EQ(list.ItemOf(node), expected);

    const Bytes other = Item(2, kSize);
    EXPECT_EQ(list.ReplaceItemData(node, other.data()), node);
    // Replacement overwrites the payload where it lies, so a payload pointer taken earlier stays
    // usable and sees the new bytes.
    EXPECT_EQ(list.GetItemData(node), payload);
    EXPECT_EQ(list.ItemOf(node), other);

    // Copying an item onto itself, and out into its own payload, is harmless.
    list.ReplaceItemData(node, payload);
    list.GetItemData(node, payload);
    EXPECT_EQ(list.ItemOf(node), other);
}

TEST(ListTest, ZeroItemSizeStillMakesLinksAndCountsNodes) {
    TestList list(0);
    // With an item size of 0 there is nothing to copy, so a null item is accepted by insertion,
    // copying out and replacement alike.
    CListItem* a = list.AddItem(nullptr);
    CListItem* b = list.InsertHeaderItem(nullptr);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_NE(list.GetItemData(a), nullptr);
    // Even empty payloads need an address of their own for each node.
    EXPECT_NE(list.GetItemData(a), list.GetItemData(b));
    list.GetItemData(a, nullptr);
    EXPECT_EQ(list.ReplaceItemData(b, nullptr), b);
    EXPECT_EQ(list.GetHeader(), b);
    // b went in at the header, so the tail removed here is a, and one node is left.
    EXPECT_EQ(list.RemoveTail(), 1);
}

// Every insertion copies exactly itemSize bytes, for the sizes with a copy of their own and their
// neighbours. The item and the payload are blocks of exactly that size, so a copy that reads or
// writes past either fails under AddressSanitizer, and a short one leaves bytes unequal.
TEST(ListTest, InsertionsCopyExactlyTheItemSize) {
    for (const std::int32_t size : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64}) {
        SCOPED_TRACE(size);
        TestList list(size);
        const Bytes a = Item(1, size);
        const Bytes b = Item(2, size);
        const Bytes c = Item(3, size);
        const Bytes d = Item(4, size);
        // The four calls cover each way to insert, and the list grows as a; b, a; b, c, a; b, c,
        // d, a. The last two therefore land between existing nodes. The items are compared only at
        // the end, so a later insertion that damaged an earlier payload would show too.
        CListItem* added = list.AddItem(a.data());
        CListItem* front = list.InsertHeaderItem(b.data());
        CListItem* after = list.InsertItemAfter(front, c.data());
        CListItem* before = list.InsertItemBefore(added, d.data());
        EXPECT_EQ(list.ItemOf(added), a);
        EXPECT_EQ(list.ItemOf(front), b);
        EXPECT_EQ(list.ItemOf(after), c);
        EXPECT_EQ(list.ItemOf(before), d);
    }
}

TEST(ListTest, CopiesAreDeepAndKeepTheItemSize) {
    TestList source(kSize);
    for (int v : {1, 2, 3}) {
        source.Add(v);
    }
    TestList copy(source);
    EXPECT_TRUE(Walk(copy, {1, 2, 3}));
    // Equal contents alone would also pass if both lists shared nodes, so the node and payload
    // addresses must differ.
    EXPECT_NE(copy.GetHeader(), source.GetHeader());
    EXPECT_NE(copy.GetItemData(copy.GetHeader()), source.GetItemData(source.GetHeader()));

    // The target starts with another item size and a node of its own. Assignment has to drop that
    // node and take over the source's size, or the 16-byte items would not fit.
    TestList target(4);
    target.AddItem(Item(9, 4).data());
    target = source;
    EXPECT_EQ(target.itemSize, kSize);
    EXPECT_TRUE(Walk(target, {1, 2, 3}));
    // Emptying the source must not touch the target, which proves that the target owns its nodes.
    source.RemoveAll();
    EXPECT_TRUE(Walk(target, {1, 2, 3}));

    // Assigns the list to itself through a reference. An assignment that cleared the target before
    // reading the source would lose all three items here.
    const TestList& self = target;
    target = self;
    EXPECT_TRUE(Walk(target, {1, 2, 3}));

    const TestList empty(kSize);
    TestList copyOfEmpty(empty);
    EXPECT_TRUE(Walk(copyOfEmpty, {}));
}

// Removing the node a walk stands on, having read its neighbour first, leaves the walk and the
// list intact, in either direction and from every position; so does removing every node in turn.
TEST(ListTest, RemovalWhileWalking) {
    constexpr int kNodes = 5;
    const int kEvery = kNodes; // a position past the last: remove each node the walk reaches
    for (const bool forwards : {true, false}) {
        for (int position = 0; position <= kEvery; ++position) {
            SCOPED_TRACE(std::string(forwards ? "forwards" : "backwards") + ", removing at " +
                         (position == kEvery ? "every node" : std::to_string(position)));
            TestList list(kSize);
            Fill(list, kNodes);
            std::vector<int> visited;
            std::vector<int> left;
            int step = 0;
            for (CListItem* node = forwards ? list.GetHeader() : list.GetTail(); node != nullptr;
                 ++step) {
                // Must be read before the removal below, since a removed node can no longer be
                // asked for its neighbours.
                CListItem* following = forwards ? node->GetNext() : node->GetPrev();
                // Values run from 0 at the header to 4 at the tail, so a backward walk meets 4 at
                // step 0 and 0 at step 4.
                const int value = forwards ? step : kNodes - 1 - step;
                visited.push_back(value);
                EXPECT_EQ(list.ItemOf(node), Item(value, kSize));
                // `position` counts steps of the walk, not places from the header: going
                // backwards, position 1 removes the node that holds 3.
                if (position == kEvery || position == step) {
                    list.RemoveItem(node);
                } else {
                    left.push_back(value);
                }
                node = following;
            }
            // Removals must neither cut the walk short nor make it visit a node twice.
            EXPECT_EQ(visited.size(), static_cast<std::size_t>(kNodes));
            if (!forwards) {
                // Survivors were gathered in walk order, while Walk expects header to tail.
                // Backwards with position 1 gives 4, 2, 1, 0, which becomes 0, 1, 2, 4.
                std::reverse(left.begin(), left.end());
            }
            EXPECT_TRUE(Walk(list, left));
        }
    }
}

// A seeded random sequence of every list operation over three lists, two of one item size and
// one of another, each compared with a plain model and walked after every step.
TEST(ListTest, SeededRandomSequenceOverThreeLists) {
    SeededRandom random;
    SCOPED_TRACE(random.Trace());
    constexpr int kSteps = 4000;
    constexpr int kLists = 3;
    const std::int32_t sizes[kLists] = {kSize, kSize, 5};
    std::vector<TestList> lists;
    // Reserving first keeps the vector from reallocating, and so from relocating lists, as the
    // three are added.
    lists.reserve(kLists);
    for (const std::int32_t size : sizes) {
        lists.emplace_back(size);
    }
    // The model has two parallel vectors for each list, the item bytes and the node pointers, both
    // header to tail. Every branch below must change them together with the list.
    std::vector<Bytes> items[kLists];
    std::vector<CListItem*> nodes[kLists];
    // Stops at the first failing step, because once list and model differ, later mismatches say
    // nothing new and the stored node pointers may be stale.
    for (int step = 0; step < kSteps && !HasFailure(); ++step) {
        const int l = random.Below(kLists);
        TestList& list = lists[static_cast<std::size_t>(l)];
        std::vector<Bytes>& model = items[l];
        std::vector<CListItem*>& order = nodes[l];
        const auto n = static_cast<std::int32_t>(order.size());
        // The size is read afresh at each step, since an assignment can turn the list of size 5
        // into one of size 16, or the reverse.
        const Bytes item = Item(random.Below(1000), list.itemSize);
        const auto at = [&](std::int32_t i) { return static_cast<std::ptrdiff_t>(i); };
        // Operations 0 to 4 insert; 8 and above remove, as does 7 in 19 of 20 cases. Up to 40
        // nodes, insertions have 5 chances in 9 against nearly 2 for removals; beyond that it is 5
        // in 12 against nearly 5. On an empty list, operations that need a node do nothing.
        const int op = random.Below(n > 40 ? 12 : 9); // long lists shrink more often
        SCOPED_TRACE("step " + std::to_string(step) + ", list " + std::to_string(l) + ", op " +
                     std::to_string(op));
        if (op <= 1) {
            order.push_back(list.AddItem(item.data()));
            model.push_back(item);
        } else if (op == 2) {
            order.insert(order.begin(), list.InsertHeaderItem(item.data()));
            model.insert(model.begin(), item);
        } else if (op <= 4 && n > 0) {
            const std::int32_t i = random.Below(n);
            // Inserting before index i puts the new node at i and moves the old one up; inserting
            // after it gives i + 1. With i = 2 the new node's index is 2 or 3.
            const std::int32_t to = op == 3 ? i : i + 1;
            CListItem* made =
                op == 3 ? list.InsertItemBefore(order[static_cast<std::size_t>(i)], item.data())
                        : list.InsertItemAfter(order[static_cast<std::size_t>(i)], item.data());
            order.insert(order.begin() + at(to), made);
            model.insert(model.begin() + at(to), item);
        } else if (op == 5 && n > 0) {
            const std::int32_t i = random.Below(n);
            EXPECT_EQ(list.ReplaceItemData(order[static_cast<std::size_t>(i)], item.data()),
                      order[static_cast<std::size_t>(i)]);
            // Only the bytes change. The node stays the same, so `order` is left alone.
            model[static_cast<std::size_t>(i)] = item;
        } else if (op == 6) {
            if (random.Below(8) == 0) {
                // May pick the list itself, which makes this a self-assignment.
                const int from = random.Below(kLists);
                list = lists[static_cast<std::size_t>(from)];
                model = items[from];
                // The copied nodes are new, so the old pointers are useless and have to be read
                // again from the list.
                order = NodesOf(list);
            }
        } else if (op == 7 && random.Below(20) == 0) {
            list.RemoveAll();
            model.clear();
            order.clear();
        } else if (n > 0) {
            const int kind = random.Below(3);
            // Header and tail removals are mapped to their index so that one pair of erases serves
            // all three kinds. With n = 1, each kind gives index 0.
            const std::int32_t i = kind == 0 ? 0 : kind == 1 ? n - 1 : random.Below(n);
            const std::int32_t left = kind == 0 ? list.RemoveHeader()
                                      : kind == 1
                                          ? list.RemoveTail()
                                          : list.RemoveItem(order[static_cast<std::size_t>(i)]);
            // n was taken before the removal, so the returned count must be one less.
            EXPECT_EQ(left, n - 1);
            order.erase(order.begin() + at(i));
            model.erase(model.begin() + at(i));
        }
        // Checks all three lists, not just the one changed, so that nodes wrongly shared after an
        // assignment would show up in the other list.
        for (int k = 0; k < kLists; ++k) {
            EXPECT_TRUE(ListHolds(lists[static_cast<std::size_t>(k)], items[k], &nodes[k]))
                << "list " << k;
        }
    }
}

} // namespace
