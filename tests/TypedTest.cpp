// SPDX-License-Identifier: MIT
// The typed wrappers: their forwarding, their direct block access and iteration, and their copies.
// The containers' own behaviour is covered by ArrayTest and ListTest.
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <list>
#include <memory>
#include <ostream>
#include <sstream>
#include <type_traits>
#include <utility>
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
    // GoogleTest uses this operator to print a Sample when an expectation fails.
    friend std::ostream& operator<<(std::ostream& out, const Sample& s) {
        return out << '{' << s.key << ',' << s.twice << ',' << s.negated << '}';
    }
};

// Builds an item whose three fields all follow from the key, so S(3) is {3, 6, -3} and a payload
// read at a wrong offset does not compare equal. Keys must stay small enough for twice the key to
// fit in 16 bits.
Sample S(int key) {
    const auto k = static_cast<std::int16_t>(key);
    return Sample{k, static_cast<std::int16_t>(2 * k), static_cast<std::int16_t>(-k)};
}

// What a cleared slot reads as. S(0) has the same value, so tests that must tell an item from a
// cleared slot need another key.
const Sample kZero{0, 0, 0};

// Takes the container by const reference, so the loop runs on the const begin() and end(), and
// returns copies that stay valid when the container changes.
template <class Container>
std::vector<typename Container::value_type> Forwards(const Container& c) {
    std::vector<typename Container::value_type> items;
    for (const auto& item : c) {
        items.push_back(item);
    }
    return items;
}

// Builds the reverse iterators by hand from const_iterator, so it depends on end() and on stepping
// back, not on the container's rbegin(). For a list this tests the previous links.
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
    // Index 4 lies past the three items present, so the array grows to five and the skipped slot 3
    // is filled with zeroes.
    EXPECT_EQ(array.SetAt(4, S(5)), 4);
    EXPECT_EQ(array.ReplaceItemAt(0, S(0)), 0);
    EXPECT_EQ(Forwards(array), (Samples{S(0), S(2), S(3), kZero, S(5)}));

    // Negative indexes are refused with -1, and the count of 5 afterwards shows that none of the
    // three calls stored an item.
    EXPECT_EQ(array.InsertItemAt(-1, S(9)), -1);
    EXPECT_EQ(array.SetAt(-1, S(9)), -1);
    EXPECT_EQ(array.ReplaceItemAt(-1, S(9)), -1);
    EXPECT_EQ(array.GetCount(), 5);

    Sample out = S(9);
    EXPECT_EQ(array.GetItemAt(2, out), 2);
    EXPECT_EQ(out, S(3));
    // The two indexes just outside the valid range 0 to 4. A refused read reports -1 and also
    // clears the caller's buffer.
    for (std::int32_t invalid : {-1, 5}) {
        // Set afresh on each pass, or the second check for zeroes would succeed on what the first
        // pass left.
        out = S(9);
        EXPECT_EQ(array.GetItemAt(invalid, out), -1);
        EXPECT_EQ(out, kZero);
        EXPECT_EQ(array.GetItemDataAddress(invalid), nullptr);
    }

    const CTypedArray<Sample>& view = array;
    EXPECT_EQ(array.GetItemDataAddress(4), std::addressof(array[4]));
    EXPECT_EQ(view.GetItemDataAddress(4), std::addressof(view[4]));
    // One write goes through the pointer and one through operator[]. Reading each back by the
    // other route, on the const view, shows that both reach the same slot.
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
    // The item that was at index 5 has moved to 6, and its copy stands at 0. Reading the argument
    // after the shift would have picked up the old item 4 instead.
    EXPECT_EQ(array[6], S(5));
    // Eleven items, one appended and one inserted.
    EXPECT_EQ(array.GetCount(), 13);
}

