// SPDX-License-Identifier: MIT
#include "support/Limits.h"
#include "support/Seed.h"
#include "support/TestContainers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace testsupport;

// Most behaviours are checked for several item sizes: a typical one, a single byte and an odd
// one, so that slot arithmetic cannot hide behind a power of two.
class ArrayTest : public ::testing::TestWithParam<std::int32_t> {
protected:
    // Declared ahead of array because members are initialised in declaration order and array{s}
    // reads it.
    std::int32_t s = GetParam();
    TestArray array{s};

    // Item 99 lies outside the values Fill produces in these tests, so it serves both as a
    // recognisable new item and as stale buffer content that a refused read has to wipe.
    Bytes X() const { return Item(99, s); }

    // The qualification is needed: inside the class the name Fill finds this member first and
    // hides the helper of the same name.
    void Fill(int n) { testsupport::Fill(array, n); }

    // Count, items and zeroed free slots all at once.
    void ExpectItems(const std::vector<int>& values) {
        // In the expected lists -1 stands for an item of zero bytes, as left by growing past the
        // stored items.
        EXPECT_EQ(array.GetCount(), static_cast<std::int32_t>(values.size()));
        EXPECT_EQ(array.Items(), Items(values, s));
        EXPECT_TRUE(array.FreeSlotsZero());
    }
};

// Every TEST_P below runs three times, each time with a new fixture and therefore an array that
// has no block yet.
INSTANTIATE_TEST_SUITE_P(ItemSizes, ArrayTest, ::testing::Values(16, 1, 7));

