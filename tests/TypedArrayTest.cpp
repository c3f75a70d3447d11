// SPDX-License-Identifier: MIT
// CTypedArray<T>: its forwarding to the base, its inline paths against the module's, its direct
// block access and iteration, its growth and its copies. The base's own behaviour is ArrayTest's;
// what the array shares with the typed list is TypedContainersTest's.
#include "support/TypedItems.h"

#include <Mintow/TypedArray.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace testsupport;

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

// The typed array with the base's untyped item operations opened beside the typed ones, so that
// one array can be driven through the inline paths and another through the module.
class OpenArray : public CTypedArray<Sample> {
public:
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
    void* BaseAddress(std::int32_t i) const { return CBaseArray::GetItemDataAddress(i); }
    std::int32_t BaseRemove(std::int32_t i) { return CBaseArray::RemoveAt(i); }

    // Every byte of the block, free slots included.
    std::vector<unsigned char> Block() const {
        const unsigned char* at = CBaseArray::data;
        return std::vector<unsigned char>(at, at + capacity() * sizeof(Sample));
    }
    // An address as an offset into the block, or -1 for null.
    std::ptrdiff_t Offset(const void* p) const {
        return p == nullptr ? -1 : static_cast<const unsigned char*>(p) - CBaseArray::data;
    }
};

// Every inline path against the module's own, on empty, partly filled and full arrays, at every
// kind of index, with an outside item and with an item of the array itself as the argument.
TEST(TypedArrayTest, InlinePathsLeaveExactlyWhatTheBaseLeaves) {
    enum Op { kGet, kAddress, kSet, kReplace, kAdd, kInsert, kRemove };
    const char* const names[] = {"GetItemAt", "GetItemDataAddress", "SetAt",   "ReplaceItemAt",
                                 "AddItem",   "InsertItemAt",       "RemoveAt"};
    for (int filled : {0, 4, 11}) {
        for (int op = kGet; op <= kRemove; ++op) {
            for (std::int32_t index : {-1, 0, 2, filled - 1, filled, filled + 1, 12}) {
                for (bool own : {false, true}) {
                    if (own && filled == 0) {
                        continue;
                    }
                    SCOPED_TRACE(testing::Message() << names[op] << " at " << index << " of "
                                                    << filled << (own ? ", own item" : ""));
                    OpenArray typed;
                    OpenArray base;
                    for (int i = 0; i < filled; ++i) {
                        base.BaseAdd(S(i + 1));
                        typed.BaseAdd(S(i + 1));
                    }
                    const Sample outside = S(77);
                    Sample typedOut = S(9);
                    Sample baseOut = S(9);
                    const Sample& typedArg = own ? typed[filled - 1] : outside;
                    const Sample& baseArg = own ? base[filled - 1] : outside;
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
                    EXPECT_EQ(typed.Block(), base.Block());
                }
            }
        }
    }
}

// Items with bytes outside their value: padding, and floating-point values, whose copy through
// a register may quieten a signalling NaN. The appends store them byte for byte, as the base
// copies items, into a free slot and across growth alike.
struct Padded {
    char tag;
    std::int32_t value;
};

// The item is made from its bytes in place: a float returned by value may pass through an x87
// register on 32-bit x86, which would change the bytes before the array sees them.
template <class T>
void ExpectAppendsKeepEveryByte(const std::vector<unsigned char>& bytes) {
    ASSERT_EQ(bytes.size(), sizeof(T));
    T item;
    std::memcpy(static_cast<void*>(&item), bytes.data(), sizeof(T));
    const struct {
        const char* name;
        void (*append)(CTypedArray<T>&, const T&);
    } calls[] = {
        {"push_back", [](CTypedArray<T>& a, const T& x) { a.push_back(x); }},
        {"insert at end()", [](CTypedArray<T>& a, const T& x) { a.insert(a.end(), x); }},
        {"AddItem", [](CTypedArray<T>& a, const T& x) { a.AddItem(x); }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        // The first append and the twelfth grow the block; the others store in a free slot.
        CTypedArray<T> array;
        for (int i = 0; i < 12; ++i) {
            call.append(array, item);
        }
        for (std::size_t i = 0; i < array.size(); ++i) {
            EXPECT_EQ(std::memcmp(array.data() + i, bytes.data(), sizeof(T)), 0) << "slot " << i;
        }
    }
}

TEST(TypedArrayTest, AppendsKeepEveryByteOfPaddingAndFloatingPointItems) {
    static_assert(sizeof(Padded) == 8, "three bytes of padding after the tag");
    ExpectAppendsKeepEveryByte<Padded>({'x', 0xA5, 0x5A, 0xC3, 7, 0, 0, 0});
    static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE single and double");
    // Signalling NaNs (the quiet bit clear, a payload set) where the bytes are little-endian;
    // big-endian, other values, whose bytes must arrive the same.
    ExpectAppendsKeepEveryByte<float>({0x01, 0x00, 0xA0, 0x7F});
    ExpectAppendsKeepEveryByte<double>({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0x7F});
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
        if (doublingCapacities.empty() || doublingCapacities.back() != doubling.capacity()) {
            doublingCapacities.push_back(doubling.capacity());
        }
        if (linearCapacities.empty() || linearCapacities.back() != linear.capacity()) {
            linearCapacities.push_back(linear.capacity());
        }
    }
    EXPECT_EQ(doublingCapacities, (std::vector<std::size_t>{11, 22, 44, 88}));
    EXPECT_EQ(linearCapacities, (std::vector<std::size_t>{11, 22, 33, 44, 55}));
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
        void (*op)(Array&);
        std::size_t size;     // items afterwards
        std::size_t capacity; // slots afterwards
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
        array.reserve(16);
        ASSERT_EQ(array.capacity(), 16u);
        const std::int32_t* block = array.data();
        c.op(array);
        EXPECT_EQ(array.size(), c.size);
        EXPECT_EQ(array.capacity(), c.capacity);
        EXPECT_EQ(array.data() == block, c.sameBlock);
        for (std::size_t i = 0; i < c.capacity; ++i) {
            const std::int32_t kept =
                i < std::min<std::size_t>(c.size, 5) ? 1 + std::int32_t(i) : 0;
            EXPECT_EQ(array.data()[i], kept) << "slot " << i;
        }
    }
    Array none;
    none.clear();
    EXPECT_EQ(none.data(), nullptr);
}

// pop_back zeroes the slot it frees, as the base's removals do.
TEST(TypedArrayTest, PopBackZeroesTheSlotItFrees) {
    CTypedArray<std::int32_t> array;
    array.push_back(4);
    array.pop_back();
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(array.data()[0], 0) << "the slot that fell free is zero";
}

// An initializer list takes a block of exactly its items; a braced single value is an item.
TEST(TypedArrayTest, InitializerListTakesABlockOfExactlyItsItems) {
    const CTypedArray<std::int32_t> one{5};
    EXPECT_EQ(one.size(), 1u);
    EXPECT_EQ(one.capacity(), 1u);
    EXPECT_EQ(CTypedArray<std::int32_t>{}.data(), nullptr);
}

TEST(TypedArrayTest, AGrowingVectorMovesItsArrays) {
    std::vector<CTypedArray<std::int32_t>> arrays(1);
    arrays[0].push_back(1);
    const std::int32_t* block = arrays[0].data();
    arrays.resize(100);
    EXPECT_EQ(arrays[0].data(), block) << "a growing vector moves its arrays";
}

} // namespace