TEST(TypedArrayTest, IteratesAsRawPointersWithTheStandardAlgorithms) {
    CTypedArray<std::int32_t> array;
    const CTypedArray<std::int32_t>& view = array;
    // An array without items has no block yet, and its two iterators must still compare equal.
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(array.begin(), array.end());
    EXPECT_EQ(view.begin(), view.end());

    for (std::int32_t v : {5, -2, 9, 0, 7}) {
        array.AddItem(v);
    }
    // The iterators point straight into the block, so begin() is the address that the untyped
    // GetData returns.
    EXPECT_EQ(static_cast<void*>(array.begin()), array.GetData());
    EXPECT_EQ(view.end() - view.begin(), 5);
    std::sort(array.begin(), array.end());
    EXPECT_EQ(Forwards(view), (Ints{-2, 0, 5, 7, 9}));
    EXPECT_EQ(Backwards(view), (Ints{9, 7, 5, 0, -2}));
    // After sorting, the order is -2, 0, 5, 7, 9, which puts 7 at index 3.
    EXPECT_EQ(std::find(view.begin(), view.end(), 7) - view.begin(), 3);
    EXPECT_EQ(std::find(view.begin(), view.end(), 8), view.end());

    for (std::int32_t& v : array) {
        v *= 10;
    }
    std::int32_t out = 0;
    // Reads by index what the loop wrote by reference: the largest item, 9, has become 90.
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
    // The size is asked for through the base, where GetItemSize is virtual, because the base's own
    // code knows the item type by its size alone.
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
    // Slot 3 held S(23) before the assignment. Growing the count over it again must show zeroes,
    // not that old item.
    EXPECT_EQ(target.SetSize(4), 4);
    EXPECT_EQ(target[3], kZero);

    // Assigning an array to itself must neither release the block nor clear the items it is about
    // to read.
    const CTypedArray<Sample>& same = target;
    target = same;
    EXPECT_EQ(target.begin(), block);
    EXPECT_EQ(Forwards(target), (Samples{S(0), S(1), S(2), kZero}));

    const CTypedArray<Sample> empty;
    // Copying an array without a block gives another one without a block.
    const CTypedArray<Sample> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetData(), nullptr);
    EXPECT_EQ(emptyCopy.begin(), emptyCopy.end());
    // Here the source has no block at all, and the target must still end with no items.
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
    // The node stays in place and its payload alone changes, so the pointer named four now leads
    // to S(5).
    EXPECT_EQ(list.ReplaceItemData(four, S(5)), four);
    EXPECT_EQ(Forwards(list), (Samples{S(0), S(1), S(2), S(3), S(5)}));
    EXPECT_EQ(Backwards(list), (Samples{S(5), S(3), S(2), S(1), S(0)}));

    EXPECT_EQ(*list.GetItemData(four), S(5));
    Sample out = S(9);
    list.GetItemData(two, out);
    EXPECT_EQ(out, S(2));
    // Node two is at index 2 once 0 and 1 stand before it, so the iterator reaches the same
    // payload that was changed through the node.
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
    // Both reverse iterators start from equal ends, so the walk must finish without a single step
    // back.
    EXPECT_EQ(Backwards(view), Ints{});

    for (std::int32_t v = 1; v <= 5; ++v) {
        list.AddItem(v);
    }
    EXPECT_EQ(Forwards(view), (Ints{1, 2, 3, 4, 5}));
    EXPECT_EQ(Backwards(view), (Ints{5, 4, 3, 2, 1}));
    // Going back from end() needs a way to the tail, since end() stands past the last item.
    EXPECT_EQ(std::prev(list.end()).GetNode(), list.GetTail());
    EXPECT_EQ(list.begin().GetNode(), list.GetHeader());
    EXPECT_EQ(std::distance(view.begin(), view.end()), 5);

    for (std::int32_t& v : list) {
        v *= 10;
    }
    List::iterator at = list.begin();
    EXPECT_EQ(*at++, 10);
    EXPECT_EQ(*at, 20);
    // The postfix decrement hands out the old position, 20, and leaves the iterator on the first
    // item again.
    EXPECT_EQ(*at--, 20);
    EXPECT_EQ(at, list.begin());

    // Found through the iterator, removed through its node.
    List::iterator found = std::find(list.begin(), list.end(), 30);
    // Stops the test here if 30 was not found, since RemoveItem needs a real node.
    ASSERT_NE(found, list.end());
    EXPECT_EQ(list.RemoveItem(found.GetNode()), 4);
    EXPECT_EQ(std::find(view.begin(), view.end(), 30), view.end());
    EXPECT_EQ(std::count_if(view.begin(), view.end(), [](std::int32_t v) { return v > 15; }), 3);

    // Built from a mutable iterator. The comparisons below mix both kinds and call them equal when
    // they stand on the same place.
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
    // Different header nodes show that the copy built nodes of its own, so the write to its first
    // payload leaves the original's S(0) alone.
    EXPECT_NE(copy.GetHeader(), original.GetHeader());
    EXPECT_EQ(Forwards(copy), Forwards(original));
    *copy.begin() = S(9);
    EXPECT_EQ(*original.begin(), S(0));

    CTypedList<Sample> target;
    // An item to be discarded: after the assignment the 7 must be gone from both walks.
    target.AddItem(S(7));
    target = copy;
    EXPECT_EQ(Forwards(target), (Samples{S(9), S(1), S(2)}));
    EXPECT_EQ(Backwards(target), (Samples{S(2), S(1), S(9)}));
    target.AddItem(S(3));
    EXPECT_EQ(copy.GetCount(), 3);
}