TEST_P(ArrayTest, NewArrayIsEmptyAndRefusesEveryIndex) {
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetSize(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
    Bytes buffer = X();
    // A refused read still writes: it returns -1 and clears the caller's buffer, even when the
    // array has no block.
    EXPECT_EQ(array.GetItemAt(0, buffer.data()), -1);
    EXPECT_EQ(buffer, Zeros(s));
    EXPECT_EQ(array.GetItemDataAddress(0), nullptr);
    // RemoveAt reports the count left afterwards, so a refusal on an empty array gives 0 and not
    // -1.
    EXPECT_EQ(array.RemoveAt(0), 0);
    array.RemoveAll();
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(array.capacity, 0);
}

// A full block is replaced by one of the new count plus 10 slots. Item 1 gives 11, item 12 gives
// 22, item 23 gives 33 and item 34 gives 44, hence four replacements in 34 appends.
TEST_P(ArrayTest, AppendsGrowLinearlyAtTheFirstTwelfthAndTwentyThirdItem) {
    std::vector<int> replacedAt;
    for (int i = 0; i < 34; ++i) {
        void* before = array.GetData();
        EXPECT_EQ(array.Add(i), i);
        if (array.GetData() != before) {
            replacedAt.push_back(i + 1);
        }
        // With i = 10 the eleventh item still fits: (10 / 11 + 1) * 11 = 11. With i = 11 the
        // formula gives 22.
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
    // A negative size is answered with the unchanged count, here 3, so the return value alone does
    // not mark a refusal.
    EXPECT_EQ(array.SetSize(-1), 3);
    EXPECT_EQ(array.SetSize(3), 3);
    EXPECT_EQ(array.GetData(), block);
    ExpectItems({0, 1, 2});
}

TEST_P(ArrayTest, ShrinkingZeroesAndRegrowingReadsZero) {
    Fill(4);
    void* block = array.GetData();
    // Shrinking must clear the two vacated slots at once. Growing back to 4 stays inside the
    // block, so stale items 2 and 3 would otherwise reappear.
    EXPECT_EQ(array.SetSize(2), 2);
    ExpectItems({0, 1});
    EXPECT_EQ(array.SetSize(4), 4);
    ExpectItems({0, 1, -1, -1});
    // Size 0 keeps the block and its 11 slots for reuse, whereas RemoveAll gives the block up.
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
    // Twelve items exceed the 11 slots, so the new block gets 12 + 10 = 22.
    EXPECT_EQ(array.SetSize(12), 12);
    EXPECT_NE(array.GetData(), block);
    EXPECT_EQ(array.capacity, 22);
    ExpectItems({0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1});
}

TEST_P(ArrayTest, SetAtOverwritesOrExtendsWithZeroItems) {
    // Index 5 on an empty array means a count of 6, so the block gets 6 + 10 = 16 slots and items
    // 0 to 4 are zero.
    EXPECT_EQ(array.SetAt(5, X().data()), 5);
    EXPECT_EQ(array.capacity, 16);
    ExpectItems({-1, -1, -1, -1, -1, 99});
    EXPECT_EQ(array.ReplaceItemAt(1, Item(7, s).data()), 1);
    ExpectItems({-1, 7, -1, -1, -1, 99});
    // Index 6 equals the count, which extends the array by one item. Seven items fit in 16 slots,
    // so the capacity stays.
    EXPECT_EQ(array.SetAt(6, Item(8, s).data()), 6);
    ExpectItems({-1, 7, -1, -1, -1, 99, 8});
    EXPECT_EQ(array.capacity, 16);
}

TEST_P(ArrayTest, NegativeIndicesAreRefusedWithoutChange) {
    Fill(2);
    EXPECT_EQ(array.SetAt(-1, X().data()), -1);
    EXPECT_EQ(array.ReplaceItemAt(INT32_MIN, X().data()), -1);
    EXPECT_EQ(array.InsertItemAt(-1, X().data()), -1);
    // Refusals differ by method: the setters and the insertion return -1, while RemoveAt returns
    // the count, which stays at 2.
    EXPECT_EQ(array.RemoveAt(-1), 2);
    EXPECT_EQ(array.RemoveAt(2), 2);
    EXPECT_EQ(array.GetItemDataAddress(-1), nullptr);
    EXPECT_EQ(array.GetItemDataAddress(2), nullptr);
    ExpectItems({0, 1});
}

// One insertion into an array holding a known run of items, with the items and the capacity it
// must leave.
struct InsertCase {
    const char* name;
    int initial; // items 0 .. initial - 1 before the insertion
    int index;   // where 99 goes
    std::vector<int> expected;
    int capacity;
};

// An insertion first grows the array by one and then, for an index past the old count, grows again
// to index + 1. Index 12 on an empty array takes 1 + 10 = 11 slots, then 13 + 10 = 23. Index 3
// needs only 4 slots the second time, so the first 11 suffice.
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
        // Dropping the block between cases matters: a capacity carried over from an earlier case
        // would hide the growth this one expects.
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
    // Removing the front item shifts 1 and 2 down one slot; the old last slot must then be zero,
    // which ExpectItems checks along with the order.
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
    // The count is 2, so the refused indices are the nearest one on each side and both ends of the
    // 32-bit range.
    for (std::int32_t bad : {-1, 2, kMax32, INT32_MIN}) {
        // Refilled on each pass, since the previous refusal left the buffer zeroed and would make
        // the next check pass by itself.
        buffer = X();
        EXPECT_EQ(array.GetItemAt(bad, buffer.data()), -1);
        EXPECT_EQ(buffer, Zeros(s));
    }
    // An item's address is the block start plus index times item size; with 7-byte items, item 1
    // starts at byte 7.
    EXPECT_EQ(array.GetItemDataAddress(1),
              static_cast<unsigned char*>(array.GetData()) + static_cast<std::size_t>(s));
}

// One clone: what both arrays hold before the call, and what the target holds and whether it kept
// its block afterwards.
struct CloneCase {
    const char* name;
    int initial;               // items 0 .. initial - 1 in this array before the call
    std::vector<int> source;   // the source's items; ignored when cloning the array itself
    bool self;                 // clone the array from itself
    bool keepsBlock;           // the block stays (else: a fresh one, shown by its capacity)
    std::int32_t capacity;     // afterwards
    std::vector<int> expected; // afterwards
};

// The target's capacity is weighed against the source's count, not its capacity. Fifteen items do
// not fit in 11 slots, so the new block has 15 + 10 = 25, although the source itself has 22.
TEST_P(ArrayTest, CloneFrom) {
    const std::vector<int> fifteen = {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54};
    const CloneCase cases[] = {
        {"into a block that is large enough", 5, {7, 8}, false, true, 11, {7, 8}},
        {"into a smaller block: source count plus slack", 2, fifteen, false, false, 25, fifteen},
        {"an empty source into an array without a block", 0, {}, false, true, 0, {}},
        {"an empty source into an array with items", 3, {}, false, true, 11, {}},
        {"from itself", 3, {}, true, true, 11, {0, 1, 2}},
    };
    for (const CloneCase& c : cases) {
        SCOPED_TRACE(c.name);
        array.RemoveAll();
        Fill(c.initial);
        TestArray source(s);
        for (const int v : c.source) {
            source.Add(v);
        }
        void* block = array.GetData();
        // Cloning reports 1 on success, also for an empty source and for an array cloned from
        // itself.
        EXPECT_EQ(array.CloneFrom(c.self ? &array : &source), 1);
        // A clone into a smaller block gives the old one up before it takes the new, so the
        // allocator may hand back the same address: only a kept block is checked by address.
        if (c.keepsBlock) {
            EXPECT_EQ(array.GetData(), block);
        }
        EXPECT_EQ(array.capacity, c.capacity);
        ExpectItems(c.expected);
    }
}

TEST_P(ArrayTest, SetDataCopiesExactlyAndLeavesNoFreeSlot) {
    const std::vector<Bytes> items = Items({4, 5, 6}, s);
    Bytes block;
    for (const Bytes& item : items) {
        block.insert(block.end(), item.begin(), item.end());
    }
    Fill(1);
    // The block is sized to exactly three items with no slack, so the very next Add must grow, to
    // 4 + 10 = 14 slots.
    array.SetData(block.data(), s, 3);
    EXPECT_EQ(array.capacity, 3);
    ExpectItems({4, 5, 6});
    // The array holds its own copy; the caller's block stays with the caller.
    EXPECT_NE(array.GetData(), static_cast<void*>(block.data()));
    EXPECT_EQ(array.Add(9), 3);
    EXPECT_EQ(array.capacity, 14);
    ExpectItems({4, 5, 6, 9});
}

// With no items there is still a block, so a non-null GetData does not mean that there is anything
// to read. Capacity 0 makes the first Add allocate 1 + 10 = 11 slots.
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
    // Both arguments have to be checked before the old contents are given up, because a valid call
    // replaces them.
    array.SetData(source.data(), -1, 1);
    array.SetData(source.data(), s, -1);
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.capacity, 11);
    ExpectItems({0, 1});
}

