// SPDX-License-Identifier: MIT
#include "support/TestContainers.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Most behaviours are checked for several item sizes: a typical one, a single byte and an odd
// one, so that slot arithmetic cannot hide behind a power of two.
class ArrayTest : public ::testing::TestWithParam<std::int32_t> {
protected:
    std::int32_t s = GetParam();
    TestArray array{s};

    Bytes X() const { return Item(99, s); }

    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            array.Add(i);
        }
    }

    // Count, items and zeroed free slots all at once.
    void ExpectItems(std::initializer_list<int> values) {
        EXPECT_EQ(array.GetCount(), static_cast<std::int32_t>(values.size()));
        EXPECT_EQ(array.Items(), Items(values, s));
        EXPECT_TRUE(array.FreeSlotsZero());
    }
};

INSTANTIATE_TEST_SUITE_P(ItemSizes, ArrayTest, ::testing::Values(16, 1, 7));

TEST_P(ArrayTest, NewArrayIsEmptyAndRefusesEveryIndex) {
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetSize(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
    Bytes buffer = X();
    EXPECT_EQ(array.GetItemAt(0, buffer.data()), -1);
    EXPECT_EQ(buffer, Zeros(s));
    EXPECT_EQ(array.GetItemDataAddress(0), nullptr);
    EXPECT_EQ(array.RemoveAt(0), 0);
    array.RemoveAll();
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(array.capacity, 0);
}

TEST_P(ArrayTest, AppendsGrowLinearlyAtTheFirstTwelfthAndTwentyThirdItem) {
    std::vector<int> replacedAt;
    for (int i = 0; i < 34; ++i) {
        void* before = array.GetData();
        EXPECT_EQ(array.Add(i), i);
        if (array.GetData() != before) {
            replacedAt.push_back(i + 1);
        }
        EXPECT_EQ(array.capacity, ((i / 11) + 1) * 11);
    }
    EXPECT_EQ(replacedAt, (std::vector<int>{1, 12, 23, 34}));
    for (int i = 0; i < 34; ++i) {
        EXPECT_EQ(array.SlotBytes(i), Item(i, s));
    }
    EXPECT_TRUE(array.FreeSlotsZero());
}

TEST_P(ArrayTest, SetSizeRefusesNegativeAndIgnoresTheCurrentCount) {
    Fill(3);
    void* block = array.GetData();
    EXPECT_EQ(array.SetSize(-1), 3);
    EXPECT_EQ(array.SetSize(3), 3);
    EXPECT_EQ(array.GetData(), block);
    ExpectItems({0, 1, 2});
}

TEST_P(ArrayTest, ShrinkingZeroesAndRegrowingReadsZero) {
    Fill(4);
    void* block = array.GetData();
    EXPECT_EQ(array.SetSize(2), 2);
    ExpectItems({0, 1});
    EXPECT_EQ(array.SetSize(4), 4);
    ExpectItems({0, 1, -1, -1});
    EXPECT_EQ(array.SetSize(0), 0);
    ExpectItems({});
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.capacity, 11);
}

TEST_P(ArrayTest, SetSizeUpToTheCapacityKeepsTheBlockAndOneMoreReplacesIt) {
    Fill(3);
    void* block = array.GetData();
    EXPECT_EQ(array.SetSize(11), 11);
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.SetSize(12), 12);
    EXPECT_NE(array.GetData(), block);
    EXPECT_EQ(array.capacity, 22);
    ExpectItems({0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1});
}

TEST_P(ArrayTest, SetAtOverwritesOrExtendsWithZeroItems) {
    EXPECT_EQ(array.SetAt(5, X().data()), 5);
    EXPECT_EQ(array.capacity, 16);
    ExpectItems({-1, -1, -1, -1, -1, 99});
    EXPECT_EQ(array.ReplaceItemAt(1, Item(7, s).data()), 1);
    ExpectItems({-1, 7, -1, -1, -1, 99});
    EXPECT_EQ(array.SetAt(6, Item(8, s).data()), 6);
    ExpectItems({-1, 7, -1, -1, -1, 99, 8});
    EXPECT_EQ(array.capacity, 16);
}

