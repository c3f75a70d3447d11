// SPDX-License-Identifier: MIT
// CTypedArray<T>'s sequence-container members against std::vector: every member on an array
// with free slots and on a full one, read back byte by byte over the whole block, so that a
// copy a byte short (the last byte of every item here is not zero), a byte long (it shows in the
// next slot, which must still be zero or the next item) or a slot off fails; then the capacity
// each growth takes, and the calls that only the typed layer has. The comparisons, erase and
// erase_if and the const and reverse access are the typed containers' shared members, tested
// once for both in TypedContainersTest.
#include "support/SinglePass.h"
#include "support/TypedItems.h"

#include <Mintow/TypedArray.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <forward_list>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <vector>
#if __cplusplus >= 202002L && defined(__has_include)
#if __has_include(<span>)
#include <span>
#endif
#endif

namespace {

// Seven bytes, none of them zero: the item size is odd, so that slot offsets are not rounded.
struct Item {
    unsigned char b[7];
    // The struct is seven unsigned chars, so it has no padding and an alignment of one: memcmp
    // sees the whole value, and an item may be read at an odd byte offset.
    friend bool operator==(const Item& x, const Item& y) { return std::memcmp(x.b, y.b, 7) == 0; }
    // Prints the first and last byte as numbers, because an unsigned char would go out as a
    // character: Make(0) shows as Item(1..7).
    friend std::ostream& operator<<(std::ostream& out, const Item& x) {
        return out << "Item(" << int(x.b[0]) << ".." << int(x.b[6]) << ")";
    }
};
static_assert(sizeof(Item) == 7, "an odd item size");

// Item i carries on the byte series where item i - 1 stopped: Make(0) is 1 to 7, Make(1) is 8 to
// 14. Values stay within 1 to 250 for i of 0 or more; a negative i could give a zero byte. Items 0
// to 249 all differ.
Item Make(int i) {
    Item item;
    for (int k = 0; k < 7; ++k) {
        // The remainder wraps inside an item too: Make(35) starts at 245 + 1 = 246, reaches 250 at
        // its fifth byte and ends with 1 and 2.
        item.b[k] = static_cast<unsigned char>((i * 7 + k) % 250 + 1);
    }
    return item;
}

using Array = CTypedArray<Item>;
using Model = std::vector<Item>;

// Consecutive items make one running series of bytes. In Items(0, 5) the byte at offset p is p +
// 1, for p from 0 to 34, so a copy that is off by a byte cannot match.
Model Items(int from, int n) {
    Model items;
    for (int i = 0; i < n; ++i) {
        items.push_back(Make(from + i));
    }
    return items;
}

// The whole block: the items, byte for byte, then every free slot zero.
void ExpectBlock(const Array& array, const Model& model) {
    // An ASSERT leaves only this function, so a wrong count ends the check before the loops index
    // the model or read past the block. The caller goes on with its next row.
    ASSERT_EQ(array.size(), model.size());
    ASSERT_EQ(array.GetSize(), static_cast<std::int32_t>(model.size()));
    ASSERT_GE(array.capacity(), array.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(array.data());
    for (std::size_t i = 0; i < model.size(); ++i) {
        EXPECT_EQ(std::memcmp(bytes + i * sizeof(Item), model[i].b, sizeof(Item)), 0)
            << "item " << i;
    }
    // Starts at the first byte after the last item. With 5 items in 40 slots it reads bytes 35 to
    // 279; in a full block it reads nothing. It stops at the first byte that is not zero, where
    // the loop above reports each wrong item.
    for (std::size_t at = model.size() * sizeof(Item); at < array.capacity() * sizeof(Item); ++at) {
        ASSERT_EQ(bytes[at], 0) << "free byte " << at;
    }
}

// n items, in a block of exactly n slots (full) or of 40 (with free slots).
Array Start(int n, bool full) {
    // SetData gives a block of exactly n slots, which the growth test asserts before it relies on
    // it. With n = 0 and full, the array has no slots at all.
    const Model items = Items(0, n);
    Array array;
    array.SetData(items.data(), static_cast<std::int32_t>(n));
    if (!full) {
        // With the item counts used here, 40 is above both twice the capacity and the capacity
        // plus 11, so the reserve gives 40 slots and no larger block.
        array.reserve(40);
    }
    return array;
}

using Single = testsupport::SinglePass<Item, Make>;

// f called with the bytes of `item` as seven arguments: the members of the aggregate, for
// emplace of an aggregate from several arguments.
template <class F>
decltype(auto) WithMembers(const Item& item, F f) {
    // decltype(auto) keeps a reference that f returns, so a caller can compare the address of the
    // item made. The callers' lambdas take the bytes by value, so nothing refers to the temporary
    // item afterwards.
    return f(item.b[0], item.b[1], item.b[2], item.b[3], item.b[4], item.b[5], item.b[6]);
}

// The item at byte `offset` of the array's block, across two slots unless the offset is a
// multiple of the item size.
Item& At(Array& a, std::size_t offset) {
    // Offset 8 gives bytes 8 to 14, which is slot 1 without its first byte plus the first byte of
    // slot 2. The offset plus seven must stay within the block.
    return *reinterpret_cast<Item*>(reinterpret_cast<unsigned char*>(a.data()) + offset);
}

// Each row applies op to a fresh array and the matching change to a vector, both starting as items
// 0 to 4, and then compares the two. An op also checks what its call returns, which the final
// comparison cannot see. To add a member, add a row with both halves.
TEST(TypedArraySurface, EveryMemberLeavesTheItemsOfStdVectorAndZeroFreeSlots) {
    // Items 100 to 104 share no value with the array's own items 0 to 4, so a row that inserts
    // them cannot pass by copying from the array itself.
    const Model five = Items(100, 5);
    const std::deque<Item> deque(five.begin(), five.end());
    const struct {
        const char* name;
        std::function<void(Array&)> op;
        std::function<void(Model&)> model;
    } cases[] = {
        {"push_back", [](Array& a) { a.push_back(Make(50)); },
         [](Model& m) { m.push_back(Make(50)); }},
        {"push_back of its own item", [](Array& a) { a.push_back(a[1]); },
         [](Model& m) { m.push_back(Model(m)[1]); }},
        {"emplace_back", [](Array& a) { EXPECT_EQ(a.emplace_back(Make(51)), Make(51)); },
         [](Model& m) { m.push_back(Make(51)); }},
        {"emplace_back of its own item",
         [](Array& a) {
             // In the full run the array has to grow while a[2] still refers into its present
             // block, so the value must outlive the move. The model reads its item from a copy of
             // the vector for the same reason.
             const Item& made = a.emplace_back(a[2]);
             EXPECT_EQ(&made, &a.back());
         },
         [](Model& m) { m.push_back(Model(m)[2]); }},
        {"emplace_back, value-initialised", [](Array& a) { a.emplace_back(); },
         [](Model& m) { m.push_back(Item{}); }},
        {"emplace_back of an aggregate's members",
         [](Array& a) {
             // Seven separate bytes build one aggregate. The lambda states Item& as its return
             // type, since without it the result would be a copy and the address check below would
             // fail.
             Item& made =
                 WithMembers(Make(58), [&](auto... b) -> Item& { return a.emplace_back(b...); });
             EXPECT_EQ(&made, &a.back());
         },
         [](Model& m) { m.push_back(Make(58)); }},
        {"AddItem", [](Array& a) { EXPECT_EQ(a.AddItem(Make(52)), 5); },
         [](Model& m) { m.push_back(Make(52)); }},
        {"insert in the middle",
         [](Array& a) {
             // The iterator returned is compared with begin() read after the call: in the full run
             // the insertion takes a larger block, and an earlier begin() would point into the
             // former one.
             const Item* at = a.insert(a.begin() + 2, Make(53));
             EXPECT_EQ(at, a.begin() + 2);
         },
         [](Model& m) { m.insert(m.begin() + 2, Make(53)); }},
        {"insert at the end",
         [](Array& a) {
             const Item* at = a.insert(a.end(), Make(73));
             EXPECT_EQ(at, a.end() - 1);
         },
         [](Model& m) { m.push_back(Make(73)); }},
        {"insert its own item at the end", [](Array& a) { a.insert(a.cend(), a[0]); },
         [](Model& m) { m.push_back(Model(m)[0]); }},
        {"insert its own moved item", [](Array& a) { a.insert(a.begin() + 1, a[3]); },
         [](Model& m) { m.insert(m.begin() + 1, Model(m)[3]); }},
        {"emplace at the front", [](Array& a) { a.emplace(a.begin(), Make(54)); },
         [](Model& m) { m.insert(m.begin(), Make(54)); }},
        {"emplace of an aggregate's members",
         [](Array& a) {
             const Item* at =
                 WithMembers(Make(59), [&](auto... b) { return a.emplace(a.begin() + 2, b...); });
             EXPECT_EQ(at, a.begin() + 2);
         },
         [](Model& m) { m.insert(m.begin() + 2, Make(59)); }},
        {"InsertItemAt", [](Array& a) { EXPECT_EQ(a.InsertItemAt(4, Make(55)), 4); },
         [](Model& m) { m.insert(m.begin() + 4, Make(55)); }},
        {"insert n copies",
         [](Array& a) {
             // The four copies take slots 3 to 6 and the former items 3 and 4 move to slots 7 and
             // 8. The result points to the first copy.
             const Item* at = a.insert(a.begin() + 3, 4, Make(56));
             EXPECT_EQ(at, a.begin() + 3);
         },
         [](Model& m) { m.insert(m.begin() + 3, 4, Make(56)); }},
        {"insert n copies of its own item", [](Array& a) { a.insert(a.begin(), 3, a[4]); },
         [](Model& m) { m.insert(m.begin(), 3, Model(m)[4]); }},
        {"insert 0 copies",
         [](Array& a) {
             // With nothing to insert, the result is the place itself, here the end.
             const Item* at = a.insert(a.end(), 0, Make(57));
             EXPECT_EQ(at, a.end());
         },
         [](Model&) {}},
        {"insert a pointer range",
         [&](Array& a) {
             const Item* at = a.insert(a.begin() + 1, five.data(), five.data() + 5);
             EXPECT_EQ(at, a.begin() + 1);
         },
         [&](Model& m) { m.insert(m.begin() + 1, five.begin(), five.end()); }},
        {"insert a vector's range", [&](Array& a) { a.insert(a.end(), five.begin(), five.end()); },
         [&](Model& m) { m.insert(m.end(), five.begin(), five.end()); }},
        {"insert a deque's range",
         [&](Array& a) { a.insert(a.begin() + 4, deque.begin(), deque.end()); },
         [&](Model& m) { m.insert(m.begin() + 4, five.begin(), five.end()); }},
        {"insert a single-pass range",
         [](Array& a) { a.insert(a.begin() + 2, Single(60), Single(63)); },
         [](Model& m) {
             // Single(63) is the end of the range and is not inserted, so three items go in.
             m.insert(m.begin() + 2, {Make(60), Make(61), Make(62)});
         }},
        {"insert a braced list",
         [](Array& a) {
             a.insert(a.begin() + 5, {Make(64), Make(65)});
         },
         [](Model& m) {
             m.insert(m.begin() + 5, {Make(64), Make(65)});
         }},
        {"insert a pointer range into the emptied array, within its capacity",
         [&](Array& a) {
             a.clear();
             // clear keeps the block. In the full run it has five slots for five items, so the
             // insertion fits exactly and must not take another block; the pointer returned is
             // then the start of the same block.
             const Item* block = a.data();
             const Item* at = a.insert(a.end(), five.data(), five.data() + 5);
             EXPECT_EQ(at, block) << "the block stays";
         },
         [&](Model& m) { m = five; }},
        {"insert an empty range",
         [&](Array& a) {
             const Item* at = a.insert(a.begin() + 2, five.data(), five.data());
             EXPECT_EQ(at, a.begin() + 2);
         },
         [](Model&) {}},
        // Its own items, before, across and after the place of insertion.
        {"insert its own items before the place",
         [](Array& a) { a.insert(a.begin() + 3, a.data(), a.data() + 2); },
         [](Model& m) {
             // A vector may not insert a range of its own, so the model inserts from a copy. Items
             // 0 1 2 3 4 become 0 1 2 0 1 3 4; the source lies before the gap and does not move.
             const Model c(m);
             m.insert(m.begin() + 3, c.begin(), c.begin() + 2);
         }},
        {"insert its own items across the place",
         [](Array& a) { a.insert(a.begin() + 2, a.data() + 1, a.data() + 4); },
         [](Model& m) {
             // The hard case: item 1 stays while items 2 and 3 are shifted by three slots to open
             // the gap, so the source is split in two. The result is 0 1 1 2 3 2 3 4.
             const Model c(m);
             m.insert(m.begin() + 2, c.begin() + 1, c.begin() + 4);
         }},
        {"insert its own items after the place",
         [](Array& a) { a.insert(a.begin() + 1, a.data() + 2, a.data() + 5); },
         [](Model& m) {
             // All of the source shifts by three slots before it can be copied into the gap. The
             // result is 0 2 3 4 1 2 3 4.
             const Model c(m);
             m.insert(m.begin() + 1, c.begin() + 2, c.end());
         }},
        {"erase one",
         [](Array& a) {
             const Item* at = a.erase(a.begin() + 1);
             EXPECT_EQ(at, a.begin() + 1);
         },
         [](Model& m) { m.erase(m.begin() + 1); }},
        {"erase the last",
         [](Array& a) {
             // Erasing the last item returns the new end, so end() is read again after the call.
             const Item* at = a.erase(a.end() - 1);
             EXPECT_EQ(at, a.end());
         },
         [](Model& m) { m.erase(m.end() - 1); }},
        {"erase a range",
         [](Array& a) {
             const Item* at = a.erase(a.begin() + 1, a.begin() + 3);
             EXPECT_EQ(at, a.begin() + 1);
         },
         [](Model& m) { m.erase(m.begin() + 1, m.begin() + 3); }},
        {"erase to the end",
         [](Array& a) {
             const Item* at = a.erase(a.begin() + 2, a.end());
             EXPECT_EQ(at, a.end());
         },
         [](Model& m) { m.erase(m.begin() + 2, m.end()); }},
        {"erase everything", [](Array& a) { a.erase(a.begin(), a.end()); },
         [](Model& m) { m.clear(); }},
        {"erase an empty range",
         [](Array& a) {
             const Item* at = a.erase(a.begin() + 3, a.begin() + 3);
             EXPECT_EQ(at, a.begin() + 3);
         },
         [](Model&) {}},
        {"RemoveAt", [](Array& a) { EXPECT_EQ(a.RemoveAt(0), 4); },
         [](Model& m) { m.erase(m.begin()); }},
        {"pop_back", [](Array& a) { a.pop_back(); }, [](Model& m) { m.pop_back(); }},
        {"SetAt within the count", [](Array& a) { EXPECT_EQ(a.SetAt(4, Make(66)), 4); },
         [](Model& m) { m[4] = Make(66); }},
        {"SetAt of its own item",
         [](Array& a) {
             // The first call copies a slot onto itself and must change nothing, which is why the
             // model has only the second assignment.
             a.SetAt(2, a[2]);
             a.SetAt(0, a[3]);
         },
         [](Model& m) { m[0] = m[3]; }},
        // An item read from, or written to, bytes across two slots overlaps the slot copied;
        // the copy is as if through a buffer, as the base's byte copies are.
        {"SetAt and GetItemAt with an item across two slots",
         [](Array& a) {
             auto* bytes = reinterpret_cast<unsigned char*>(a.data());
             // Bytes 10 to 16 go to slot 1, bytes 7 to 13, so four bytes overlap. The next call
             // copies slot 3, bytes 21 to 27, to bytes 18 to 24, which overlap by four as well.
             a.SetAt(1, *reinterpret_cast<const Item*>(bytes + 10));
             a.GetItemAt(3, *reinterpret_cast<Item*>(bytes + 18));
         },
         [](Model& m) {
             auto* bytes = reinterpret_cast<unsigned char*>(m.data());
             std::memmove(bytes + 7, bytes + 10, 7);
             std::memmove(bytes + 18, bytes + 21, 7);
         }},
        // Items a byte from the slot on either side, then (next row) items sharing one byte
        // with it: the nearest and the farthest that an overlapping copy lies. Both take memmove.
        // Many a memcpy copies so few bytes right even when they overlap, so the bytes alone may
        // not tell; a checking memcpy (AddressSanitizer's) stops on the overlap.
        {"SetAt and GetItemAt with an item across two slots, a byte from the slot",
         [](Array& a) {
             // The four calls cover both directions of both members: a source one byte after its
             // slot (8 against 7) and one before (20 against 21), then a destination one byte
             // after (1 against 0) and one before (13 against 14).
             a.SetAt(1, At(a, 8));
             a.SetAt(3, At(a, 20));
             a.GetItemAt(0, At(a, 1));
             a.GetItemAt(2, At(a, 13));
         },
         [](Model& m) {
             auto* bytes = reinterpret_cast<unsigned char*>(m.data());
             // The moves must keep the order of the calls above, because they touch each other's
             // bytes: the third writes byte 7, which the first has just set.
             std::memmove(bytes + 7, bytes + 8, 7);
             std::memmove(bytes + 21, bytes + 20, 7);
             std::memmove(bytes + 1, bytes + 0, 7);
             std::memmove(bytes + 13, bytes + 14, 7);
         }},
        {"SetAt and GetItemAt with an item across two slots, sharing one byte",
         [](Array& a) {
             // The byte shared is 13 for slot 1, 21 for slot 3, 6 for slot 0 and 28 for slot 4: in
             // each call the last byte of one side is the first byte of the other.
             a.SetAt(1, At(a, 13));
             a.SetAt(3, At(a, 15));
             a.GetItemAt(0, At(a, 6));
             a.GetItemAt(4, At(a, 22));
         },
         [](Model& m) {
             auto* bytes = reinterpret_cast<unsigned char*>(m.data());
             std::memmove(bytes + 7, bytes + 13, 7);
             std::memmove(bytes + 21, bytes + 15, 7);
             std::memmove(bytes + 6, bytes + 0, 7);
             std::memmove(bytes + 22, bytes + 28, 7);
         }},
        {"operator[] and at",
         [](Array& a) {
             a[1] = Make(67);
             a.at(2) = Make(68);
         },
         [](Model& m) {
             m[1] = Make(67);
             m[2] = Make(68);
         }},
        {"front and back",
         [](Array& a) {
             a.front() = Make(69);
             a.back() = Make(70);
         },
         [](Model& m) {
             m.front() = Make(69);
             m.back() = Make(70);
         }},
        {"assign fewer copies", [](Array& a) { a.assign(2, Make(71)); },
         [](Model& m) { m.assign(2, Make(71)); }},
        {"assign more copies", [](Array& a) { a.assign(9, Make(72)); },
         [](Model& m) { m.assign(9, Make(72)); }},
        {"assign copies of its own item", [](Array& a) { a.assign(7, a[4]); },
         [](Model& m) { m.assign(7, Model(m)[4]); }},
        {"assign a pointer range", [&](Array& a) { a.assign(five.data() + 1, five.data() + 4); },
         [&](Model& m) { m.assign(five.begin() + 1, five.begin() + 4); }},
        {"assign a longer pointer range",
         [](Array& a) {
             // Twelve items are more than the full block's five slots but fit in the 40, so the
             // two runs cover both the growing and the staying assignment.
             const Model more = Items(80, 12);
             a.assign(more.data(), more.data() + 12);
         },
         [](Model& m) { m = Items(80, 12); }},
        {"assign a deque's range", [&](Array& a) { a.assign(deque.begin(), deque.end()); },
         [&](Model& m) { m = five; }},
        {"assign a single-pass range", [](Array& a) { a.assign(Single(90), Single(96)); },
         [](Model& m) { m = Items(90, 6); }},
        {"assign a braced list", [](Array& a) { a.assign({Make(73)}); },
         [](Model& m) { m = {Make(73)}; }},
        {"assign its own tail", [](Array& a) { a.assign(a.data() + 2, a.data() + 5); },
         [](Model& m) { m.erase(m.begin(), m.begin() + 2); }},
        {"assign an empty range", [&](Array& a) { a.assign(five.data(), five.data()); },
         [](Model& m) { m.clear(); }},
        {"resize smaller", [](Array& a) { a.resize(2); }, [](Model& m) { m.resize(2); }},
        {"resize larger", [](Array& a) { a.resize(8); }, [](Model& m) { m.resize(8); }},
        {"resize larger with a value", [](Array& a) { a.resize(9, Make(74)); },
         [](Model& m) { m.resize(9, Make(74)); }},
        {"resize larger with its own item", [](Array& a) { a.resize(30, a[1]); },
         [](Model& m) { m.resize(30, Model(m)[1]); }},
        {"resize smaller with a value", [](Array& a) { a.resize(3, Make(75)); },
         [](Model& m) { m.resize(3); }},
        {"clear", [](Array& a) { a.clear(); }, [](Model& m) { m.clear(); }},
        {"shrink_to_fit",
         [](Array& a) {
             a.shrink_to_fit();
             // Five slots are expected in both runs: the full block has that many already, the
             // other comes down from 40.
             EXPECT_EQ(a.capacity(), 5u);
         },
         [](Model&) {}},
        {"copy construction",
         [](Array& a) {
             // The array is emptied and then filled from the copy, so its items come back only if
             // the copy holds its own. The copy has five slots even when its source has 40.
             const Array copy(a);
             a.RemoveAll();
             a = copy;
             EXPECT_EQ(copy.capacity(), 5u);
         },
         [](Model&) {}},
        {"CloneFrom",
         [](Array& a) {
             // The clone starts with two items of its own, which must be replaced. The swap puts
             // the clone into a, so that the comparison after the row reads the clone and not its
             // source.
             Array other{Make(76), Make(77)};
             other.CloneFrom(&a);
             a.swap(other);
         },
         [](Model&) {}},
        {"assignment from a braced list",
         [](Array& a) {
             a = {Make(78), Make(79)};
         },
         [](Model& m) {
             m = {Make(78), Make(79)};
         }},
    };
    // The full run makes adding members take a new block; the run with free slots makes them work
    // within the block, as long as 40 slots suffice.
    for (const bool full : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (full ? ", full" : ", with free slots"));
            Array array = Start(5, full);
            Model model = Items(0, 5);
            c.op(array);
            c.model(model);
            ExpectBlock(array, model);
        }
    }
}