// The typed array with the base's untyped item operations opened beside the typed ones, so that
// one array can be driven through the inline paths and another through the module.
class OpenArray : public CTypedArray<Sample> {
public:
    // The explicit CBaseArray:: is what selects the untyped call, as the typed class has a member
    // of the same name. The address comes from std::addressof because Sample deletes its unary &.
    std::int32_t BaseAdd(const Sample& s) { return CBaseArray::AddItem(std::addressof(s)); }
    std::int32_t BaseInsert(std::int32_t i, const Sample& s) {
        return CBaseArray::InsertItemAt(i, std::addressof(s));
    }
    std::int32_t BaseSet(std::int32_t i, const Sample& s) {
        return CBaseArray::SetAt(i, std::addressof(s));
    }
    std::int32_t BaseGet(std::int32_t i, Sample& s) const {
        return CBaseArray::GetItemAt(i, std::addressof(s));
    }
    // The base returns an untyped address; Offset turns it into a number that can be compared
    // between two arrays.
    void* BaseAddress(std::int32_t i) const { return CBaseArray::GetItemDataAddress(i); }
    std::int32_t BaseRemove(std::int32_t i) { return CBaseArray::RemoveAt(i); }

    // Every byte of the block, free slots included.
    std::vector<unsigned char> Block() const {
        // Qualified because plain data names the typed class's function, while the base's data is
        // the pointer to the bytes.
        const unsigned char* at = CBaseArray::data;
        return std::vector<unsigned char>(at, at + capacity() * sizeof(Sample));
    }
    // An address as an offset into the block, or -1 for null.
    std::ptrdiff_t Offset(const void* p) const {
        // Two arrays have different blocks, so their addresses never match, but offsets do: index
        // 2 gives 12 in both, at six bytes an item.
        return p == nullptr ? -1 : static_cast<const unsigned char*>(p) - CBaseArray::data;
    }
};