TEST_P(ArrayTest, NegativeIndicesAreRefusedWithoutChange) {
    Fill(2);
    EXPECT_EQ(array.SetAt(-1, X().data()), -1);
    EXPECT_EQ(array.ReplaceItemAt(INT_MIN, X().data()), -1);
    EXPECT_EQ(array.InsertItemAt(-1, X().data()), -1);
    EXPECT_EQ(array.RemoveAt(-1), 2);
    EXPECT_EQ(array.RemoveAt(2), 2);
    EXPECT_EQ(array.GetItemDataAddress(-1), nullptr);
    EXPECT_EQ(array.GetItemDataAddress(2), nullptr);
    ExpectItems({0, 1});
}

struct InsertCase {
    const char* name;
    int initial; // items 0 .. initial - 1 before the insertion
    int index;   // where 99 goes
    std::vector<int> expected;
    int capacity;
};

TEST_P(ArrayTest, InsertItemAt) {
    const InsertCase cases[] = {
        {"into empty at 0", 0, 0, {99}, 11},
        {"at the front", 3, 0, {99, 0, 1, 2}, 11},
        {"in the middle", 3, 1, {0, 99, 1, 2}, 11},
        {"at the count appends", 3, 3, {0, 1, 2, 99}, 11},
        {"past the end extends", 2, 4, {0, 1, -1, -1, 99}, 11},
        {"into empty at 3: one allocation", 0, 3, {-1, -1, -1, 99}, 11},
        {"at the front of a full block", 11, 0, {99, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 22},
        {"beyond the slack: grows twice",
         0,
         12,
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 99},
         23},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        array.RemoveAll();
        Fill(c.initial);
        EXPECT_EQ(array.InsertItemAt(c.index, X().data()), c.index);
        EXPECT_EQ(array.capacity, c.capacity);
        EXPECT_EQ(array.Items(), Items(c.expected, s));
        EXPECT_TRUE(array.FreeSlotsZero());
    }
}

TEST_P(ArrayTest, RemoveAtMovesTheRestDownAndZeroesTheFreedSlot) {
    Fill(1);
    void* block = array.GetData();
    EXPECT_EQ(array.RemoveAt(0), 0);
    ExpectItems({});
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.capacity, 11);

    Fill(4); // 0 1 2 3
    EXPECT_EQ(array.RemoveAt(3), 3);
    ExpectItems({0, 1, 2});
    EXPECT_EQ(array.RemoveAt(0), 2);
    ExpectItems({1, 2});
    array.Add(5);
    EXPECT_EQ(array.RemoveAt(1), 2);
    ExpectItems({1, 5});
}

TEST_P(ArrayTest, GetItemAtCopiesValidItemsAndZeroesOnRefusal) {
    Fill(2);
    Bytes buffer = X();
    EXPECT_EQ(array.GetItemAt(1, buffer.data()), 1);
    EXPECT_EQ(buffer, Item(1, s));
    for (std::int32_t bad : {-1, 2, INT_MAX, INT_MIN}) {
        buffer = X();
        EXPECT_EQ(array.GetItemAt(bad, buffer.data()), -1);
        EXPECT_EQ(buffer, Zeros(s));
    }
    EXPECT_EQ(array.GetItemDataAddress(1),
              static_cast<unsigned char*>(array.GetData()) + static_cast<std::size_t>(s));
}

TEST_P(ArrayTest, CloneFromKeepsABlockThatIsLargeEnough) {
    TestArray source(s);
    source.Add(7);
    source.Add(8);
    Fill(5);
    void* block = array.GetData();
    EXPECT_EQ(array.CloneFrom(&source), 1);
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.capacity, 11);
    ExpectItems({7, 8});
}

TEST_P(ArrayTest, CloneFromReplacesASmallBlockWithCountPlusSlack) {
    TestArray source(s);
    for (int i = 0; i < 15; ++i) {
        source.Add(i + 40);
    }
    Fill(2);
    EXPECT_EQ(array.CloneFrom(&source), 1);
    EXPECT_EQ(array.capacity, 25);
    EXPECT_EQ(array.Items(), source.Items());
    EXPECT_TRUE(array.FreeSlotsZero());
}