// Each growth's capacity, from full arrays of a few capacities c: the geometric members take
// max(needed, 2c, c + 11), the others what the header says they take.
TEST(TypedArraySurface, GrowthTakesTheCapacityTheHeaderStates) {
    // In the rows below, the linear members take ten slots beyond the count they need: AddItem
    // needs c + 1 and takes c + 11, resize by 3 needs c + 3 and takes c + 13.
    const Model many = Items(0, 100);
    const std::deque<Item> manyDeque(many.begin(), many.end());
    const struct {
        const char* name;
        std::function<void(Array&)> op;
        std::function<std::size_t(std::size_t)> capacity;
    } cases[] = {
        {"push_back", [](Array& a) { a.push_back(Make(1)); },
         [](std::size_t c) { return std::max(2 * c, c + 11); }},
        {"emplace_back", [](Array& a) { a.emplace_back(Make(1)); },
         [](std::size_t c) { return std::max(2 * c, c + 11); }},
        {"insert at the end", [](Array& a) { a.insert(a.end(), Make(1)); },
         [](std::size_t c) { return std::max(2 * c, c + 11); }},
        {"insert", [](Array& a) { a.insert(a.begin(), Make(1)); },
         [](std::size_t c) { return std::max(2 * c, c + 11); }},
        {"insert 30 copies", [](Array& a) { a.insert(a.begin(), 30, Make(1)); },
         [](std::size_t c) {
             // Which term wins depends on c: from 10 slots the result is max(20, 21, 40) = 40, the
             // count needed, and from 40 slots it is max(80, 51, 70) = 80, the doubling.
             return std::max({2 * c, c + 11, c + 30});
         }},
        {"insert 100 from a deque",
         [&](Array& a) { a.insert(a.end(), manyDeque.begin(), manyDeque.end()); },
         [](std::size_t c) {
             return std::max({2 * c, c + 11, c + 100});
         }},
        {"insert 100 from a pointer range",
         [&](Array& a) { a.insert(a.end(), many.data(), many.data() + 100); },
         [](std::size_t c) {
             // From 40 slots this is max(80, 51, 140) = 140. From no slots the result is the 100
             // items needed.
             return c == 0 ? 100 : std::max({2 * c, c + 11, c + 100});
         }},
        {"AddItem (linear)", [](Array& a) { a.AddItem(Make(1)); },
         [](std::size_t c) { return c + 11; }},
        {"resize by 3 (linear)", [](Array& a) { a.resize(a.size() + 3); },
         [](std::size_t c) { return c + 13; }},
        {"reserve 2c + 1", [](Array& a) { a.reserve(2 * a.capacity() + 1); },
         [](std::size_t c) { return std::max(2 * c + 1, c + 11); }},
        {"assign 100 copies", [](Array& a) { a.assign(100, Make(1)); },
         [](std::size_t) { return std::size_t{100}; }},
        {"assign 100 from a pointer range",
         [&](Array& a) { a.assign(many.data(), many.data() + 100); },
         [](std::size_t) { return std::size_t{100}; }},
        {"assign 100 from a deque", [&](Array& a) { a.assign(manyDeque.begin(), manyDeque.end()); },
         [](std::size_t) { return std::size_t{100}; }},
    };
    // The capacities lie on both sides of 11, where 2c and c + 11 are equal. One push_back takes 0
    // to 11, 1 to 12 and 10 to 21 by the added slack, and 40 to 80 by doubling.
    for (const int c : {0, 1, 10, 40}) {
        for (const auto& cs : cases) {
            SCOPED_TRACE(testing::Message() << cs.name << ", capacity " << c);
            Array array = Start(c, true);
            // The expected values are all functions of c, and the array must be full for an added
            // item to force growth, so the row means nothing unless it starts with exactly c
            // slots.
            ASSERT_EQ(array.capacity(), static_cast<std::size_t>(c));
            cs.op(array);
            EXPECT_EQ(array.capacity(), cs.capacity(static_cast<std::size_t>(c)));
        }
    }
}

