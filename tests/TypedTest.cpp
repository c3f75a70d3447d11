// SPDX-License-Identifier: MIT
// The typed wrappers: their forwarding, their direct block access and iteration, and their copies.
// The containers' own behaviour is covered by ArrayTest and ListTest.
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ostream>
#include <type_traits>
#include <vector>

namespace {

// Six bytes aligned to two, so slot offsets are no power of two. Its unary & is unusable, as a
// client's type may make it: the wrappers must take addresses with std::addressof.
struct Sample {
    std::int16_t key;
    std::int16_t twice;
    std::int16_t negated;

    void operator&() const = delete;

    friend bool operator==(const Sample& a, const Sample& b) {
        return a.key == b.key && a.twice == b.twice && a.negated == b.negated;
    }
    friend std::ostream& operator<<(std::ostream& out, const Sample& s) {
        return out << '{' << s.key << ',' << s.twice << ',' << s.negated << '}';
    }
};

Sample S(int key) {
    const auto k = static_cast<std::int16_t>(key);
    return Sample{k, static_cast<std::int16_t>(2 * k), static_cast<std::int16_t>(-k)};
}

const Sample kZero{0, 0, 0};

template <class Container>
std::vector<typename Container::value_type> Forwards(const Container& c) {
    std::vector<typename Container::value_type> items;
    for (const auto& item : c) {
        items.push_back(item);
    }
    return items;
}

template <class Container>
std::vector<typename Container::value_type> Backwards(const Container& c) {
    using Reverse = std::reverse_iterator<typename Container::const_iterator>;
    return std::vector<typename Container::value_type>(Reverse(c.end()), Reverse(c.begin()));
}

using Samples = std::vector<Sample>;
using Ints = std::vector<std::int32_t>;

TEST(TypedArrayTest, TypedCallsForwardWithTheBaseResultsAndRefusals) {
    CTypedArray<Sample> array;
    EXPECT_EQ(array.GetItemSize(), static_cast<std::int32_t>(sizeof(Sample)));
    EXPECT_EQ(array.AddItem(S(1)), 0);
    EXPECT_EQ(array.AddItem(S(3)), 1);
    EXPECT_EQ(array.InsertItemAt(1, S(2)), 1);
    EXPECT_EQ(array.SetAt(4, S(5)), 4);
    EXPECT_EQ(array.ReplaceItemAt(0, S(0)), 0);
    EXPECT_EQ(Forwards(array), (Samples{S(0), S(2), S(3), kZero, S(5)}));

    EXPECT_EQ(array.InsertItemAt(-1, S(9)), -1);
    EXPECT_EQ(array.SetAt(-1, S(9)), -1);
    EXPECT_EQ(array.ReplaceItemAt(-1, S(9)), -1);
    EXPECT_EQ(array.GetCount(), 5);

    Sample out = S(9);
    EXPECT_EQ(array.GetItemAt(2, out), 2);
    EXPECT_EQ(out, S(3));
    for (std::int32_t invalid : {-1, 5}) {
        out = S(9);
        EXPECT_EQ(array.GetItemAt(invalid, out), -1);
        EXPECT_EQ(out, kZero);
        EXPECT_EQ(array.GetItemDataAddress(invalid), nullptr);
    }

    const CTypedArray<Sample>& view = array;
    EXPECT_EQ(array.GetItemDataAddress(4), std::addressof(array[4]));
    EXPECT_EQ(view.GetItemDataAddress(4), std::addressof(view[4]));
    array.GetItemDataAddress(3)->key = 7;
    array[1].key = 8;
    EXPECT_EQ(view[3].key, 7);
    EXPECT_EQ(view.GetItemDataAddress(1)->key, 8);
}

TEST(TypedArrayTest, StoresItsOwnItemsAcrossGrowthAndShifts) {
    CTypedArray<Sample> array;
    for (int i = 0; i < 11; ++i) {
        array.AddItem(S(i));
    }
    // The block is full: this append replaces it while its argument lives in it.
    const Sample* block = array.begin();
    EXPECT_EQ(array.AddItem(array[0]), 11);
    EXPECT_NE(array.begin(), block);
    EXPECT_EQ(array[11], S(0));
    // No growth now: the argument moves up one slot with the items after index 0.
    EXPECT_EQ(array.InsertItemAt(0, array[5]), 0);
    EXPECT_EQ(array[0], S(5));
    EXPECT_EQ(array[6], S(5));
    EXPECT_EQ(array.GetCount(), 13);
}

TEST(TypedArrayTest, IteratesAsRawPointersWithTheStandardAlgorithms) {
    CTypedArray<std::int32_t> array;
    const CTypedArray<std::int32_t>& view = array;
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(array.begin(), array.end());
    EXPECT_EQ(view.begin(), view.end());

    for (std::int32_t v : {5, -2, 9, 0, 7}) {
        array.AddItem(v);
    }
    EXPECT_EQ(static_cast<void*>(array.begin()), array.GetData());
    EXPECT_EQ(view.end() - view.begin(), 5);
    std::sort(array.begin(), array.end());
    EXPECT_EQ(Forwards(view), (Ints{-2, 0, 5, 7, 9}));
    EXPECT_EQ(Backwards(view), (Ints{9, 7, 5, 0, -2}));
    EXPECT_EQ(std::find(view.begin(), view.end(), 7) - view.begin(), 3);
    EXPECT_EQ(std::find(view.begin(), view.end(), 8), view.end());

    for (std::int32_t& v : array) {
        v *= 10;
    }
    std::int32_t out = 0;
    EXPECT_EQ(array.GetItemAt(4, out), 4);
    EXPECT_EQ(out, 90);

    array.RemoveAt(0);
    EXPECT_EQ(Forwards(view), (Ints{0, 50, 70, 90}));
    array.RemoveAll();
    EXPECT_EQ(array.begin(), array.end());
}

TEST(TypedArrayTest, CopiesOwnTheirBlockAndKeepTheItemSize) {
    CTypedArray<Sample> original;
    for (int i = 0; i < 3; ++i) {
        original.AddItem(S(i));
    }
    CTypedArray<Sample> copy(original);
    EXPECT_NE(copy.begin(), original.begin());
    EXPECT_EQ(Forwards(copy), Forwards(original));
    copy[0] = S(9);
    EXPECT_EQ(original[0], S(0));
    const CBaseArray& base = copy;
    EXPECT_EQ(base.GetItemSize(), static_cast<std::int32_t>(sizeof(Sample)));

    // Assignment into a larger capacity keeps the block and zeroes the slots it frees.
    CTypedArray<Sample> target;
    for (int i = 0; i < 12; ++i) {
        target.AddItem(S(20 + i));
    }
    const Sample* block = target.begin();
    target = original;
    EXPECT_EQ(target.begin(), block);
    EXPECT_EQ(Forwards(target), Forwards(original));
    EXPECT_EQ(target.SetSize(4), 4);
    EXPECT_EQ(target[3], kZero);

    const CTypedArray<Sample>& same = target;
    target = same;
    EXPECT_EQ(target.begin(), block);
    EXPECT_EQ(Forwards(target), (Samples{S(0), S(1), S(2), kZero}));

    const CTypedArray<Sample> empty;
    const CTypedArray<Sample> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetData(), nullptr);
    EXPECT_EQ(emptyCopy.begin(), emptyCopy.end());
    target = empty;
    EXPECT_EQ(target.begin(), target.end());
}

