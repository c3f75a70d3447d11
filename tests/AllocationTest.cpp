// SPDX-License-Identifier: MIT
// Runs with the test allocator in place of the global operator new and delete: every block the
// library takes is counted, any request can be made to fail, and released blocks are poisoned.
#include "support/ExpectOutOfMemory.h"
#include "support/LeakCheck.h"
#include "support/Limits.h"
#include "support/ListCheck.h"
#include "support/TestAllocator.h"
#include "support/TestContainers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace testsupport;

// Checks how the array and the list deal with memory: how many blocks a call requests, how large
// they are, when they go back, and what state is left when a request fails. Most tests run a table
// of named calls. Each case builds a fresh container, reads the allocator's counters, makes the
// call and compares the counters and contents with what was recorded before. The counters are
// shared by everything that allocates, so only differences from an earlier reading are meaningful.
// A ScopedFailure counts requests from its own creation and is confined to an inner block, so that
// the checks after it can allocate again.
constexpr std::int32_t kSize = 16;

using Allocation = testsupport::LeakCheckedTest;

// The observable state of an array at one moment. The items are copied out, so the snapshot stays
// valid after the array changes, but `data` is only an address to compare and must not be read
// through once the array has moved on.
struct Snapshot {
    void* data;
    std::int32_t capacity;
    std::int32_t count;
    std::vector<Bytes> items;
    // Comparing the address as well as the contents makes this stricter than equality of items: an
    // array that moved the same items to a new block counts as changed.
    bool operator==(const Snapshot& o) const {
        return data == o.data && capacity == o.capacity && count == o.count && items == o.items;
    }
};

Snapshot SnapshotOf(const TestArray& a) {
    return {a.data, a.capacity, a.count, a.Items()};
}

// Out of memory at each allocating operation of the array, and the state it must leave.
struct ArrayFailure {
    // Names the case in the trace, since the rows of a table share the same assertion lines.
    const char* name;
    int initial;                                            // items before the call
    // Counted from 1 at the start of the call, not from the start of the test. With 2 the first
    // request succeeds and the second fails, which reaches the state between the two growths of an
    // insertion.
    std::int64_t failAt;                                    // which request fails
    std::function<void(TestArray&)> op;                     // the call that runs out of memory
    // Receives the snapshot taken before the call, so one function can serve cases with different
    // starting contents.
    std::function<void(TestArray&, const Snapshot&)> check; // the state afterwards
};

// For calls that must obtain memory before they alter anything. The free slots are checked
// separately because the snapshot holds only the items, and a stray write behind the last item
// would not show there.
void Unchanged(TestArray& a, const Snapshot& before) {
    EXPECT_TRUE(SnapshotOf(a) == before);
    EXPECT_TRUE(a.FreeSlotsZero());
}

// For calls that give up the old contents before the new block is obtained. The result does not
// depend on what was there, so the snapshot goes unused.
void Emptied(TestArray& a, const Snapshot&) {
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.GetCount(), 0);
}