// Every inline path against the module's own, on empty, partly filled and full arrays, at every
// kind of index, with an outside item and with an item of the array itself as the argument.
TEST(TypedArrayTest, InlinePathsLeaveExactlyWhatTheBaseLeaves) {
    // The enumerators index the names below and the loop runs from the first to the last, so both
    // lists must keep the same order.
    enum Op { kGet, kAddress, kSet, kReplace, kAdd, kInsert, kRemove };
    const char* const names[] = {"GetItemAt", "GetItemDataAddress", "SetAt",   "ReplaceItemAt",
                                 "AddItem",   "InsertItemAt",       "RemoveAt"};
    // No block at all, a block with free slots, and a full one: the first append takes 11 slots.
    for (int filled : {0, 4, 11}) {
        for (int op = kGet; op <= kRemove; ++op) {
            // Before the start, inside, on the last item, at the end, one past it, and 12, which
            // is beyond a block of 11. With few items some of these coincide, which just repeats a
            // case.
            for (std::int32_t index : {-1, 0, 2, filled - 1, filled, filled + 1, 12}) {
                for (bool own : {false, true}) {
                    // An empty array has no item to lend as an argument, and the remainder by
                    // filled below would divide by zero.
                    if (own && filled == 0) {
                        continue;
                    }
                    SCOPED_TRACE(testing::Message() << names[op] << " at " << index << " of "
                                                    << filled << (own ? ", own item" : ""));
                    OpenArray typed;
                    OpenArray base;
                    for (int i = 0; i < filled; ++i) {
                        // Both arrays are filled through the base, so they start out equal and a
                        // later difference comes from the operation under test. Keys start at 1 so
                        // that no item looks like a cleared slot.
                        base.BaseAdd(S(i + 1));
                        typed.BaseAdd(S(i + 1));
                    }
                    const Sample outside = S(77);
                    Sample typedOut = S(9);
                    Sample baseOut = S(9);
                    // The last item serves as the argument. In a full array, adding or inserting
                    // then replaces the block the argument lives in, so after the switch these
                    // references must not be read.
                    const Sample& typedArg = own ? typed[filled - 1] : outside;
                    const Sample& baseArg = own ? base[filled - 1] : outside;
                    // For reads, an own buffer is slot 1 of the array itself, so what the read
                    // stores or clears there also shows in the block comparison below.
                    Sample& typedBuffer = own ? typed[1 % filled] : typedOut;
                    Sample& baseBuffer = own ? base[1 % filled] : baseOut;
                    std::int64_t typedResult = 0;
                    std::int64_t baseResult = 0;
                    switch (op) {
                    case kGet:
                        typedResult = typed.GetItemAt(index, typedBuffer);
                        baseResult = base.BaseGet(index, baseBuffer);
                        EXPECT_EQ(typedBuffer, baseBuffer);
                        break;
                    case kAddress:
                        typedResult = typed.Offset(typed.GetItemDataAddress(index));
                        baseResult = base.Offset(base.BaseAddress(index));
                        // The cast selects the const overload, which must find the same address as
                        // the mutable one.
                        EXPECT_EQ(
                            typed.Offset(
                                static_cast<const OpenArray&>(typed).GetItemDataAddress(index)),
                            typedResult);
                        break;
                    case kSet:
                        typedResult = typed.SetAt(index, typedArg);
                        baseResult = base.BaseSet(index, baseArg);
                        break;
                    case kReplace:
                        typedResult = typed.ReplaceItemAt(index, typedArg);
                        // ReplaceItemAt has no counterpart in OpenArray and is held to the base's
                        // SetAt, at indexes past the end as well.
                        baseResult = base.BaseSet(index, baseArg);
                        break;
                    case kAdd:
                        typedResult = typed.AddItem(typedArg);
                        baseResult = base.BaseAdd(baseArg);
                        break;
                    case kInsert:
                        typedResult = typed.InsertItemAt(index, typedArg);
                        baseResult = base.BaseInsert(index, baseArg);
                        break;
                    case kRemove:
                        typedResult = typed.RemoveAt(index);
                        baseResult = base.BaseRemove(index);
                        break;
                    }
                    EXPECT_EQ(typedResult, baseResult);
                    EXPECT_EQ(typed.GetCount(), base.GetCount());
                    EXPECT_EQ(typed.capacity(), base.capacity());
                    // Comparing bytes works because a Sample is three 16-bit fields without
                    // padding, so equal items have equal bytes.
                    EXPECT_EQ(typed.Block(), base.Block());
                }
            }
        }
    }
}

