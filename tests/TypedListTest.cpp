// SPDX-License-Identifier: MIT
// CTypedList<T>: its forwarding to the base, its iterators and nodes, its const access and its
// copies. The base's own behaviour is ListTest's; what the list shares with the typed array is
// TypedContainersTest's.
#include "support/TypedItems.h"

#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace testsupport;

// The calls run out of order on purpose: 2, then 0 in front, 4 at the end, 3 before 4 and 1 after
// 0 give 0, 1, 2, 3, 4, and the last payload then becomes 5.
TEST(TypedListTest, TypedCallsForwardAndPayloadsRoundTrip) {
    CTypedList<Sample> list;
    CListItem* two = list.AddItem(S(2));
    CListItem* zero = list.InsertHeaderItem(S(0));
    CListItem* four = list.AddItem(S(4));
    list.InsertItemBefore(four, S(3));
    list.InsertItemAfter(zero, S(1));
    // Replacing the payload returns the node it was given, so a node pointer held by the caller
    // still names the same place in the list.
    EXPECT_EQ(list.ReplaceItemData(four, S(5)), four);
    EXPECT_EQ(Forwards(list), (Samples{S(0), S(1), S(2), S(3), S(5)}));
    // The backward walk follows the links that the forward walk does not touch, so a wrong
    // previous link shows here.
    EXPECT_EQ(Backwards(list), (Samples{S(5), S(3), S(2), S(1), S(0)}));

    EXPECT_EQ(*list.GetItemData(four), S(5));
    Sample out = S(9);
    list.GetItemData(two, out);
    EXPECT_EQ(out, S(2));
    // A write through the typed pointer must reach the stored payload. Node two has 0 and 1 before
    // it, hence the step of 2 from begin().
    list.GetItemData(two)->key = 7;
    EXPECT_EQ(std::next(list.begin(), 2)->key, 7);
}

TEST(TypedListTest, IteratorWalksBothWaysWithTheStandardAlgorithms) {
    using List = CTypedList<std::int32_t>;
    static_assert(std::is_same<std::iterator_traits<List::iterator>::iterator_category,
                               std::bidirectional_iterator_tag>::value,
                  "bidirectional");
    static_assert(
        std::is_same<decltype(*std::declval<List::const_iterator>()), const std::int32_t&>::value,
        "const items through a const_iterator");
    List list;
    const List& view = list;
    EXPECT_EQ(list.begin(), list.end());
    EXPECT_EQ(view.begin(), view.end());
    // With no nodes, the reverse walk must stop at once instead of stepping back from end().
    EXPECT_EQ(Backwards(view), Ints{});

    for (std::int32_t v = 1; v <= 5; ++v) {
        list.AddItem(v);
    }
    EXPECT_EQ(Forwards(view), (Ints{1, 2, 3, 4, 5}));
    EXPECT_EQ(Backwards(view), (Ints{5, 4, 3, 2, 1}));
    // Stepping back from end() has to land on the tail, although end() is not itself an item.
    EXPECT_EQ(std::prev(list.end()).GetNode(), list.GetTail());
    EXPECT_EQ(list.begin().GetNode(), list.GetHeader());
    EXPECT_EQ(std::distance(view.begin(), view.end()), 5);

    for (std::int32_t& v : list) {
        v *= 10;
    }
    List::iterator at = list.begin();
    // The postfix forms return the old position: 10 is read before the step to 20, then 20 is read
    // before the step back to begin().
    EXPECT_EQ(*at++, 10);
    EXPECT_EQ(*at, 20);
    EXPECT_EQ(*at--, 20);
    EXPECT_EQ(at, list.begin());

    // Found through the iterator, removed through its node.
    List::iterator found = std::find(list.begin(), list.end(), 30);
    // An assertion that stops the test, because the node of this iterator is handed to RemoveItem
    // next and end() has no item to remove.
    ASSERT_NE(found, list.end());
    // Five items less one: the result equals the number of items left.
    EXPECT_EQ(list.RemoveItem(found.GetNode()), 4);
    EXPECT_EQ(std::find(view.begin(), view.end(), 30), view.end());
    EXPECT_EQ(std::count_if(view.begin(), view.end(), [](std::int32_t v) { return v > 15; }), 3);

    // An iterator converts to a const_iterator, and the two kinds compare with each other in the
    // checks that follow.
    const List::const_iterator first = list.begin();
    EXPECT_TRUE(first == view.begin());
    EXPECT_TRUE(list.end() == view.end());
    EXPECT_TRUE(list.begin() != view.end());
    EXPECT_EQ(Forwards(view), (Ints{10, 20, 40, 50}));
    EXPECT_EQ(Backwards(view), (Ints{50, 40, 20, 10}));
}