TEST(TypedArraySurface, ConstructorsHoldTheItemsInTheBlockTheyTake) {
    // Twelve is one more than the 11 slots that the rows expect for a few zero items or copies, so
    // a block of exactly 12 can be told from that minimum.
    const Model twelve = Items(0, 12);
    // A forward list can be walked twice, so its items can be counted first, and 12 slots are
    // expected. The single-pass row expects 22, which is what push_back's growth gives for twelve
    // items: 0 to 11, then 11 to 22.
    const std::forward_list<Item> listed(twelve.begin(), twelve.end());
    const struct {
        const char* name;
        std::function<Array()> make;
        Model items;
        std::size_t capacity;
    } cases[] = {
        {"default", [] { return Array(); }, {}, 0},
        {"n zero items", [] { return Array(3); }, Model(3), 11},
        {"n zero items, n beyond the slack", [] { return Array(12); }, Model(12), 12},
        {"no items", [] { return Array(0); }, {}, 0},
        {"n copies", [] { return Array(4, Make(9)); }, Model(4, Make(9)), 11},
        {"braced list",
         [] {
             return Array{Make(1), Make(2)};
         },
         {Make(1), Make(2)},
         2},
        {"pointer range", [&] { return Array(twelve.data(), twelve.data() + 12); }, twelve, 12},
        {"forward list range", [&] { return Array(listed.begin(), listed.end()); }, twelve, 12},
        {"single-pass range", [] { return Array(Single(0), Single(12)); }, twelve, 22},
        {"empty range", [&] { return Array(twelve.data(), twelve.data()); }, {}, 0},
        {"empty braced list", [] { return Array(std::initializer_list<Item>{}); }, {}, 0},
#if defined(__cpp_lib_span) && __cpp_lib_span >= 202002L
        // A contiguous iterator that is no pointer.
        {"std::span's range",
         [&] {
             // The range has three items and must take exactly three slots, as the pointer range
             // does, not the 11 that three zero items take.
             const std::span<const Item> three(twelve.data(), 3);
             return Array(three.begin(), three.end());
         },
         Items(0, 3), 3},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Array array = c.make();
        ExpectBlock(array, c.items);
        EXPECT_EQ(array.capacity(), c.capacity);
        EXPECT_EQ(array.data() == nullptr, c.items.empty()) << "a block only for items";
    }
    static_assert(std::is_nothrow_default_constructible<Array>::value, "as std::vector's");
    // The limit is on the block's bytes, which must fit a signed 32-bit count: 2147483647 / 7
    // rounds down to 306783378 items. For a one-byte item the two numbers are the same.
    EXPECT_EQ(Array().max_size(), std::size_t{0x7fffffff} / 7);
    EXPECT_EQ(CTypedArray<char>().max_size(), std::size_t{0x7fffffff});
#if defined(__cpp_deduction_guides)
    // The parentheses matter: with braces, deduction would look at the braced-list constructor
    // first and take the two iterators as the items.
    const CTypedArray deduced(twelve.begin(), twelve.end());
    static_assert(std::is_same<decltype(deduced), const Array>::value, "deduced from the range");
    EXPECT_EQ(deduced.size(), 12u);
#endif
}