TEST_F(Allocation, ArrayOperationsLeaveThePromisedStateWhenMemoryRunsOut) {
    const Bytes x = Item(99, kSize);
    TestArray source(kSize);
    // Twelve items are one more than the 11 slots that a target filled with two items has, so
    // CloneFrom and the copy assignment have to request a block.
    Fill(source, 12);
    const ArrayFailure cases[] = {
        {"SetSize beyond the capacity", 11, 1, [](TestArray& a) { a.SetSize(12); }, Unchanged},
        {"SetSize on an empty array", 0, 1, [](TestArray& a) { a.SetSize(1); }, Unchanged},
        {"AddItem at full capacity", 11, 1, [&](TestArray& a) { a.AddItem(x.data()); }, Unchanged},
        {"SetAt beyond the capacity", 3, 1, [&](TestArray& a) { a.SetAt(40, x.data()); },
         Unchanged},
        {"ReplaceItemAt beyond the capacity", 3, 1,
         [&](TestArray& a) { a.ReplaceItemAt(11, x.data()); }, Unchanged},
        {"InsertItemAt, first growth", 11, 1, [&](TestArray& a) { a.InsertItemAt(0, x.data()); },
         Unchanged},
        {"InsertItemAt, second growth: the first stands", 11, 2,
         [&](TestArray& a) { a.InsertItemAt(30, x.data()); },
         [](TestArray& a, const Snapshot& before) {
             // The insertion grows in two steps. Room for one more item takes the count from 11 to
             // 12 and the capacity to 12 + 10 = 22. Index 30 then needs 31 slots, and that second
             // request fails. The first step is not undone, so one zeroed item remains behind the
             // original eleven.
             EXPECT_EQ(a.GetCount(), 12);
             EXPECT_EQ(a.capacity, 22);
             std::vector<Bytes> items = before.items;
             items.push_back(Zeros(kSize));
             EXPECT_EQ(a.Items(), items);
             EXPECT_TRUE(a.FreeSlotsZero());
         }},
        {"CloneFrom into a smaller capacity", 2, 1, [&](TestArray& a) { a.CloneFrom(&source); },
         Emptied},
        {"SetData", 2, 1, [&](TestArray& a) { a.SetData(x.data(), kSize, 1); }, Emptied},
        {"SetData from inside the block", 4, 1,
         [](TestArray& a) { a.SetData(a.GetItemDataAddress(1), kSize, 2); }, Emptied},
        {"copy assignment into a smaller capacity", 2, 1, [&](TestArray& a) { a = source; },
         Unchanged},
    };
    for (const ArrayFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the array exists and compared after it is gone, so the blocks of the array
        // itself, including the one its later Add may take, must all have been returned.
        const Counters before = testsupport::Read();
        {
            TestArray array(kSize);
            Fill(array, c.initial);
            const Snapshot snapshot = SnapshotOf(array);
            {
                // The guard ends with this block. The check and the Add below would otherwise run
                // while the failure is still armed.
                ScopedFailure fail(c.failAt);
                ExpectOutOfMemory([&] { c.op(array); });
            }
            c.check(array, snapshot);
            // The array stays usable.
            const std::int32_t n = array.GetCount();
            // Add returns the index of the new item, which equals the old count. After a case that
            // emptied the array this is index 0 and needs a new block, so a stale capacity or
            // pointer would show here.
            EXPECT_EQ(array.Add(5), n);
        }
        EXPECT_EQ(testsupport::Read().live, before.live);
    }
}

TEST_F(Allocation, CopyConstructionThatRunsOutOfMemoryHoldsNothing) {
    TestArray source(kSize);
    Fill(source, 3);
    {
        ScopedFailure fail(1);
        ExpectOutOfMemory([&] { TestArray copy(source); });
    }
    // The same copy succeeds once the guard is gone, which shows that the failed attempt did not
    // disturb the source.
    TestArray copy(source);
    EXPECT_EQ(copy.Items(), source.Items());
}

// Requests that cannot fit a signed 32-bit size never reach the allocator.
TEST_F(Allocation, OversizedRequestsFailBeforeTheAllocator) {
    TestArray array(kSize);
    Fill(array, 2);
    const Snapshot snapshot = SnapshotOf(array);
    const Bytes x = Item(1, kSize);
    const Counters before = testsupport::Read();
    // 2147483647 / 16 is 134217727, so this is 134217728 slots. Times 16 that makes 2147483648
    // bytes, exactly one past the limit even before any slack is added.
    const std::int32_t tooMany = kMax32 / kSize + 1; // slots whose bytes exceed INT32_MAX
    ExpectOutOfMemory([&] { array.SetSize(tooMany); });
    ExpectOutOfMemory([&] { array.SetAt(tooMany, x.data()); });
    // The count needed for this index is INT32_MAX + 1, which does not fit 32 bits itself. The sum
    // has to be formed in a wider type for the request to be refused rather than wrap to a
    // negative count.
    ExpectOutOfMemory([&] { array.SetAt(kMax32, x.data()); });
    ExpectOutOfMemory([&] { array.InsertItemAt(tooMany, x.data()); }); // second growth
    EXPECT_EQ(Requests(before), 0);
    EXPECT_EQ(array.GetCount(), 3); // the first growth of that insertion stands
    // The two items had 11 slots, so the extra item of the failed insertion needed no new block.
    // Shrinking back to two therefore restores the snapshot completely, address and capacity
    // included.
    array.SetSize(2);
    EXPECT_TRUE(SnapshotOf(array) == snapshot);

    const Counters beforeSetData = testsupport::Read();
    // `x` holds a single item although tooMany are announced. That is harmless because the refusal
    // comes before any copying. The old contents are gone all the same, as after a failed
    // allocation.
    ExpectOutOfMemory([&] { array.SetData(x.data(), kSize, tooMany); });
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(Requests(beforeSetData), 0);
}