// push_back doubles the capacity; AddItem keeps the base's count + GROWTH_SLACK.
TEST(TypedArrayTest, PushBackGrowsGeometricallyAndAddItemLinearly) {
    CTypedArray<std::int32_t> doubling;
    CTypedArray<std::int32_t> linear;
    std::vector<std::size_t> doublingCapacities;
    std::vector<std::size_t> linearCapacities;
    for (std::int32_t i = 0; i < 50; ++i) {
        doubling.push_back(i);
        linear.AddItem(i);
        // Records a capacity when it differs from the last one seen, so the vectors hold the
        // sequence of growths and not 50 values.
        if (doublingCapacities.empty() || doublingCapacities.back() != doubling.capacity()) {
            doublingCapacities.push_back(doubling.capacity());
        }
        if (linearCapacities.empty() || linearCapacities.back() != linear.capacity()) {
            linearCapacities.push_back(linear.capacity());
        }
    }
    // Each growth doubles: 11, 22, 44, and 88 when the 45th item arrives.
    EXPECT_EQ(doublingCapacities, (std::vector<std::size_t>{11, 22, 44, 88}));
    // The slack is 10: the 1st item asks for 1 and gets 11, the 12th gets 22, the 23rd 33, the
    // 34th 44 and the 45th 55.
    EXPECT_EQ(linearCapacities, (std::vector<std::size_t>{11, 22, 33, 44, 55}));
    // Capacities of 88 and 55 do not matter to equality, which looks at the items.
    EXPECT_TRUE(doubling == linear);
    // The free slots that growth made are zero, as the base keeps them.
    const std::int32_t* slots = doubling.data();
    EXPECT_TRUE(std::all_of(slots + 50, slots + 88, [](std::int32_t v) { return v == 0; }));

    // An insertion into a full array grows the same way.
    CTypedArray<std::int32_t> full(doubling.begin(), doubling.begin() + 11);
    EXPECT_EQ(full.capacity(), 11u);
    full.insert(full.begin(), -1);
    EXPECT_EQ(full.capacity(), 22u);
}