// shrink_to_fit leaves a capacity of exactly the count, from any capacity above it, and gives the
// block up for no items.
TEST(TypedArraySurface, ShrinkToFitLeavesExactlyTheCount) {
    const struct {
        int items;
        int free;
    } cases[] = {{3, 0}, {3, 1}, {3, 13}, {1, 1}, {0, 11}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " items and " << c.free << " free slots");
        // Fills items + free slots, and the resize then cuts the count while the block stays. The
        // row {3, 13} starts with 16 items in 16 slots and keeps 3, which leaves 13 free.
        Array array = Start(c.items + c.free, true);
        array.resize(static_cast<std::size_t>(c.items));
        array.shrink_to_fit();
        EXPECT_EQ(array.capacity(), static_cast<std::size_t>(c.items));
        ExpectBlock(array, Items(0, c.items));
        EXPECT_EQ(array.data() == nullptr, c.items == 0);
    }
}

// A copy takes a block of exactly the count, whatever the source went through.
TEST(TypedArraySurface, CopiesTakeExactlyTheCount) {
    // Pushing 30 items one at a time takes the capacity from 0 to 11, 22 and 44. The erase lowers
    // the count to 20 and keeps the block, so the source has slots that a copy must not take over.
    Array grown;
    for (int i = 0; i < 30; ++i) {
        grown.push_back(Make(i));
    }
    grown.erase(grown.begin() + 20, grown.end());
    ASSERT_GT(grown.capacity(), 20u);
    const Array copy(grown);
    EXPECT_EQ(copy.capacity(), 20u);
    ExpectBlock(copy, Items(0, 20));
    // The source keeps its block with a count of zero, so this shows that the copy goes by the
    // count and not by whether the source has a block.
    grown.clear();
    const Array ofEmpty(grown);
    EXPECT_EQ(ofEmpty.data(), nullptr) << "no block for no items";
}