// The largest block, INT32_MAX bytes, is a request the allocator sees (and here fails); one
// byte or one slot more is refused before it. At item size 0 only the slot count is limited.
TEST_F(Allocation, RequestsAtTheLimitReachTheAllocatorAndOneMoreDoesNot) {
    // One row on either side of the limit. The operations take both arrays so that copying and
    // growing calls fit the same table, and each uses only the one it needs.
    struct Case {
        const char* name;
        std::int32_t itemSize;    // of both arrays
        std::int32_t sourceSlots; // forged count and capacity of the source, if not 0
        std::function<void(TestArray& target, TestArray& source)> op;
        std::int64_t failAt; // the request made to fail
        // For a refused request the failure guard never triggers, and the exception must come from
        // the size test alone.
        std::int64_t bytes;  // its size; -1 when it is refused before the allocator
    };
    // Stands in for sources of up to INT32_MAX bytes. One byte is enough because each call using
    // it fails before it copies.
    const unsigned char item[1] = {7};
    const std::int32_t half = 1 << 30; // twice this is INT32_MAX + 1
    // Growth requests the needed count plus this slack, so the largest count that can still be
    // reached by growing is INT32_MAX - slack. For SetAt and InsertItemAt the highest index is one
    // lower again, because index i needs i + 1 items.
    const std::int32_t slack = CBaseArray::GROWTH_SLACK;
    // The insertion row fails at request 2 because the target starts empty: request 1 is the
    // growth to 11 slots for one item, and request 2 is the growth for the index. The list row
    // also fails at 2, the node being request 1 and the payload request 2.
    const Case cases[] = {
        {"growth to INT32_MAX one-byte slots", 1, 0,
         [](TestArray& a, TestArray&) { a.SetSize(kMax32 - slack); }, 1, kMax32},
        {"growth to one more one-byte slot", 1, 0,
         [](TestArray& a, TestArray&) { a.SetSize(kMax32 - slack + 1); }, 1, -1},
        {"SetAt growing to INT32_MAX one-byte slots", 1, 0,
         [&](TestArray& a, TestArray&) { a.SetAt(kMax32 - slack - 1, item); }, 1, kMax32},
        {"SetAt growing to one slot more", 1, 0,
         [&](TestArray& a, TestArray&) { a.SetAt(kMax32 - slack, item); }, 1, -1},
        {"InsertItemAt's second growth to INT32_MAX one-byte slots", 1, 0,
         [&](TestArray& a, TestArray&) { a.InsertItemAt(kMax32 - slack - 1, item); }, 2, kMax32},
        {"growth to INT32_MAX slots of item size 0", 0, 0,
         [](TestArray& a, TestArray&) { a.SetSize(kMax32 - slack); }, 1, 0},
        {"growth to one more slot of item size 0", 0, 0,
         [](TestArray& a, TestArray&) { a.SetSize(kMax32 - slack + 1); }, 1, -1},
        {"SetData of INT32_MAX one-byte items", 1, 0,
         [&](TestArray& a, TestArray&) { a.SetData(item, 1, kMax32); }, 1, kMax32},
        {"SetData of one item of INT32_MAX bytes", 1, 0,
         [&](TestArray& a, TestArray&) { a.SetData(item, kMax32, 1); }, 1, kMax32},
        {"SetData of INT32_MAX + 1 bytes", 2, 0,
         [&](TestArray& a, TestArray&) { a.SetData(item, 2, half); }, 1, -1},
        {"SetData of INT32_MAX items of size 0", 0, 0,
         [&](TestArray& a, TestArray&) { a.SetData(item, 0, kMax32); }, 1, 0},
        {"copy of INT32_MAX one-byte slots", 1, kMax32,
         [](TestArray&, TestArray& source) { TestArray copy(source); }, 1, kMax32},
        {"copy of INT32_MAX + 1 bytes", 2, half,
         [](TestArray&, TestArray& source) { TestArray copy(source); }, 1, -1},
        {"CloneFrom needing INT32_MAX one-byte slots", 1, kMax32 - slack,
         [](TestArray& a, TestArray& source) { a.CloneFrom(&source); }, 1, kMax32},
        {"CloneFrom needing one slot more", 1, kMax32 - slack + 1,
         [](TestArray& a, TestArray& source) { a.CloneFrom(&source); }, 1, -1},
        {"copy assignment needing INT32_MAX one-byte slots", 1, kMax32 - slack,
         [](TestArray& a, TestArray& source) { a = source; }, 1, kMax32},
        {"copy assignment needing one slot more", 1, kMax32 - slack + 1,
         [](TestArray& a, TestArray& source) { a = source; }, 1, -1},
        {"CListItem of INT32_MAX bytes", 1, 0,
         [](TestArray&, TestArray&) { CListItem node(kMax32); }, 1, kMax32},
        {"CListItem of a negative size", 1, 0, [](TestArray&, TestArray&) { CListItem node(-1); },
         1, -1},
        {"list insertion of an INT32_MAX-byte item: the payload", 1, 0,
         [&](TestArray&, TestArray&) { CBaseList(kMax32).AddItem(item); }, 2, kMax32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestArray target(c.itemSize);
        TestArray source(c.itemSize);
        source.SetSize(1);
        // The forged source is never read: every case fails before copying from it.
        if (c.sourceSlots != 0) {
            // Only the numbers are changed; the block still has the room that SetSize(1) gave it.
            // This lets a copy ask for about 2 GiB without the test having to hold that much.
            source.count = c.sourceSlots;
            source.capacity = c.sourceSlots;
        }
        const Counters before = testsupport::Read();
        {
            ScopedFailure fail(c.failAt);
            ExpectOutOfMemory([&] { c.op(target, source); });
        }
        // A failed request is still counted because it reached the allocator, while a refused one
        // is not. A row with failAt 1 thus gives 1 when the allocator fails it and 0 when the size
        // test refuses it.
        EXPECT_EQ(Requests(before), c.bytes < 0 ? c.failAt - 1 : c.failAt);
        if (c.bytes >= 0) {
            EXPECT_EQ(testsupport::RecentSize(0), static_cast<std::size_t>(c.bytes));
        }
        // Puts back the values that SetSize(1) produced, one item in 1 + slack slots, so that the
        // source describes its real block again before it is destroyed. For rows without a forged
        // source this changes nothing.
        source.count = 1;
        source.capacity = 1 + slack;
    }
}

// With exactly one free slot, an insertion below the count shifts the items behind it into
// that slot and no further: a write past the block fails at its release (the guard bytes).
TEST_F(Allocation, InsertionIntoTheLastFreeSlotStaysInTheBlock) {
    // Besides the usual 16 bytes, sizes 1 and 7 cover items that do not fill whole machine words,
    // where a shift done in larger units would run past the last slot.
    for (const std::int32_t size : {16, 1, 7}) {
        for (std::int32_t index = 0; index < 10; ++index) {
            SCOPED_TRACE("item size " + std::to_string(size) + ", index " + std::to_string(index));
            TestArray array(size);
            // The first item brings 1 + 10 slots and the next nine fit into them, which leaves
            // exactly one free.
            Fill(array, 10); // 10 items in 11 slots
            const Bytes x = Item(99, size);
            const Counters before = testsupport::Read();
            EXPECT_EQ(array.InsertItemAt(index, x.data()), index);
            EXPECT_EQ(Requests(before), 0);
            EXPECT_EQ(array.capacity, 11);
            std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
            // Index 0 moves all ten items and index 9 only the last one, so the loop covers the
            // longest and the shortest shift.
            expected.insert(expected.begin() + index, 99);
            EXPECT_EQ(array.Items(), Items(expected, size));
        }
    }
}

// The growth policy in allocations: exactly count + 10 slots, the old block released once the
// new one holds the items, and nothing at all within the capacity.
TEST_F(Allocation, GrowthTakesExactlyCountPlusSlackSlots) {
    TestArray array(kSize);
    TestArray source(kSize);
    source.Add(1);
    const Bytes item = Item(1, kSize);
    Counters before = testsupport::Read();
    // 23 is the smallest number of items that makes the array grow three times: item 1 brings 1 +
    // 10 = 11 slots, item 12 brings 12 + 10 = 22 and item 23 brings 23 + 10 = 33.
    for (int i = 0; i < 23; ++i) {
        array.AddItem(item.data());
    }
    EXPECT_EQ(Requests(before), 3);
    // One fewer than the requests, because the first growth has no earlier block to replace and
    // the last block is still in use.
    EXPECT_EQ(Releases(before), 2);
    EXPECT_EQ(testsupport::RecentSize(0), 33u * kSize);
    EXPECT_EQ(testsupport::RecentSize(1), 22u * kSize);
    EXPECT_EQ(testsupport::RecentSize(2), 11u * kSize);

    // The rows run in order on the same array, so each starts from the result of the one before.
    // The 33 slots must survive them all: if shrinking or CloneFrom gave the block up, a later row
    // would have to request a new one.
    const struct {
        const char* name;
        std::function<void()> op;
    } withinCapacity[] = {
        {"SetSize to the capacity", [&] { array.SetSize(33); }},
        {"shrinking", [&] { array.SetSize(5); }},
        {"RemoveAt", [&] { array.RemoveAt(0); }},
        {"InsertItemAt", [&] { array.InsertItemAt(1, item.data()); }},
        {"CloneFrom into a large enough block", [&] { array.CloneFrom(&source); }},
        {"copy assignment into a large enough block", [&] { array = source; }},
    };
    for (const auto& c : withinCapacity) {
        SCOPED_TRACE(c.name);
        before = testsupport::Read();
        c.op();
        EXPECT_EQ(Requests(before), 0);
    }

    before = testsupport::Read();
    array.SetData(item.data(), kSize, 1);
    EXPECT_EQ(Requests(before), 1);
    // SetData takes just the room its items need, 1 * 16 bytes, without the slack that growth
    // adds.
    EXPECT_EQ(testsupport::RecentSize(0), std::size_t{kSize});
    EXPECT_EQ(Releases(before), 1);
    array.RemoveAll();
    // Still counted from the reading before SetData: one release for the 33-slot block and one for
    // the block SetData made.
    EXPECT_EQ(Releases(before), 2);
}

TEST_F(Allocation, ZeroItemSizeTakesAZeroByteBlock) {
    TestArray array(0);
    const Counters before = testsupport::Read();
    // A null item is acceptable here because there are no bytes to read from it.
    array.AddItem(nullptr);
    EXPECT_EQ(Requests(before), 1);
    EXPECT_EQ(testsupport::RecentSize(0), 0u);
    // A request for zero bytes still yields a non-null address when it succeeds, so an array with
    // items of size 0 can be told from one without a block.
    EXPECT_NE(array.GetData(), nullptr);
}

// An item that lives in the array's own block is stored with the value it had when the call
// began, whether the call replaces the block (the old one is poisoned once released) or shifts
// items over it.
TEST_F(Allocation, ItemsFromTheArraysOwnBlock) {
    struct Case {
        const char* name;
        int initial;
        std::function<void(TestArray&)> op;
        // The values expected in order, where -1 marks a slot that the call skipped. SetAt(12) on
        // eleven items fills slot 12 and leaves slot 11 as such a gap.
        std::vector<int> expected;
    };
    // The address is worked out when the case runs, since it belongs to the array built in the
    // loop below.
    const auto at = [](TestArray& a, std::int32_t i) { return a.GetItemDataAddress(i); };
    // A source address may hold another item by the time it is read. With 0, 1, 2, 3 and an
    // insertion at 1 of the item in slot 2, the shift puts value 1 into slot 2, so a copy made
    // from the old address afterwards would store 1 instead of 2.
    const Case cases[] = {
        {"AddItem growing",
         11,
         [&](TestArray& a) { a.AddItem(at(a, 3)); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 3}},
        {"AddItem within capacity", 2, [&](TestArray& a) { a.AddItem(at(a, 0)); }, {0, 1, 0}},
        {"SetAt growing",
         11,
         [&](TestArray& a) { a.SetAt(12, at(a, 10)); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, 10}},
        {"SetAt onto itself", 3, [&](TestArray& a) { a.SetAt(1, at(a, 1)); }, {0, 1, 2}},
        {"InsertItemAt shifting the item",
         4,
         [&](TestArray& a) { a.InsertItemAt(1, at(a, 2)); },
         {0, 2, 1, 2, 3}},
        {"InsertItemAt shifting onto the item's slot",
         3,
         [&](TestArray& a) { a.InsertItemAt(1, at(a, 1)); },
         {0, 1, 1, 2}},
        {"InsertItemAt before the item",
         3,
         [&](TestArray& a) { a.InsertItemAt(0, at(a, 0)); },
         {0, 0, 1, 2}},
        {"InsertItemAt after the item",
         3,
         [&](TestArray& a) { a.InsertItemAt(2, at(a, 2)); },
         {0, 1, 2, 2}},
        {"InsertItemAt growing and shifting",
         11,
         [&](TestArray& a) { a.InsertItemAt(0, at(a, 5)); },
         {5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"InsertItemAt growing twice",
         11,
         [&](TestArray& a) { a.InsertItemAt(23, at(a, 4)); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 4}},
        {"InsertItemAt growing once, then within",
         10,
         [&](TestArray& a) { a.InsertItemAt(12, at(a, 9)); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1, 9}},
        {"SetData from a range of the block",
         5,
         [&](TestArray& a) { a.SetData(at(a, 2), kSize, 3); },
         {2, 3, 4}},
        {"SetData from the whole block",
         5,
         [&](TestArray& a) { a.SetData(a.GetData(), kSize, 5); },
         {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestArray array(kSize);
        Fill(array, c.initial);
        c.op(array);
        EXPECT_EQ(array.Items(), Items(c.expected, kSize));
        EXPECT_TRUE(array.FreeSlotsZero());
    }
}

// ---- The list ----

struct Insertion {
    const char* name;
    int initial; // nodes before the call, values 0 .. initial - 1
    // Returns the node that the call created, so that a test can inspect it and remove it again.
    std::function<CListItem*(TestList&, const void*)> insert;
};

// The empty cases set both header and tail from null. In a list of three, GetHeader()->GetNext()
// is the middle node, so the last two rows link between two existing neighbours, one on each side
// of it.
const Insertion kInsertions[] = {
    {"AddItem into empty", 0, [](TestList& l, const void* i) { return l.AddItem(i); }},
    {"AddItem", 3, [](TestList& l, const void* i) { return l.AddItem(i); }},
    {"InsertHeaderItem into empty", 0,
     [](TestList& l, const void* i) { return l.InsertHeaderItem(i); }},
    {"InsertHeaderItem", 3, [](TestList& l, const void* i) { return l.InsertHeaderItem(i); }},
    {"InsertItemBefore", 3,
     [](TestList& l, const void* i) { return l.InsertItemBefore(l.GetHeader()->GetNext(), i); }},
    {"InsertItemAfter", 3,
     [](TestList& l, const void* i) { return l.InsertItemAfter(l.GetHeader()->GetNext(), i); }},
};

// The list holds the very nodes given, carrying Item(0), Item(1), ... in order.
void ExpectIntact(TestList& l, const std::vector<CListItem*>& nodes) {
    std::vector<int> values(nodes.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<int>(i);
    }
    // The addresses are compared along with the values, so a list rebuilt from new nodes with
    // equal items does not pass.
    EXPECT_TRUE(ListHolds(l, Items(values, l.itemSize), &nodes));
}

TEST_F(Allocation, EachInsertionTakesTheNodeThenThePayload) {
    for (const Insertion& c : kInsertions) {
        SCOPED_TRACE(c.name);
        TestList list(kSize);
        Fill(list, c.initial);
        const Bytes item = Item(50, kSize);
        const Counters before = testsupport::Read();
        CListItem* node = c.insert(list, item.data());
        EXPECT_EQ(Requests(before), 2);
        // Sizes are read back newest first: index 0 is the payload and index 1 the node requested
        // before it.
        EXPECT_EQ(testsupport::RecentSize(1), sizeof(CListItem));
        EXPECT_EQ(testsupport::RecentSize(0), std::size_t{kSize});
        EXPECT_EQ(list.ItemOf(node), item);
        EXPECT_EQ(list.GetCount(), c.initial + 1);

        const Counters beforeRemoval = testsupport::Read();
        list.RemoveItem(node);
        // The node's destructor releases the payload, then the node's own memory goes back.
        EXPECT_EQ(Releases(beforeRemoval), 2);
        EXPECT_EQ(Requests(beforeRemoval), 0);
    }
}

TEST_F(Allocation, InsertionsThatRunOutOfMemoryLeaveTheListAsItWas) {
    for (const Insertion& c : kInsertions) {
        // Request 1 fails before a node exists. Request 2 fails inside the node's constructor,
        // where the holder in MakeNode has to return the node's memory.
        for (std::int64_t failing : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + (failing == 1 ? ", node" : ", payload"));
            TestList list(kSize);
            Fill(list, c.initial);
            const std::vector<CListItem*> nodes = NodesOf(list);
            const Counters before = testsupport::Read();
            {
                ScopedFailure fail(failing);
                // A null item: reading it would crash, and it must not be read.
                ExpectOutOfMemory([&] { c.insert(list, nullptr); });
            }
            // The failing request is the last one: nothing is retried or requested after it.
            EXPECT_EQ(Requests(before), failing);
            EXPECT_EQ(testsupport::Read().live, before.live);
            ExpectIntact(list, nodes);
        }
    }
}

TEST_F(Allocation, RefusedInsertionsTakeNothing) {
    TestList full(kSize);
    // The count is tested before the node is requested, so the limit can be checked without
    // creating two billion nodes.
    full.count = kMax32; // no node is linked: only the count stands at the limit
    Counters before = testsupport::Read();
    ExpectOutOfMemory([&] { full.AddItem(nullptr); });
    ExpectOutOfMemory([&] { full.InsertHeaderItem(nullptr); });
    EXPECT_EQ(Requests(before), 0);
    EXPECT_EQ(full.GetHeader(), nullptr);
    EXPECT_EQ(full.GetCount(), kMax32);
    // Makes the count agree with the empty chain again before the list is destroyed.
    full.count = 0;

    // The constructor accepts any item size. A negative one is refused only when the first payload
    // is requested, after the node has already been taken, hence one request and one release.
    TestList negative(-1);
    before = testsupport::Read();
    ExpectOutOfMemory([&] { negative.AddItem(nullptr); });
    EXPECT_EQ(Requests(before), 1); // the node, given back at once
    EXPECT_EQ(Releases(before), 1);
    EXPECT_EQ(negative.GetCount(), 0);
    EXPECT_EQ(negative.GetHeader(), nullptr);

    ExpectOutOfMemory([] { CListItem node(-1); });
}

TEST_F(Allocation, DestroyingAListReleasesItsNodes) {
    const Bytes item = Item(1, kSize);
    const Counters before = testsupport::Read();
    {
        TestList list(kSize);
        for (int i = 0; i < 5; ++i) {
            list.AddItem(item.data());
        }
        // Two blocks for each of the five nodes. They are released by the destructor at the end of
        // this scope.
        EXPECT_EQ(Requests(before), 10);
    }
    EXPECT_EQ(Releases(before), 10);

    TestList list(kSize);
    list.Add(1);
    list.RemoveAll();
    // The second call starts from a null tail and must find nothing left to release.
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(Allocation, ListCopiesThatRunOutOfMemory) {
    TestList source(kSize);
    Fill(source, 3);
    TestList target(kSize);
    Fill(target, 2);
    const std::vector<CListItem*> targetNodes = NodesOf(target);
    // Copying three items takes six requests, the odd ones for nodes and the even ones for
    // payloads. At 5, two complete nodes already exist in the unfinished copy and have to be
    // released with it.
    for (std::int64_t failing = 1; failing <= 6; ++failing) {
        SCOPED_TRACE(failing);
        const Counters before = testsupport::Read();
        {
            ScopedFailure fail(failing);
            ExpectOutOfMemory([&] { TestList copy(source); });
        }
        EXPECT_EQ(testsupport::Read().live, before.live);
        // Assignment makes only the one node the target lacks: its node, then its payload.
        if (failing <= 2) {
            ScopedFailure fail(failing);
            ExpectOutOfMemory([&] { target = source; });
        }
        EXPECT_EQ(testsupport::Read().live, before.live);
        // The target must still have its own two nodes after every failure, because the missing
        // node is built in a separate list and linked in only once it is complete.
        ExpectIntact(target, targetNodes);
    }
    const Counters before = testsupport::Read();
    target = source;
    EXPECT_EQ(Requests(before), 2);
    // The two existing nodes are overwritten in place and the new one is handed over from the
    // temporary list, which must not release it when it is destroyed.
    EXPECT_EQ(Releases(before), 0);
    const std::vector<CListItem*> nodes = NodesOf(target);
    // Compares only the first two addresses, those that the target had before. The third node is
    // new and has no earlier counterpart.
    EXPECT_TRUE(std::equal(targetNodes.begin(), targetNodes.end(), nodes.begin()));
    ExpectIntact(target, nodes);
}

} // namespace