// reserve, resize and clear: the count, the capacity, whether the block stays, and the zeroes.
TEST(TypedArrayTest, ReserveResizeAndClearKeepTheBlockUnlessTheyMustGrow) {
    using Array = CTypedArray<std::int32_t>;
    const struct {
        const char* name;
        // A plain function pointer is enough, since none of the lambdas below captures anything.
        void (*op)(Array&);
        std::size_t size;     // items afterwards
        std::size_t capacity; // slots afterwards
        // Whether data() must still return the address it had before the call.
        bool sameBlock;
    } cases[] = {
        {"reserve within the capacity", [](Array& a) { a.reserve(11); }, 5, 16, true},
        {"reserve beyond it", [](Array& a) { a.reserve(40); }, 5, 40, false},
        // The base's growth adds GROWTH_SLACK slots to the count it is asked for, which must
        // exceed the capacity.
        {"reserve just beyond it", [](Array& a) { a.reserve(17); }, 5, 27, false},
        {"resize to fewer", [](Array& a) { a.resize(2); }, 2, 16, true},
        {"resize to more within the capacity", [](Array& a) { a.resize(9); }, 9, 16, true},
        {"resize beyond the capacity", [](Array& a) { a.resize(30); }, 30, 40, false},
        {"clear", [](Array& a) { a.clear(); }, 0, 16, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Array array{1, 2, 3, 4, 5};
        // The braced list gives a block of 5. Reserving 16 asks the base for 6 items, which
        // exceeds 5, and the slack of 10 makes it exactly 16. From there, 17 would need a request
        // for 7, which does not exceed 16, so 17 itself is requested and gives 27.
        array.reserve(16);
        // The capacities and the block checks in the table all start from 16, so a different start
        // would make them meaningless.
        ASSERT_EQ(array.capacity(), 16u);
        const std::int32_t* block = array.data();
        c.op(array);
        EXPECT_EQ(array.size(), c.size);
        EXPECT_EQ(array.capacity(), c.capacity);
        EXPECT_EQ(array.data() == block, c.sameBlock);
        // Runs over the capacity and not the size, so the free slots are checked too.
        for (std::size_t i = 0; i < c.capacity; ++i) {
            // Slot i keeps i + 1 if it was among the first five items and is still inside the new
            // size. After a resize to 2, slots 0 and 1 hold 1 and 2, and slots 2 to 15 are zero.
            const std::int32_t kept =
                i < std::min<std::size_t>(c.size, 5) ? 1 + std::int32_t(i) : 0;
            EXPECT_EQ(array.data()[i], kept) << "slot " << i;
        }
    }
    Array none;
    // Clearing an array that has no block must not create one.
    none.clear();
    EXPECT_EQ(none.data(), nullptr);
}

// Inserting and erasing at given places in a container and in its standard counterpart: the
// returned iterators and the items must agree.
template <class Container, class Model>
void RunEditScript() {
    // Container and model start equal and take the same steps, so a difference is caught at the
    // step that causes it.
    Container c{1, 2, 3};
    Model m{1, 2, 3};
    const struct {
        bool insert;
        int at; // offset from begin(); -1 for end()
    } steps[] = {{true, 0},  {true, -1}, {true, 2},  {false, 0}, {false, 3}, {true, 1},
                 {false, 4}, {true, -1}, {true, -1}, {true, 3},  {false, 1}};
    // Rises on erasing steps too, so no inserted value repeats and a misplaced item cannot pass
    // for another.
    int value = 10;
    for (const auto& step : steps) {
        // Positions are computed anew at each step, because an edit may move the block and leave
        // older iterators invalid.
        auto cPos = step.at < 0 ? c.end() : std::next(c.begin(), step.at);
        auto mPos = step.at < 0 ? m.end() : std::next(m.begin(), step.at);
        auto cAt = step.insert ? c.insert(cPos, value) : c.erase(cPos);
        auto mAt = step.insert ? m.insert(mPos, value) : m.erase(mPos);
        ++value;
        // Iterators of two different containers cannot be compared, so their distances from
        // begin() are. The seventh step erases the last of five items, where both must give 4, the
        // distance of end().
        EXPECT_EQ(std::distance(c.begin(), cAt), std::distance(m.begin(), mAt));
        // Must hold before the next line, which reads as many items from the model as the
        // container has.
        ASSERT_EQ(c.size(), m.size());
        EXPECT_TRUE(std::equal(c.begin(), c.end(), m.begin()));
    }
    // Erasing the last item gives end().
    EXPECT_TRUE(c.erase(std::prev(c.end())) == c.end());
    // The appended value is a reference into the container itself. The model is one erasure behind
    // at this point and catches up in the next two lines.
    c.push_back(c.front());
    m.erase(std::prev(m.end()));
    m.push_back(m.front());
    EXPECT_EQ(c.back(), m.back());
    c.pop_back();
    m.pop_back();
    // The form with four iterators also compares the lengths.
    EXPECT_TRUE(std::equal(c.rbegin(), c.rend(), m.rbegin(), m.rend()));
    EXPECT_TRUE(std::equal(c.cbegin(), c.cend(), m.cbegin(), m.cend()));
}

TEST(TypedContainersTest, InsertAndEraseReturnWhatTheStandardContainersReturn) {
    RunEditScript<CTypedArray<std::int32_t>, std::vector<std::int32_t>>();
    RunEditScript<CTypedList<std::int32_t>, std::list<std::int32_t>>();
}

// pop_back on an empty container is refused, as the base's removals refuse, and changes nothing.
TEST(TypedContainersTest, PoppingAnEmptyContainerChangesNothing) {
    CTypedArray<std::int32_t> array;
    array.pop_back();
    EXPECT_TRUE(array.empty());
    array.push_back(4);
    array.pop_back();
    EXPECT_TRUE(array.empty());
    // The block stays after the last item is popped, so its first slot can still be read.
    EXPECT_EQ(array.data()[0], 0) << "the slot that fell free is zero";
    array.pop_back();
    EXPECT_EQ(array.size(), 0u);

    CTypedList<std::int32_t> list;
    if (!MINTOW_ASSERTIONS) { // the list's too: the checked mode stops them
        list.pop_back();
        list.pop_front();
    }
    EXPECT_TRUE(list.empty());
    list.push_back(1);
    list.push_front(0);
    list.pop_back();
    // 1 is appended, 0 goes in front and 1 is popped, which leaves a single node at both ends.
    EXPECT_EQ(list.GetHeader(), list.GetTail());
    EXPECT_EQ(list.front(), 0);
    list.pop_front();
    EXPECT_TRUE(list.empty());
    // Removing the last node must reset the header to null, or a later walk would start on a node
    // that is gone.
    EXPECT_EQ(list.GetHeader(), nullptr);
}

// Runs the same construction checks on an array or a list of 32-bit integers, through members and
// iterators that both offer.
template <class Container>
void CheckConstructionFromListsAndRanges() {
    using Items = std::vector<std::int32_t>;
    const Container braced{4, 5, 6};
    EXPECT_EQ(Forwards(braced), (Items{4, 5, 6}));
    const Container none{};
    EXPECT_TRUE(none.empty());

    const Items vector{1, 2, 3};
    EXPECT_EQ(Forwards(Container(vector.begin(), vector.end())), vector);
    // List iterators cannot be subtracted, so the number of items has to be found by walking.
    const std::list<std::int32_t> list{7, 8};
    EXPECT_EQ(Forwards(Container(list.begin(), list.end())), (Items{7, 8}));
    // Stream iterators can be read once, so the items cannot be counted beforehand. Twelve numbers
    // are one more than the 11 slots a first append gives an array, so the array may have to grow
    // while reading.
    std::istringstream text("9 10 11 12 13 14 15 16 17 18 19 20");
    const Container read{std::istream_iterator<std::int32_t>(text),
                         std::istream_iterator<std::int32_t>()};
    EXPECT_EQ(read.size(), 12u);
    EXPECT_EQ(read.back(), 20);
    const Container empty(vector.begin(), vector.begin());
    EXPECT_TRUE(empty.empty());

    Container grown;
    // back_inserter calls push_back for each item, starting from a container with none.
    std::copy(vector.begin(), vector.end(), std::back_inserter(grown));
    EXPECT_EQ(std::size(grown), 3u);
    EXPECT_FALSE(std::empty(grown));
    EXPECT_TRUE(grown == Container(vector.begin(), vector.end()));
}

TEST(TypedContainersTest, ConstructFromInitializerListsAndIteratorRanges) {
    CheckConstructionFromListsAndRanges<CTypedArray<std::int32_t>>();
    CheckConstructionFromListsAndRanges<CTypedList<std::int32_t>>();
    // An initializer list takes a block of exactly its items; a braced single value is an item.
    const CTypedArray<std::int32_t> one{5};
    EXPECT_EQ(one.size(), 1u);
    EXPECT_EQ(one.capacity(), 1u);
    // Empty braces select the default constructor, which takes no block.
    EXPECT_EQ(CTypedArray<std::int32_t>{}.data(), nullptr);
}

// Expects items of 32-bit integers. The noexcept checks matter to std::vector, which copies its
// elements on growth when their move might throw.
template <class Container>
void CheckMovesAndSwaps() {
    static_assert(std::is_nothrow_move_constructible<Container>::value, "noexcept move");
    static_assert(std::is_nothrow_move_assignable<Container>::value, "noexcept move");
    static_assert(std::is_nothrow_swappable<Container>::value, "noexcept swap");
    using Items = std::vector<std::int32_t>;

    Container source{1, 2, 3};
    // Taken before the move, to show that the first item has the same address in its new owner.
    const auto* first = std::addressof(source.front());
    Container moved(std::move(source));
    EXPECT_EQ(std::addressof(moved.front()), first) << "the items are taken over, not copied";
    EXPECT_TRUE(source.empty());
    EXPECT_TRUE(source.begin() == source.end());
    source.push_back(9); // the moved-from container is usable
    EXPECT_EQ(Forwards(source), Items{9});

    Container target{7, 7, 7, 7};
    // The target's own four items must give way to the three it takes over.
    target = std::move(moved);
    EXPECT_EQ(Forwards(target), (Items{1, 2, 3}));
    EXPECT_TRUE(moved.empty());
    Container& alias = target;
    // Moving a container into itself must leave its items as they are.
    target = std::move(alias);
    EXPECT_EQ(Forwards(target), (Items{1, 2, 3}));

    target.swap(source);
    EXPECT_EQ(Forwards(target), Items{9});
    EXPECT_EQ(Forwards(source), (Items{1, 2, 3}));
    // Found through the argument's type, unlike the member call above and std::swap below. The
    // three swaps must all exchange the same two contents, 1, 2, 3 and 9.
    swap(target, source);
    EXPECT_EQ(Forwards(target), (Items{1, 2, 3}));
    std::swap(target, source);
    EXPECT_EQ(Forwards(target), Items{9});
    // Walks backwards to check that the last item and the previous links came over with the swap.
    EXPECT_EQ(Backwards(source), (Items{3, 2, 1}));

    // Copies stay deep.
    Container copy(source);
    EXPECT_NE(std::addressof(copy.front()), std::addressof(source.front()));
    EXPECT_TRUE(copy == source);
}

TEST(TypedContainersTest, MovesAndSwapsHandTheItemsOver) {
    CheckMovesAndSwaps<CTypedArray<std::int32_t>>();
    CheckMovesAndSwaps<CTypedList<std::int32_t>>();
    std::vector<CTypedArray<std::int32_t>> arrays(1);
    arrays[0].push_back(1);
    const std::int32_t* block = arrays[0].data();
    // Growing from 1 to 100 elements relocates the array objects, while the block that the first
    // one owns must stay where it is.
    arrays.resize(100);
    EXPECT_EQ(arrays[0].data(), block) << "a growing vector moves its arrays";
}

// Equality is T's own ==, not the bytes: 0.0 and -0.0 are equal, a NaN equals nothing.
template <class Container>
void CheckEquality() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases below differ from this in the sign of a zero, by a missing item, by an extra one,
    // and by order. The inner parentheses keep the macro from splitting the braces at their
    // commas.
    const Container zeros{0.0, 1.0};
    EXPECT_TRUE(zeros == (Container{-0.0, 1.0}));
    EXPECT_FALSE(zeros != (Container{-0.0, 1.0}));
    EXPECT_TRUE(zeros != (Container{0.0}));
    EXPECT_TRUE(zeros != (Container{0.0, 1.0, 2.0}));
    EXPECT_TRUE(zeros != (Container{1.0, 0.0}));
    // The same NaN on both sides has the same bytes, so a comparison of bytes would wrongly call
    // these equal.
    EXPECT_TRUE((Container{nan}) != (Container{nan}));
    EXPECT_TRUE(Container{} == Container{});
}