TEST_P(ArrayTest, CloneFromAnEmptySource) {
    TestArray empty(s);
    EXPECT_EQ(array.CloneFrom(&empty), 1);
    EXPECT_EQ(array.GetData(), nullptr); // stays without a block
    EXPECT_EQ(array.capacity, 0);

    Fill(3);
    void* block = array.GetData();
    EXPECT_EQ(array.CloneFrom(&empty), 1);
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.capacity, 11);
    ExpectItems({});
}

TEST_P(ArrayTest, CloneFromItselfChangesNothing) {
    Fill(3);
    void* block = array.GetData();
    EXPECT_EQ(array.CloneFrom(&array), 1);
    EXPECT_EQ(array.GetData(), block);
    ExpectItems({0, 1, 2});
}

TEST_P(ArrayTest, SetDataCopiesExactlyAndLeavesNoFreeSlot) {
    const std::vector<Bytes> items = Items({4, 5, 6}, s);
    Bytes block;
    for (const Bytes& item : items) {
        block.insert(block.end(), item.begin(), item.end());
    }
    Fill(1);
    array.SetData(block.data(), s, 3);
    EXPECT_EQ(array.capacity, 3);
    ExpectItems({4, 5, 6});
    EXPECT_NE(array.GetData(), static_cast<void*>(block.data()));
    EXPECT_EQ(array.Add(9), 3);
    EXPECT_EQ(array.capacity, 14);
    ExpectItems({4, 5, 6, 9});
}

TEST_P(ArrayTest, SetDataWithNoItemsHoldsAZeroByteBlock) {
    Fill(2);
    array.SetData(nullptr, s, 0);
    EXPECT_NE(array.GetData(), nullptr);
    EXPECT_EQ(array.capacity, 0);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.Add(1), 0);
    EXPECT_EQ(array.capacity, 11);
}

TEST_P(ArrayTest, SetDataRefusesNegativeArguments) {
    Fill(2);
    void* block = array.GetData();
    const Bytes source = X();
    array.SetData(source.data(), -1, 1);
    array.SetData(source.data(), s, -1);
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.capacity, 11);
    ExpectItems({0, 1});
}

TEST_P(ArrayTest, RemoveAllThenAddStartsAFreshBlock) {
    Fill(15);
    array.RemoveAll();
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.capacity, 0);
    EXPECT_EQ(array.Add(3), 0);
    EXPECT_EQ(array.capacity, 11);
    ExpectItems({3});
}

TEST_P(ArrayTest, CopyConstructionOwnsACopyWithTheSameCapacity) {
    Fill(3);
    TestArray copy(array);
    EXPECT_NE(copy.GetData(), array.GetData());
    EXPECT_EQ(copy.capacity, 11);
    EXPECT_EQ(copy.Items(), array.Items());
    EXPECT_TRUE(copy.FreeSlotsZero());
    copy.SetAt(0, X().data());
    ExpectItems({0, 1, 2});

    const TestArray none(s);
    const TestArray copyOfNone(none);
    EXPECT_EQ(copyOfNone.GetData(), nullptr);
    EXPECT_EQ(copyOfNone.capacity, 0);
}

TEST_P(ArrayTest, CopyAssignmentGivesWhatCloneFromGives) {
    TestArray source(s);
    source.Add(7);
    Fill(4);
    void* block = array.GetData();
    array = source;
    EXPECT_EQ(array.GetData(), block);
    ExpectItems({7});

    for (int i = 0; i < 20; ++i) {
        source.Add(i);
    }
    array = source;
    EXPECT_EQ(array.capacity, 31);
    EXPECT_EQ(array.Items(), source.Items());

    block = array.GetData();
    const auto& self = array;
    array = self;
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.Items(), source.Items());
}