TEST_P(ArrayTest, RemoveAllThenAddStartsAFreshBlock) {
    // Fifteen items leave 22 slots. The later capacity of 11 therefore shows that Add started from
    // nothing and did not reuse the old block.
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
    // Copy construction takes over the source's capacity of 11; cloning three items into a new
    // block would give 3 + 10 = 13.
    EXPECT_EQ(copy.capacity, 11);
    EXPECT_EQ(copy.Items(), array.Items());
    EXPECT_TRUE(copy.FreeSlotsZero());
    // Writing to the copy and then checking the original shows that the two share no storage.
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
    // One item fits in the 11 slots already held, so assignment reuses the block and clears the
    // three slots that fall free.
    array = source;
    EXPECT_EQ(array.GetData(), block);
    ExpectItems({7});

    for (int i = 0; i < 20; ++i) {
        source.Add(i);
    }
    array = source;
    // The source now has 21 items in 22 slots. The result, 21 + 10 = 31, shows that its count
    // decides and not its capacity.
    EXPECT_EQ(array.capacity, 31);
    EXPECT_EQ(array.Items(), source.Items());

    block = array.GetData();
    const auto& self = array;
    array = self;
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.Items(), source.Items());
}

// Each operation asks for the item size once: a derived GetItemSize may not be cheap. A clone
// asks this array, never the source.
TEST_P(ArrayTest, EachOperationAsksTheItemSizeOnce) {
    Fill(12);
    TestArray small(s);
    ::Fill(small, 2);
    TestArray large(s);
    ::Fill(large, 200);
    Bytes buffer = X();
    // Raises the count to the capacity, leaving no free slot, so that the next AddItem is certain
    // to grow.
    const auto fillBlock = [&] { array.SetSize(array.capacity); };
    // The rows run in order on the same array and each inherits the state left by the one before.
    // Indices meant to force growth are therefore written relative to the current capacity or
    // count.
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
        {"CloneFrom within the capacity", [] {}, [&] { array.CloneFrom(&small); }},
        {"CloneFrom replacing the block", [] {}, [&] { array.CloneFrom(&large); }},
    };
    for (const auto& o : ops) {
        SCOPED_TRACE(o.name);
        o.setup();
        // Cleared after setup, which may itself ask for the size, so that only the operation under
        // test is counted.
        array.sizeCalls = 0;
        small.sizeCalls = 0;
        large.sizeCalls = 0;
        o.op();
        // Exactly one even for operations that grow twice or call on other steps: the size has to
        // be read once and handed on.
        EXPECT_EQ(array.sizeCalls, 1);
        EXPECT_EQ(small.sizeCalls + large.sizeCalls, 0) << "the source was asked";
    }
}