TEST(TypedContainersTest, EqualityComparesItemsWithTheirOwnEquality) {
    CheckEquality<CTypedArray<double>>();
    CheckEquality<CTypedList<double>>();
}

TEST(TypedListTest, ConstListOffersItsCountNodesAndItems) {
    CTypedList<Sample> list{S(1), S(2), S(3)};
    const CTypedList<Sample>& view = list;
    EXPECT_EQ(view.GetCount(), 3);
    std::vector<Sample> walked;
    // The const list hands out nodes that can be followed with GetNext, and the null after the
    // tail ends the walk.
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
    // decltype does not evaluate the call, so this checks the return type without looking up a
    // null node.
    static_assert(std::is_same<decltype(view.GetItemData(nullptr)), const Sample*>::value,
                  "a const list hands out const items");
    EXPECT_EQ(*view.GetIterator(view.GetTail()), S(3));
}

TEST(TypedListTest, IteratorsAndNodesConvertBothWays) {
    CTypedList<std::int32_t> list{1, 2, 3, 4, 5, 6};
    CListItem* third = list.GetHeader()->GetNext()->GetNext();
    EXPECT_EQ(list.GetIterator(third).GetNode(), third);
    EXPECT_EQ(*list.GetIterator(third), 3);
    // The null node maps to end(), which can still step back to the last item, 6.
    EXPECT_TRUE(list.GetIterator(nullptr) == list.end());
    EXPECT_EQ(*--list.GetIterator(nullptr), 6);

    // The node an insertion returns becomes an iterator; removing while walking needs no node.
    CListItem* added = list.InsertItemAfter(third, 30);
    // 30 was inserted after the third item, so what follows it is 4.
    EXPECT_EQ(*std::next(list.GetIterator(added)), 4);
    // From 1, 2, 3, 30, 4, 5, 6 the even values go. Taking the next position from erase avoids
    // stepping from a node that no longer exists.
    for (auto it = list.begin(); it != list.end();) {
        it = *it % 2 == 0 ? list.erase(it) : std::next(it);
    }
    EXPECT_EQ(Forwards(list), (Ints{1, 3, 5}));
    EXPECT_EQ(Backwards(list), (Ints{5, 3, 1}));

    // The tail's own payload is the source: 1, 3, 5 becomes 5, 3, 5, with the tail unchanged.
    list.ReplaceItemData(list.GetHeader(), list.back());
    EXPECT_EQ(Forwards(list), (Ints{5, 3, 5}));
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.begin() == list.end());
}

} // namespace
