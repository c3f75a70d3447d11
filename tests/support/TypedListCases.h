// SPDX-License-Identifier: MIT
// The typed list's members as std::list's, one table of cases for the tests that run them: on both
// containers from the same items (TypedListSurfaceTest), and with every allocation failing in
// turn (TypedListAllocationTest). Items carry a non-zero last byte, so a copy of a byte too few
// shows, and the test allocator's guard bytes catch a byte too many.
#ifndef MINTOW_TESTS_TYPEDLISTCASES_H
#define MINTOW_TESTS_TYPEDLISTCASES_H

#include "SinglePass.h"

#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace testsupport {
// Named apart from the other support headers' items: the table's own.
namespace listcases {

// Seven bytes, no padding, the last one never zero: `key` orders, `tag` tells equal keys apart.
struct Item {
    std::int8_t key;
    std::int8_t tag;
    unsigned char bytes[4];
    unsigned char last;
};
// Equality compares raw bytes with memcmp, so padding would let two items with equal members
// differ by bytes that nobody set. The odd size also means that a copy rounded to an even width
// misses or overruns the last byte.
static_assert(sizeof(Item) == 7, "an item of an odd size, without padding");

// Both arguments must fit in eight signed bits, as they are narrowed without a check. Key 5 gives
// bytes[0] = 0x16 and last = 0x85; the 0x80 bit keeps `last` non-zero whatever the key.
inline Item MakeItem(int key, int tag = 0) {
    Item item{};
    item.key = static_cast<std::int8_t>(key);
    item.tag = static_cast<std::int8_t>(tag);
    item.bytes[0] = static_cast<unsigned char>(0x11 + key);
    item.bytes[1] = 0x22;
    item.bytes[2] = 0x33;
    item.bytes[3] = 0x44;
    item.last = static_cast<unsigned char>(0x80 | (key & 0x7F));
    return item;
}

// Takes the tag into account, unlike operator<: 2/1 and 2/2 are equivalent when sorted or merged,
// yet remove and unique must tell them apart.
inline bool operator==(const Item& a, const Item& b) {
    return std::memcmp(&a, &b, sizeof(Item)) == 0;
}
inline bool operator<(const Item& a, const Item& b) {
    return a.key < b.key;
}
// The int{} matters: std::int8_t is a character type to a stream, so key 5 would otherwise be
// written as a control character.
inline std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << int{item.key} << "/" << int{item.tag};
}

using List = CTypedList<Item>;
using Std = std::list<Item>;

// The list's item size and nodes, opened for the tests.
class Open : public List {
public:
    using CBaseList::count;
    using CBaseList::itemSize;
    using List::List;
};

// Every byte of every payload, read through the base's own copy of itemSize bytes.
inline std::vector<Item> Contents(List& list) {
    // The walk has no bound of its own, so a list whose links form a cycle must be ruled out
    // first, as Same does by calling Linked.
    std::vector<Item> items;
    for (CListItem* node = list.GetHeader(); node != nullptr; node = node->GetNext()) {
        Item item;
        list.CBaseList::GetItemData(node, &item);
        items.push_back(item);
    }
    return items;
}