TEST(TypedListTest, TypedCallsForwardAndPayloadsRoundTrip) {
    CTypedList<Sample> list;
    CListItem* two = list.AddItem(S(2));
    CListItem* zero = list.InsertHeaderItem(S(0));
    CListItem* four = list.AddItem(S(4));
    list.InsertItemBefore(four, S(3));
    list.InsertItemAfter(zero, S(1));
    EXPECT_EQ(list.ReplaceItemData(four, S(5)), four);
    EXPECT_EQ(Forwards(list), (Samples{S(0), S(1), S(2), S(3), S(5)}));
    EXPECT_EQ(Backwards(list), (Samples{S(5), S(3), S(2), S(1), S(0)}));

    EXPECT_EQ(*list.GetItemData(four), S(5));
    Sample out = S(9);
    list.GetItemData(two, out);
    EXPECT_EQ(out, S(2));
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
    EXPECT_EQ(Backwards(view), Ints{});

    for (std::int32_t v = 1; v <= 5; ++v) {
        list.AddItem(v);
    }
    EXPECT_EQ(Forwards(view), (Ints{1, 2, 3, 4, 5}));
    EXPECT_EQ(Backwards(view), (Ints{5, 4, 3, 2, 1}));
    EXPECT_EQ(std::prev(list.end()).GetNode(), list.GetTail());
    EXPECT_EQ(list.begin().GetNode(), list.GetHeader());
    EXPECT_EQ(std::distance(view.begin(), view.end()), 5);

    for (std::int32_t& v : list) {
        v *= 10;
    }
    List::iterator at = list.begin();
    EXPECT_EQ(*at++, 10);
    EXPECT_EQ(*at, 20);
    EXPECT_EQ(*at--, 20);
    EXPECT_EQ(at, list.begin());

    // Found through the iterator, removed through its node.
    List::iterator found = std::find(list.begin(), list.end(), 30);
    ASSERT_NE(found, list.end());
    EXPECT_EQ(list.RemoveItem(found.GetNode()), 4);
    EXPECT_EQ(std::find(view.begin(), view.end(), 30), view.end());
    EXPECT_EQ(std::count_if(view.begin(), view.end(), [](std::int32_t v) { return v > 15; }), 3);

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
    target.AddItem(S(7));
    target = copy;
    EXPECT_EQ(Forwards(target), (Samples{S(9), S(1), S(2)}));
    EXPECT_EQ(Backwards(target), (Samples{S(2), S(1), S(9)}));
    target.AddItem(S(3));
    EXPECT_EQ(copy.GetCount(), 3);
}

} // namespace