// at() reads within the count and throws std::out_of_range beyond it, as std::vector's; front,
// back and the reverse iterators are the typed containers' shared members (TypedContainersTest).
TEST(TypedArraySurface, AtReadsWithinTheCountAndThrowsBeyondIt) {
    const Array array(Start(4, false));
    const Model model = Items(0, 4);
    EXPECT_EQ(array.at(3), model[3]);
    // A second array, not const, reaches the at() that returns a writable reference; the const one
    // above is only read.
    Array mutableCopy(array);
    mutableCopy.at(0) = Make(9);
    EXPECT_EQ(mutableCopy[0], Make(9));
    // Index 4 is the count and so the first one refused, although Start reserved 40 slots: the
    // bound is the number of items, not the capacity.
    EXPECT_THROW(array.at(4), std::out_of_range);
    // The largest size_t must be refused as it stands; narrowed to a signed index it would turn
    // into -1.
    EXPECT_THROW(mutableCopy.at(static_cast<std::size_t>(-1)), std::out_of_range);
    EXPECT_THROW(Array().at(0), std::out_of_range);
}

TEST(TypedArraySurface, GetItemAtReadsEveryByteAndZeroesOnRefusal) {
    const Array array(Start(3, false));
    Item out = Make(99);
    EXPECT_EQ(array.GetItemAt(2, out), 2);
    EXPECT_EQ(out, Make(2));
    // One index below the range, one equal to the count, which is a free slot inside the block,
    // and one equal to the 40 slots reserved.
    for (const std::int32_t refused : {-1, 3, 40}) {
        // Refilled for each index, so that the zeros found afterwards come from this refusal and
        // not from the one before.
        out = Make(99);
        EXPECT_EQ(array.GetItemAt(refused, out), -1);
        EXPECT_EQ(out, Item{}) << refused;
    }
    Array own(Start(3, true));
    // Source and destination are the same slot; the call still returns the index and leaves the
    // item as it was.
    EXPECT_EQ(own.GetItemAt(1, own[1]), 1) << "into the item itself";
    // The destination is another item of the same array, so item 0 overwrites item 2 and the block
    // ends as items 0, 1 and 0.
    EXPECT_EQ(own.GetItemAt(0, own[2]), 0);
    ExpectBlock(own, {Make(0), Make(1), Make(0)});
}

} // namespace