// The links agree both ways with the count and the ends.
inline ::testing::AssertionResult Linked(List& list) {
    // Nodes passed so far. The count check on each step ends the walk even if the links form a
    // cycle.
    std::int32_t forward = 0;
    CListItem* previous = nullptr;
    for (CListItem* node = list.GetHeader(); node != nullptr; node = node->GetNext()) {
        // The increment runs only if the back link is right. A wrong back link therefore reports
        // the number of good nodes before it (1 when the second node is at fault), while a chain
        // that is too long reports GetCount() + 1.
        if (node->GetPrev() != previous || ++forward > list.GetCount()) {
            return ::testing::AssertionFailure() << "broken at node " << forward;
        }
        previous = node;
    }
    // `previous` is now the last node reached, or null for an empty list, which thus passes only
    // with a null tail and a count of 0. This also catches a chain that ends too early.
    if (previous != list.GetTail() || forward != list.GetCount()) {
        return ::testing::AssertionFailure() << "walked " << forward << " of " << list.GetCount();
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Same(List& mine, const Std& theirs) {
    // The links are checked before the contents, because Contents follows them until null and
    // would not return from a cycle.
    if (::testing::AssertionResult linked = Linked(mine); !linked) {
        return linked;
    }
    const std::vector<Item> items = Contents(mine);
    // The form with four iterators also compares lengths, so a list that is merely a prefix of the
    // other does not pass.
    if (!std::equal(items.begin(), items.end(), theirs.begin(), theirs.end())) {
        std::ostringstream why;
        why << "holds";
        for (const Item& item : items) {
            why << " " << item;
        }
        why << "; std::list holds";
        for (const Item& item : theirs) {
            why << " " << item;
        }
        return ::testing::AssertionFailure() << why.str();
    }
    return ::testing::AssertionSuccess();
}

// The node addresses in list order, which tell whether an operation kept, moved or replaced nodes
// where equal contents would not. The list keeps ownership: a pointer may be compared with later
// ones, but not followed once its node is released.
inline std::vector<CListItem*> Nodes(List& list) {
    std::vector<CListItem*> nodes;
    for (CListItem* node = list.GetHeader(); node != nullptr; node = node->GetNext()) {
        nodes.push_back(node);
    }
    return nodes;
}

// The starting lists of each case: keys 1, 2, 2, 3, 5 (tags 0 to 4), and a second list for the
// members that take one.
const Std kStart = {MakeItem(1, 0), MakeItem(2, 1), MakeItem(2, 2), MakeItem(3, 3), MakeItem(5, 4)};
// Sorted by key like kStart, as merge requires. Key 2 occurs in both lists to exercise ties, and
// tags 5 to 7 show which items came from here.
const Std kOther = {MakeItem(0, 5), MakeItem(2, 6), MakeItem(4, 7)};

// One member's use, written once for both containers: the generic lambda gets the list and the
// second list, and answers a number (an iterator's position, a count) to be compared too.
// `prepare`, run first on both, sets the stage for the one call that `op` makes.
struct Case {
    // Not owned: it must outlive the case, as the string literals in the table do.
    const char* name;
    std::function<void(List&, List&)> prepareMine;
    std::function<void(Std&, Std&)> prepareTheirs;
    // Both answers are compared as numbers, so an operation must return something that means the
    // same for either container, not a pointer or an iterator.
    std::function<long(List&, List&)> mine;
    std::function<long(Std&, Std&)> theirs;
};

// What a call answers, 0 for one that answers nothing.
template <class Op, class L>
long Answer(const Op& op, L& l, L& o) {
    // The test must be `if constexpr`: for an operation returning void, the other branch would not
    // compile, since it returns a void expression as a long.
    if constexpr (std::is_void_v<decltype(op(l, o))>) {
        op(l, o);
        return 0;
    } else {
        return op(l, o);
    }
}

template <class Prepare, class Op>
Case Both(const char* name, Prepare prepare, Op op) {
    // The generic lambdas are instantiated once for each container type here. They are captured by
    // value because the parameters are gone by the time the case runs.
    return {name, [prepare](List& l, List& o) { prepare(l, o); },
            [prepare](Std& l, Std& o) { prepare(l, o); },
            [op](List& l, List& o) { return Answer(op, l, o); },
            [op](Std& l, Std& o) { return Answer(op, l, o); }};
}

template <class Op>
Case Both(const char* name, Op op) {
    // Without a stage to set, an empty prepare is passed on, so a test can call both prepare
    // functions unconditionally.
    return Both(
        name, [](auto&, auto&) {}, op);
}

template <class L>
long Position(L& list, typename L::iterator it) {
    // begin() is read here, after the operation in the argument has run. An insertion at the front
    // therefore answers 0, counted from the new first item, and end() answers the size.
    return static_cast<long>(std::distance(list.begin(), it));
}

// Key 7 and tag 9 occur in neither starting list, so an inserted kSeven can be told from the items
// already there.
const Item kSeven = MakeItem(7, 9);
const Item kItems[] = {MakeItem(8, 1), MakeItem(9, 2), MakeItem(6, 3)};

inline Item Listed(int i) {
    // The index is not checked: only 0 to 2 may be read, 3 being the end position of the range.
    return kItems[i];
}
// kItems as a single-pass range: OnePass(0) to OnePass(3).
using OnePass = SinglePass<Item, Listed>;

// The typed node insertions, beside the header's successor, as std::list's inserts.
inline Case NodeCall(const char* name, CListItem* (*mine)(List&), void (*theirs)(Std&)) {
    // A node pointer has no counterpart in std::list, so only its being non-null is turned into an
    // answer: 0 agrees with the fixed 0 of the other side, while a null node answers 1 and shows
    // as a difference.
    return {name, [](List&, List&) {}, [](Std&, Std&) {},
            [mine](List& l, List&) { return mine(l) != nullptr ? 0L : 1L; },
            [theirs](Std& l, Std&) {
                theirs(l);
                return 0L;
            }};
}

// kSeven's members, for emplace of the aggregate from several arguments (T{args...}).
template <class F>
decltype(auto) WithSevensMembers(F f) {
    // The array is spelled out as four arguments, making seven in all. The decltype(auto) return
    // type passes on a reference returned by `f`, which the emplace_back case needs to look at the
    // item's address.
    const Item& s = kSeven;
    return f(s.key, s.tag, s.bytes[0], s.bytes[1], s.bytes[2], s.bytes[3], s.last);
}

// A call of mine with std::list's counterpart, where the two are spelled differently.
inline Case Apart(const char* name, std::function<long(List&, List&)> mine,
                  std::function<long(Std&, Std&)> theirs) {
    // The stage is left empty on both sides; each function must do all its work on the lists as
    // they start.
    return {name, [](List&, List&) {}, [](Std&, Std&) {}, std::move(mine), std::move(theirs)};
}

// Made afresh for each test, so that what the table holds is released within the test.
inline std::vector<Case> Cases() {
    return {
        NodeCall(
            "AddItem", [](List& l) { return l.AddItem(kSeven); },
            [](Std& l) { l.push_back(kSeven); }),
        NodeCall(
            "InsertHeaderItem", [](List& l) { return l.InsertHeaderItem(kSeven); },
            [](Std& l) { l.push_front(kSeven); }),
        NodeCall(
            "InsertItemBefore",
            [](List& l) { return l.InsertItemBefore(l.GetHeader()->GetNext(), kSeven); },
            [](Std& l) { l.insert(std::next(l.begin()), kSeven); }),
        NodeCall(
            "InsertItemAfter",
            [](List& l) { return l.InsertItemAfter(l.GetHeader()->GetNext(), kSeven); },
            [](Std& l) { l.insert(std::next(l.begin(), 2), kSeven); }),
        Both("push_back", [](auto& l, auto&) { l.push_back(kSeven); }),
        Both("push_front", [](auto& l, auto&) { l.push_front(kSeven); }),
        Both("insert(pos, value)",
             [](auto& l, auto&) { return Position(l, l.insert(std::next(l.begin()), kSeven)); }),
        Both("copy construction",
             [](auto& l, auto& o) {
                 // `auto&` makes decltype(l) a reference, so decay is needed to name the container
                 // type itself. The swap leaves the copy's items in `l`, and the old ones are
                 // released with `copy` at the end of the call.
                 typename std::decay<decltype(l)>::type copy(o);
                 l.swap(copy);
             }),
        Both("C({...})",
             [](auto& l, auto&) {
                 // Braces with items select the initializer-list constructor and give two items,
                 // whereas the parentheses of the next cases select the count or range
                 // constructors.
                 l = typename std::decay<decltype(l)>::type{kSeven, kItems[1]};
             }),
        Both("C(n)", [](auto& l, auto&) { l = typename std::decay<decltype(l)>::type(4); }),
        Both("C(n, value)",
             [](auto& l, auto&) { l = typename std::decay<decltype(l)>::type(3, kSeven); }),
        Both("C(first, last)",
             [](auto& l, auto&) {
                 l = typename std::decay<decltype(l)>::type(std::begin(kItems), std::end(kItems));
             }),
        Both(
            "copy assignment, longer source",
            [](auto& l, auto& o) {
                // Leaves six items in `o` against five in `l`, so the assignment has to go beyond
                // the nodes already there by exactly one.
                o = l;
                o.push_back(kSeven);
            },
            [](auto& l, auto& o) { l = o; }),
        Both("copy assignment, shorter source", [](auto& l, auto& o) { l = o; }),
        Both("assign(n, value) growing", [](auto& l, auto&) { l.assign(7, kSeven); }),
        Both("assign(n, value) shrinking", [](auto& l, auto&) { l.assign(2, kSeven); }),
        Both("assign(n, own item)", [](auto& l, auto&) { l.assign(3, l.back()); }),
        Both("assign(0, value)", [](auto& l, auto&) { l.assign(0, kSeven); }),
        Both("assign(first, last) shorter",
             [](auto& l, auto&) { l.assign(std::begin(kItems), std::end(kItems)); }),
        Both("assign(first, last) longer", [](auto& l, auto& o) { o.assign(l.begin(), l.end()); }),
        Both("assign(single-pass range)", [](auto& l, auto&) { l.assign(OnePass(0), OnePass(3)); }),
        Both("insert(pos, single-pass range)",
             [](auto& l, auto&) {
                 // The range can be walked only once, so it cannot be measured first and copied
                 // afterwards. The answer is 1, the position of the first item inserted.
                 return Position(l, l.insert(std::next(l.begin()), OnePass(0), OnePass(3)));
             }),
        Both("assign({...})",
             [](auto& l, auto&) {
                 l.assign({kSeven, kItems[0]});
             }),
        Both("operator=({...})",
             [](auto& l, auto&) {
                 l = {kItems[2], kItems[1], kItems[0]};
             }),
        Both("emplace in the middle",
             [](auto& l, auto&) {
                 // Held in a variable before its position is taken; the answer is 2, the place it
                 // was emplaced at.
                 auto it = l.emplace(std::next(l.begin(), 2), kSeven);
                 return Position(l, it);
             }),
        Both("emplace at end()",
             [](auto& l, auto&) { return Position(l, l.emplace(l.end(), kSeven)); }),
        Both("emplace_back", [](auto& l, auto&) { l.emplace_back(kSeven).tag = 3; }),
        Apart(
            "emplace_back(an aggregate's members)",
            [](List& l, List&) {
                // The explicit `-> Item&` keeps the lambda from returning a copy, to which `made`
                // could not bind and whose address would say nothing about the list.
                Item& made =
                    WithSevensMembers([&](auto... m) -> Item& { return l.emplace_back(m...); });
                return std::addressof(made) == std::addressof(l.back()) ? 0L : 1L;
            },
            [](Std& l, Std&) {
                // std::list constructs its items with parentheses, which cannot fill an
                // aggregate's array member from separate arguments, so the whole item is pushed
                // instead.
                l.push_back(kSeven);
                return 0L;
            }),
        Apart(
            "emplace(pos, an aggregate's members)",
            [](List& l, List&) {
                return Position(l, WithSevensMembers([&](auto... m) {
                                    return l.emplace(std::next(l.begin(), 2), m...);
                                }));
            },
            [](Std& l, Std&) { return Position(l, l.insert(std::next(l.begin(), 2), kSeven)); }),
        Both("emplace_front", [](auto& l, auto&) { l.emplace_front(kItems[0]).tag = 4; }),
        Both("insert(pos, n, value)",
             [](auto& l, auto&) { return Position(l, l.insert(std::next(l.begin()), 3, kSeven)); }),
        Both("insert(pos, 0, value)",
             [](auto& l, auto&) { return Position(l, l.insert(std::next(l.begin()), 0, kSeven)); }),
        Both("insert(end(), n, own item)",
             [](auto& l, auto&) { return Position(l, l.insert(l.end(), 2, l.front())); }),
        Both("insert(pos, first, last)",
             [](auto& l, auto&) {
                 return Position(l, l.insert(l.begin(), std::begin(kItems), std::end(kItems)));
             }),
        Both("insert(pos, own range)",
             [](auto& l, auto&) {
                 return Position(l, l.insert(std::next(l.begin()), l.begin(), l.end()));
             }),
        Both("insert(pos, {...})",
             [](auto& l, auto&) {
                 return Position(l, l.insert(l.end(), {kSeven, kSeven}));
             }),
        Both("erase(first, last)",
             [](auto& l, auto&) {
                 // Keeps just the two ends, 1/0 and 5/4; the iterator returned refers to the
                 // latter, hence the answer 1.
                 return Position(l, l.erase(std::next(l.begin()), std::prev(l.end())));
             }),
        Both("erase(begin, end)",
             [](auto& l, auto&) { return Position(l, l.erase(l.begin(), l.end())); }),
        Both("erase(empty range)",
             [](auto& l, auto&) { return Position(l, l.erase(l.begin(), l.begin())); }),
        Both("resize growing", [](auto& l, auto&) { l.resize(8); }),
        Both("resize growing with a value", [](auto& l, auto&) { l.resize(6, l.front()); }),
        Both("resize shrinking", [](auto& l, auto&) { l.resize(2, kSeven); }),
        Both("resize to the size", [](auto& l, auto&) { l.resize(5); }),
        Both("splice(pos, other)",
             [](auto& l, auto& o) {
                 l.splice(std::next(l.begin()), o);
                 // The answer must be 0: splicing takes the other list's nodes and leaves it
                 // empty, with its count updated too.
                 return static_cast<long>(o.size());
             }),
        Both("splice(end(), other)",
             [](auto& l, auto& o) {
                 l.splice(l.end(), std::move(o));
                 // Reading `o` after std::move is intended: the cast alone moves nothing, and the
                 // splice leaves a valid, empty list.
                 return static_cast<long>(o.size());
             }),
        Both("splice(pos, other, it)",
             [](auto& l, auto& o) {
                 l.splice(l.begin(), o, std::next(o.begin()));
                 return static_cast<long>(o.size());
             }),
        Both("splice(end(), other, its tail)",
             [](auto& l, auto& o) {
                 // Takes 4/7, so the second list must move its tail back to 2/6, and its count
                 // falls to 2.
                 l.splice(l.end(), o, std::prev(o.end()));
                 return static_cast<long>(o.size());
             }),
        Both("splice(pos, this, it) forwards",
             [](auto& l, auto&) { l.splice(l.end(), l, l.begin()); }),
        Both("splice(pos, this, it) before its successor",
             [](auto& l, auto&) { l.splice(std::next(l.begin()), l, l.begin()); }),
        Both("splice(pos, this, it) before itself",
             [](auto& l, auto&) { l.splice(l.begin(), l, l.begin()); }),
        Both("splice(pos, other, first, last)",
             [](auto& l, auto& o) {
                 // Moves 2/6 and 4/7 between the two items of key 2, giving 1/0, 2/1, 2/6, 4/7,
                 // 2/2, 3/3, 5/4, and leaves one item behind.
                 l.splice(std::next(l.begin(), 2), o, std::next(o.begin()), o.end());
                 return static_cast<long>(o.size());
             }),
        Both("splice(pos, this, first, last)",
             [](auto& l, auto&) {
                 // Moves 2/2 and 3/3 to the front: 2/2, 3/3, 1/0, 2/1, 5/4. The position must lie
                 // outside the range moved, and the count must not change.
                 l.splice(l.begin(), l, std::next(l.begin(), 2), std::prev(l.end()));
             }),
        Both("splice(pos, this, first, last) to the end",
             [](auto& l, auto&) { l.splice(l.end(), l, l.begin(), std::next(l.begin(), 2)); }),
        Both("splice(pos, this, first, last) before its own last",
             [](auto& l, auto&) {
                 // The position equals `last`, which is just outside the range, so the call is
                 // valid and the order must stay as it was. Relinking carelessly here could tie
                 // the range to itself.
                 l.splice(std::next(l.begin(), 3), l, std::next(l.begin()),
                          std::next(l.begin(), 3));
             }),
        Both("splice(pos, other, it), an rvalue",
             [](auto& l, auto& o) {
                 l.splice(std::next(l.begin()), std::move(o), std::next(o.begin()));
                 return static_cast<long>(o.size());
             }),
        Both("splice(pos, other, first, last), an rvalue",
             [](auto& l, auto& o) {
                 l.splice(l.end(), std::move(o), o.begin(), std::prev(o.end()));
                 return static_cast<long>(o.size());
             }),
        Both("splice(pos, other, empty range)",
             [](auto& l, auto& o) {
                 // Nothing may move, so the second list still answers 3.
                 l.splice(l.begin(), o, o.begin(), o.begin());
                 return static_cast<long>(o.size());
             }),
        Both("merge(other)",
             [](auto& l, auto& o) {
                 // Gives 0/5, 1/0, 2/1, 2/2, 2/6, 3/3, 4/7, 5/4: on equal keys this list's items
                 // come before the other's.
                 l.merge(o);
                 return static_cast<long>(o.size());
             }),
        Both("merge(other), an rvalue",
             [](auto& l, auto& o) {
                 l.merge(std::move(o));
                 return static_cast<long>(o.size());
             }),
        Both(
            "merge(other, comp) descending",
            [](auto& l, auto& o) {
                // merge needs both lists sorted by the comparison it is given, so the ascending
                // starts are turned round for a descending one.
                l.reverse();
                o.reverse();
            },
            [](auto& l, auto& o) {
                l.merge(std::move(o), [](const Item& a, const Item& b) { return b.key < a.key; });
                return static_cast<long>(o.size());
            }),
        Both(
            "merge into an empty list", [](auto& l, auto&) { l.clear(); },
            [](auto& l, auto& o) {
                // With no item here to compare against, the whole second list is taken over, head
                // and tail included.
                l.merge(o);
                return static_cast<long>(o.size());
            }),
        Both("merge(itself)", [](auto& l, auto&) { l.merge(l); }),
        Both("remove",
             [](auto& l, auto&) {
                 // Only the item equal in every byte goes; 2/2 stays, and the answer is 4.
                 l.remove(MakeItem(2, 1));
                 return static_cast<long>(l.size());
             }),
        Both(
            "remove(own item)", [](auto& l, auto&) { l.push_back(l.front()); },
            [](auto& l, auto&) {
                // The argument refers to an item that is itself removed, and the stage put an
                // equal one at the end. If the first node were released at once, the later
                // comparisons would read a released block. Both must go, which leaves 4.
                l.remove(l.front());
                return static_cast<long>(l.size());
            }),
        Both("remove_if",
             [](auto& l, auto&) {
                 l.remove_if([](const Item& i) { return i.key >= 2; });
                 return static_cast<long>(l.size());
             }),
        Both("reverse", [](auto& l, auto&) { l.reverse(); }),
        Both(
            "unique",
            [](auto& l, auto&) {
                // Doubles the last and the first item, so that runs of equal items touch both
                // ends. Of the seven items five remain, as 2/1 and 2/2 are neighbours but not
                // equal.
                l.push_back(l.back());
                l.push_front(l.front());
            },
            [](auto& l, auto&) {
                l.unique();
                // The size stands in for the number removed, because std::list's unique returns
                // void before C++20.
                return static_cast<long>(l.size());
            }),
        Case{"unique of an empty list", [](List& l, List&) { l.clear(); },
             [](Std& l, Std&) { l.clear(); },
             [](List& l, List&) { return static_cast<long>(l.unique()); },
             [](Std& l, Std&) {
                 l.unique();
                 return 0L;
             }},
        Both("unique(pred), against the first kept",
             [](auto& l, auto&) {
                 // Each item is compared with the last one kept, not with its neighbour. Keys 1,
                 // 2, 2, 3, 5 give 1, 3, 5, since 3 - 1 is not below 2; comparing neighbours would
                 // drop the 3 and give 1, 5.
                 l.unique([](const Item& kept, const Item& i) { return i.key - kept.key < 2; });
                 return static_cast<long>(l.size());
             }),
        Both(
            "sort",
            [](auto& l, auto& o) {
                // Makes one unsorted list of eight keys, 5, 3, 2, 2, 1, 4, 2, 0, with three equal
                // ones that are not all adjacent.
                l.splice(l.begin(), o);
                l.reverse();
            },
            [](auto& l, auto&) { l.sort(); }),
        Both(
            "sort(comp), stable on equal keys",
            [](auto& l, auto& o) {
                l.splice(std::next(l.begin(), 3), o);
                for (int i = 0; i < 40; ++i) {
                    // The keys run 0, 2, 4, 1, 3 over and over and the tags count up to 39, making
                    // 48 items with long groups of equal keys whose order the tags reveal.
                    l.push_back(MakeItem((i * 7) % 5, i));
                }
            },
            [](auto& l, auto&) {
                // Descending by key, but equal keys keep their order from before: 5/4 comes first,
                // then the second list's 4/7, then 4/2 pushed at i = 2.
                l.sort([](const Item& a, const Item& b) { return b.key < a.key; });
            }),
        Both(
            "sort of one", [](auto& l, auto&) { l.resize(1); }, [](auto& l, auto&) { l.sort(); }),
    };
}

template <class L>
L Start(const Std& items) {
    // Works for either container, as it asks only for a constructor from a pair of iterators.
    return L(items.begin(), items.end());
}

// Both pairs of lists from the start, with the case's stage set.
struct Stage {
    // Each stage builds its own four lists, so a case may change or empty them without affecting
    // the next.
    explicit Stage(const Case& c)
        : mine(Start<List>(kStart)), other(Start<List>(kOther)), theirs(kStart),
          theirOther(kOther) {
        // Both stages are set before the constructor returns, so the allocations they make come
        // before those of the operation under test, which the caller runs afterwards.
        c.prepareMine(mine, other);
        c.prepareTheirs(theirs, theirOther);
    }
    List mine;
    List other;
    Std theirs;
    Std theirOther;
};

} // namespace listcases
} // namespace testsupport

#endif