TEST(TypedListTest, CopiesHoldTheirOwnPayloads) {
    CTypedList<Sample> original;
    for (int i = 0; i < 3; ++i) {
        original.AddItem(S(i));
    }
    CTypedList<Sample> copy(original);
    EXPECT_NE(copy.GetHeader(), original.GetHeader());
    EXPECT_EQ(Forwards(copy), Forwards(original));
    *copy.begin() = S(9);
    EXPECT_EQ(*original.begin(), S(0));

    CTypedList<Sample> target;
    // The target starts with an item of its own, so an assignment that appended instead of
    // replacing would leave a stray 7.
    target.AddItem(S(7));
    target = copy;
    EXPECT_EQ(Forwards(target), (Samples{S(9), S(1), S(2)}));
    EXPECT_EQ(Backwards(target), (Samples{S(2), S(1), S(9)}));
    // Growing the target must not reach the list it was assigned from, whose count stays 3.
    target.AddItem(S(3));
    EXPECT_EQ(copy.GetCount(), 3);
}

TEST(TypedListTest, ConstListOffersItsCountNodesAndItems) {
    CTypedList<Sample> list{S(1), S(2), S(3)};
    const CTypedList<Sample>& view = list;
    EXPECT_EQ(view.GetCount(), 3);
    std::vector<Sample> walked;
    for (CListItem* node = view.GetHeader(); node != nullptr; node = node->GetNext()) {
        const Sample* item = view.GetItemData(node);
        walked.push_back(*item);
    }
    EXPECT_EQ(walked, (Samples{S(1), S(2), S(3)}));
    Sample out = S(9);
    view.GetItemData(view.GetTail(), out);
    EXPECT_EQ(out, S(3));
    EXPECT_EQ(view.front(), S(1));
    EXPECT_EQ(view.back(), S(3));
    // The call sits inside decltype and is never run, so the null node matters for the type alone.
    static_assert(std::is_same<decltype(view.GetItemData(nullptr)), const Sample*>::value,
                  "a const list hands out const items");
    EXPECT_EQ(*view.GetIterator(view.GetTail()), S(3));
}

TEST(TypedListTest, IteratorsAndNodesConvertBothWays) {
    CTypedList<std::int32_t> list{1, 2, 3, 4, 5, 6};
    CListItem* third = list.GetHeader()->GetNext()->GetNext();
    EXPECT_EQ(list.GetIterator(third).GetNode(), third);
    EXPECT_EQ(*list.GetIterator(third), 3);
    // A null node stands for end(), and stepping back from that iterator must still find the tail,
    // 6.
    EXPECT_TRUE(list.GetIterator(nullptr) == list.end());
    EXPECT_EQ(*--list.GetIterator(nullptr), 6);

    // The node an insertion returns becomes an iterator; removing while walking needs no node.
    CListItem* added = list.InsertItemAfter(third, 30);
    EXPECT_EQ(*std::next(list.GetIterator(added)), 4);
    // The list is 1, 2, 3, 30, 4, 5, 6 here. erase returns the item after the removed one, so the
    // loop goes on without touching a removed node, and erasing the final 6 gives end().
    for (auto it = list.begin(); it != list.end();) {
        it = *it % 2 == 0 ? list.erase(it) : std::next(it);
    }
    EXPECT_EQ(Forwards(list), (Ints{1, 3, 5}));
    EXPECT_EQ(Backwards(list), (Ints{5, 3, 1}));

    // The new payload is a reference to an item of the same list, the tail's 5, which must be
    // copied to the head while the tail keeps its own.
    list.ReplaceItemData(list.GetHeader(), list.back());
    EXPECT_EQ(Forwards(list), (Ints{5, 3, 5}));
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.begin() == list.end());
}

// pop_front and pop_back on an empty list are refused and change nothing (the checked mode stops
// them instead: a death test); on a list they unlink their end.
TEST(TypedListTest, PopFrontAndPopBackUnlinkTheirEnds) {
    CTypedList<std::int32_t> list;
    if (!MINTOW_ASSERTIONS) {
        list.pop_back();
        list.pop_front();
    }
    EXPECT_TRUE(list.empty());
    list.push_back(1);
    list.push_front(0);
    list.pop_back();
    // From 0, 1 the last item is gone, so one node must serve as both header and tail.
    EXPECT_EQ(list.GetHeader(), list.GetTail());
    EXPECT_EQ(list.front(), 0);
    list.pop_front();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.GetHeader(), nullptr);
}

} // namespace