// A plain array has item size 0: it counts items and holds a zero-byte block.
TEST(PlainArrayTest, CountsItemsWithoutStoringBytes) {
    // The using-declarations name the inherited members in a public section, so the test can call
    // them directly on the object.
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
    // Index times an item size of 0 is 0, so all four items share the block's address. The range
    // check still applies, and index 4 gives null.
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(array.GetItemDataAddress(i), array.GetData());
    }
    EXPECT_EQ(array.GetItemDataAddress(4), nullptr);
    // A marker byte: both the copy of a valid item and the clearing on refusal cover zero bytes
    // here, so neither may touch it.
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
    // SetData adds no slack, so count and capacity both stand at the 32-bit maximum and one
    // further item would need a count that cannot be represented.
    array.SetData(nullptr, 0, kMax32);
    EXPECT_EQ(array.GetCount(), kMax32);
    void* block = array.GetData();
    const auto expectUnchanged = [&] {
        EXPECT_EQ(array.GetCount(), kMax32);
        EXPECT_EQ(array.capacity, kMax32);
        EXPECT_EQ(array.GetData(), block);
    };
    // The overflow has to be caught before any state changes; a wrapped, negative count must never
    // be stored.
    EXPECT_THROW(array.AddItem(nullptr), std::bad_alloc);
    expectUnchanged();
    EXPECT_THROW(array.InsertItemAt(0, nullptr), std::bad_alloc);
    expectUnchanged();
    // The last valid index only overwrites, so it succeeds although the array can no longer grow.
    EXPECT_EQ(array.SetAt(kMax32 - 1, nullptr), kMax32 - 1);
    expectUnchanged();

    TestArray small(0);
    // The slack counts towards the limit too: kMax32 - 10 plus 10 just fits, while kMax32 - 9 plus
    // 10 is one too many.
    EXPECT_EQ(small.SetSize(kMax32 - 10), kMax32 - 10);
    EXPECT_EQ(small.capacity, kMax32);
    TestArray over(0);
    EXPECT_THROW(over.SetSize(kMax32 - 9), std::bad_alloc);
    EXPECT_EQ(over.GetData(), nullptr);
    // Index kMax32 would need a count of kMax32 + 1, so this fails before the slack is even added.
    EXPECT_THROW(over.SetAt(kMax32, nullptr), std::bad_alloc);
    EXPECT_EQ(over.GetCount(), 0);
}

// ---- Large workloads ----

// An array beside a plain model of its bytes, compared in full at every check.
class Checked {
public:
    explicit Checked(std::int32_t itemSize) : array(itemSize), s_(itemSize) {}

    // Taken from the model and not from the array, so that the array is measured against an
    // independent count. The item size must not be 0, as it is the divisor.
    std::int32_t Count() const { return static_cast<std::int32_t>(model_.size() / Size()); }

    // The ASSERT macros leave only the function they stand in, so callers that loop must test
    // HasFatalFailure themselves to stop.
    void Append(int value) {
        const Bytes item = Item(value, s_);
        const std::int32_t n = Count();
        // Remembered before the call: a changed address afterwards is how a replacement is
        // recognised and counted.
        void* before = array.GetData();
        ASSERT_EQ(array.AddItem(item.data()), n);
        model_.insert(model_.end(), item.begin(), item.end());
        // Linear growth: a full block is replaced by one of exactly the new count plus slack.
        if (array.GetData() != before) {
            ASSERT_EQ(array.capacity, n + 1 + CBaseArray::GROWTH_SLACK) << "after " << n + 1;
            ++replacements;
        }
    }

    void Insert(std::int32_t index, int value) {
        const Bytes item = Item(value, s_);
        ASSERT_EQ(array.InsertItemAt(index, item.data()), index);
        model_.insert(model_.begin() + Offset(index), item.begin(), item.end());
    }

    void Remove(std::int32_t index) {
        // Compared before the model is trimmed, so Count() is still the old count and the array
        // must report one less.
        ASSERT_EQ(array.RemoveAt(index), Count() - 1);
        // Erases the bytes of one item: with 7-byte items, index 2 covers bytes 14 to 20.
        model_.erase(model_.begin() + Offset(index), model_.begin() + Offset(index + 1));
    }