// Each operation asks for the item size once: a derived GetItemSize may not be cheap.
TEST_P(ArrayTest, EachOperationAsksTheItemSizeOnce) {
    Fill(12);
    Bytes buffer = X();
    const auto fillBlock = [&] { array.SetSize(array.capacity); };
    const struct {
        const char* name;
        std::function<void()> setup;
        std::function<void()> op;
    } ops[] = {
        {"AddItem", [] {}, [&] { array.AddItem(buffer.data()); }},
        {"AddItem growing", fillBlock, [&] { array.AddItem(buffer.data()); }},
        {"InsertItemAt", [] {}, [&] { array.InsertItemAt(0, buffer.data()); }},
        {"InsertItemAt beyond", [] {},
         [&] { array.InsertItemAt(array.capacity + 20, buffer.data()); }},
        {"SetAt", [] {}, [&] { array.SetAt(1, buffer.data()); }},
        {"SetAt beyond", [] {}, [&] { array.SetAt(array.capacity + 3, buffer.data()); }},
        {"GetItemAt", [] {}, [&] { array.GetItemAt(1, buffer.data()); }},
        {"GetItemDataAddress", [] {}, [&] { array.GetItemDataAddress(1); }},
        {"RemoveAt", [] {}, [&] { array.RemoveAt(0); }},
        {"SetSize", [] {}, [&] { array.SetSize(array.GetCount() + 30); }},
    };
    for (const auto& o : ops) {
        SCOPED_TRACE(o.name);
        o.setup();
        array.sizeCalls = 0;
        o.op();
        EXPECT_EQ(array.sizeCalls, 1);
    }
}

// A plain array has item size 0: it counts items and holds a zero-byte block.
TEST(PlainArrayTest, CountsItemsWithoutStoringBytes) {
    struct Plain : CBaseArray {
        using CBaseArray::AddItem;
        using CBaseArray::GetItemAt;
        using CBaseArray::GetItemDataAddress;
        using CBaseArray::InsertItemAt;
    } array;
    EXPECT_EQ(array.GetItemSize(), 0);
    EXPECT_EQ(array.AddItem(nullptr), 0);
    EXPECT_NE(array.GetData(), nullptr);
    EXPECT_EQ(array.AddItem(nullptr), 1);
    EXPECT_EQ(array.InsertItemAt(0, nullptr), 0);
    EXPECT_EQ(array.AddItem(nullptr), 3);
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(array.GetItemDataAddress(i), array.GetData());
    }
    EXPECT_EQ(array.GetItemDataAddress(4), nullptr);
    unsigned char untouched = 0x5A;
    EXPECT_EQ(array.GetItemAt(2, &untouched), 2);
    EXPECT_EQ(untouched, 0x5A);
    EXPECT_EQ(array.GetItemAt(4, &untouched), -1);
    EXPECT_EQ(untouched, 0x5A);
    EXPECT_EQ(array.RemoveAt(1), 3);
}

// A count at the top of the 32-bit range: a zero-byte array can reach it without memory.
TEST(PlainArrayTest, CountsThatDoNotFitFailLikeExhaustedMemory) {
    TestArray array(0);
    array.SetData(nullptr, 0, INT_MAX);
    EXPECT_EQ(array.GetCount(), INT_MAX);
    void* block = array.GetData();
    const auto expectUnchanged = [&] {
        EXPECT_EQ(array.GetCount(), INT_MAX);
        EXPECT_EQ(array.capacity, INT_MAX);
        EXPECT_EQ(array.GetData(), block);
    };
    EXPECT_THROW(array.AddItem(nullptr), std::bad_alloc);
    expectUnchanged();
    EXPECT_THROW(array.InsertItemAt(0, nullptr), std::bad_alloc);
    expectUnchanged();
    EXPECT_EQ(array.SetAt(INT_MAX - 1, nullptr), INT_MAX - 1);
    expectUnchanged();

    TestArray small(0);
    EXPECT_EQ(small.SetSize(INT_MAX - 10), INT_MAX - 10);
    EXPECT_EQ(small.capacity, INT_MAX);
    TestArray over(0);
    EXPECT_THROW(over.SetSize(INT_MAX - 9), std::bad_alloc);
    EXPECT_EQ(over.GetData(), nullptr);
    EXPECT_THROW(over.SetAt(INT_MAX, nullptr), std::bad_alloc);
    EXPECT_EQ(over.GetCount(), 0);
}

} // namespace