    // Compares every stored byte and every free slot, so its cost grows with the array; the long
    // workloads call it at intervals or at the end.
    void Verify() const {
        ASSERT_EQ(array.GetCount(), Count());
        ASSERT_LE(array.GetCount(), array.capacity);
        // An empty array may have no block, and memcmp must not be given a null pointer even for a
        // length of 0.
        ASSERT_TRUE(model_.empty() ||
                    std::memcmp(array.GetData(), model_.data(), model_.size()) == 0);
        ASSERT_TRUE(array.FreeSlotsZero());
    }

    TestArray array;
    // Counted by Append alone; growth caused by Insert is not included.
    int replacements = 0;

private:
    std::size_t Size() const { return static_cast<std::size_t>(s_); }
    std::ptrdiff_t Offset(std::int32_t index) const {
        return static_cast<std::ptrdiff_t>(static_cast<std::size_t>(index) * Size());
    }

    std::int32_t s_;
    Bytes model_;
};

// A named run against a new Checked of the given item size. The random source is passed to all of
// them, though only some draw from it.
struct LargeWorkload {
    const char* name;
    std::int32_t itemSize;
    std::function<void(Checked&, SeededRandom&)> run;
};

// Expects an empty Checked, since both the capacity formula and the final tally count from the
// first item.
void Appends(Checked& c, int n) {
    for (int i = 0; i < n && !::testing::Test::HasFatalFailure(); ++i) {
        c.Append(i);
        // A sparse extra check that lands on varying places within a block, as 997 leaves
        // remainder 7 when divided by 11. At i = 997 the capacity must be (90 + 1) * 11 = 1001.
        if (i % 997 == 0) {
            ASSERT_EQ(c.array.capacity, (i / 11 + 1) * 11) << "after " << i + 1;
        }
    }
    // One replacement for every 11 items begun, that is n / 11 rounded up: 10000 appends give
    // 10010 / 11 = 910.
    EXPECT_EQ(c.replacements, (n + 10) / 11);
}

TEST(LargeArrayTest, WorkloadsMatchAPlainModel) {
    // One generator serves all workloads in turn, so the numbers a workload sees depend on what
    // earlier ones drew. The trace is attached to any failure message.
    SeededRandom random;
    SCOPED_TRACE(random.Trace());
    const LargeWorkload workloads[] = {
        {"10,000 appends", 16, [](Checked& c, SeededRandom&) { Appends(c, 10000); }},
        {"100,000 appends", 2, [](Checked& c, SeededRandom&) { Appends(c, 100000); }},
        {"10,000 front insertions", 8,
         [](Checked& c, SeededRandom&) {
             for (int i = 0; i < 10000 && !::testing::Test::HasFatalFailure(); ++i) {
                 c.Insert(0, i);
             }
         }},
        {"40,000 one-byte items", 1,
         [](Checked& c, SeededRandom&) {
             for (int i = 0; i < 40000 && !::testing::Test::HasFatalFailure(); ++i) {
                 c.Append(i);
             }
             c.Verify();
             // Going downwards keeps the remaining indices valid, since a removal shifts only the
             // items above it. From 39999 to 0 in steps of 3 makes 13334 removals and leaves 26666
             // items.
             for (std::int32_t i = 39999; i >= 0 && !::testing::Test::HasFatalFailure(); i -= 3) {
                 c.Remove(i);
             }
         }},
        {"random-position insertions and removals", 7,
         [](Checked& c, SeededRandom& r) {
             for (int i = 0; i < 20000 && !::testing::Test::HasFatalFailure(); ++i) {
                 const std::int32_t n = c.Count();
                 // Removal needs at least one item, and insertions are favoured, so the array
                 // tends to grow while both kinds of shifting keep occurring.
                 if (n > 0 && r.Below(5) < 2) {
                     c.Remove(r.Below(n));
                 } else {
                     // The bound n + 1 lets the position equal the count, so appending through
                     // Insert is covered as well.
                     c.Insert(r.Below(n + 1), i);
                 }
                 if (i % 1000 == 0) {
                     c.Verify();
                 }
             }
         }},
    };
    for (const LargeWorkload& w : workloads) {
        SCOPED_TRACE(w.name);
        // Created anew for each workload, so array, model and replacement count all start empty.
        Checked checked(w.itemSize);
        w.run(checked, random);
        // Full comparison at the end, needed because several workloads check little or nothing of
        // the contents while they run.
        checked.Verify();
    }
}

} // namespace
