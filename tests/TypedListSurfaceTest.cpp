// SPDX-License-Identifier: MIT
// CTypedList<T> against std::list<T>: every member run on both from the same items, under the
// test allocator, so that what each takes from the allocator, the nodes it keeps and the state
// it leaves when any of its allocations fails are seen too. Items carry a non-zero last byte, so
// a copy of a byte too few shows, and the allocator's guard bytes catch a byte too many.
#include "support/ExpectOutOfMemory.h"
#include "support/LeakCheck.h"
#include "support/Limits.h"
#include "support/SinglePass.h"
#include "support/TestAllocator.h"

#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <list>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::ExpectOutOfMemory;
using testsupport::kMax32;
using testsupport::RequestsOf;
using testsupport::ScopedFailure;

// Seven bytes, no padding, the last one never zero: `key` orders, `tag` tells equal keys apart.
struct Item {
    std::int8_t key;
    std::int8_t tag;
    unsigned char bytes[4];
    unsigned char last;
};
// Equality below compares raw bytes, and padding would bring bytes of no fixed value into it.
static_assert(sizeof(Item) == 7, "an item of an odd size, without padding");

// The other bytes follow from the key: key 2 gives 0x13 in the first of them and 0x82 in the last.
// The high bit keeps the last byte from being zero even for key 0.
Item MakeItem(int key, int tag = 0) {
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

// Takes in the tag, so items with equal keys and different tags are not equal. remove and unique,
// which use this, therefore tell them apart, while sort and merge do not.
bool operator==(const Item& a, const Item& b) {
    return std::memcmp(&a, &b, sizeof(Item)) == 0;
}
// Leaves the tag out, so the tags show in which order a sort or merge put items of equal keys.
bool operator<(const Item& a, const Item& b) {
    return a.key < b.key;
}
std::ostream& operator<<(std::ostream& out, const Item& item) {
    // Widened to int, since a stream prints an int8_t as a character.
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
std::vector<Item> Contents(List& list) {
    std::vector<Item> items;
    for (CListItem* node = list.GetHeader(); node != nullptr; node = node->GetNext()) {
        Item item;
        // The qualified call reaches the base's overload that fills a buffer, past the typed ones
        // of the same name.
        list.CBaseList::GetItemData(node, &item);
        items.push_back(item);
    }
    return items;
}

// The links agree both ways with the count and the ends.
::testing::AssertionResult Linked(List& list) {
    std::int32_t forward = 0;
    CListItem* previous = nullptr;
    for (CListItem* node = list.GetHeader(); node != nullptr; node = node->GetNext()) {
        // The count bounds the walk, so links that form a ring end in a failure instead of an
        // endless loop.
        if (node->GetPrev() != previous || ++forward > list.GetCount()) {
            return ::testing::AssertionFailure() << "broken at node " << forward;
        }
        previous = node;
    }
    // An empty list passes when its tail is null and its count 0, as neither variable has then
    // moved from its start.
    if (previous != list.GetTail() || forward != list.GetCount()) {
        return ::testing::AssertionFailure() << "walked " << forward << " of " << list.GetCount();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Same(List& mine, const Std& theirs) {
    // Checked before the contents are read, because that walk goes on until it meets a null link.
    if (!Linked(mine)) {
        // Walks once more to hand back the failure together with its message.
        return Linked(mine);
    }
    const std::vector<Item> items = Contents(mine);
    // Given both ends of both ranges, std::equal also fails on a difference in length.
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

// Gives the addresses in list order. Two results compared as they are show the same nodes in the
// same order; sorted first, they show the same nodes in whatever order.
std::vector<CListItem*> Nodes(List& list) {
    std::vector<CListItem*> nodes;
    for (CListItem* node = list.GetHeader(); node != nullptr; node = node->GetNext()) {
        nodes.push_back(node);
    }
    return nodes;
}

// The starting lists of each case: keys 1, 2, 2, 3, 5 (tags 0 to 4), and a second list for the
// members that take one.
const Std kStart = {MakeItem(1, 0), MakeItem(2, 1), MakeItem(2, 2), MakeItem(3, 3), MakeItem(5, 4)};
// Sorted by key like the first list, as merge needs, with a 2 in common to show which list's equal
// items come first. The tags go on from the first list's, so an item's origin can be read after a
// move.
const Std kOther = {MakeItem(0, 5), MakeItem(2, 6), MakeItem(4, 7)};

// One member's use, written once for both containers: the generic lambda gets the list and the
// second list, and answers a number (an iterator's position, a count) to be compared too.
// `prepare`, run first on both, sets the stage for the one call that `op` makes.
struct Case {
    const char* name;
    // A std::function has one signature and cannot hold a generic lambda for both list types, so
    // prepare and op are each stored twice.
    std::function<void(List&, List&)> prepareMine;
    std::function<void(Std&, Std&)> prepareTheirs;
    std::function<long(List&, List&)> mine;
    std::function<long(Std&, Std&)> theirs;
};

// What a call answers, 0 for one that answers nothing.
template <class Op, class L>
long Answer(const Op& op, L& l, L& o) {
    // The branch has to be chosen at compile time: a void result cannot be returned as a long, so
    // the other branch would not compile.
    if constexpr (std::is_void_v<decltype(op(l, o))>) {
        op(l, o);
        return 0;
    } else {
        return op(l, o);
    }
}

template <class Prepare, class Op>
Case Both(const char* name, Prepare prepare, Op op) {
    // The callables are captured by copy, so a Case stays usable after the arguments it was made
    // from are gone.
    return {name, [prepare](List& l, List& o) { prepare(l, o); },
            [prepare](Std& l, Std& o) { prepare(l, o); },
            [op](List& l, List& o) { return Answer(op, l, o); },
            [op](Std& l, Std& o) { return Answer(op, l, o); }};
}

template <class Op>
Case Both(const char* name, Op op) {
    // An empty stage: op then runs on the starting lists as they are.
    return Both(
        name, [](auto&, auto&) {}, op);
}

// Iterators of the two containers cannot be compared with each other, but their distances from
// begin() can: an insert before the second item answers 1 on both sides.
template <class L>
long Position(L& list, typename L::iterator it) {
    return static_cast<long>(std::distance(list.begin(), it));
}

// Its key is above those of both starting lists, so the item is easy to spot in a failure's
// message.
const Item kSeven = MakeItem(7, 9);
// Left out of key order, so a range that comes out reversed or sorted is noticed.
const Item kItems[] = {MakeItem(8, 1), MakeItem(9, 2), MakeItem(6, 3)};

// Turns an index into an item for the single-pass iterator below; valid from 0 to 2.
Item Listed(int i) {
    return kItems[i];
}
// kItems as a single-pass range: OnePass(0) to OnePass(3).
using OnePass = testsupport::SinglePass<Item, Listed>;

// The typed node insertions, beside the header's successor, as std::list's inserts.
Case NodeCall(const char* name, CListItem* (*mine)(List&), void (*theirs)(Std&)) {
    // A null node from the typed call answers 1, where the std::list side answers 0, so it shows
    // as a difference in the answers.
    return {name, [](List&, List&) {}, [](Std&, Std&) {},
            [mine](List& l, List&) { return mine(l) != nullptr ? 0L : 1L; },
            [theirs](Std& l, Std&) {
                theirs(l);
                return 0L;
            }};
}

// Made afresh for each test, so that what the table holds is released within the test.
std::vector<Case> Cases() {
    // A row's op should make one allocating call on the lists. The failure test expects both lists
    // unchanged whenever op throws, which a second such call would break after the first had
    // succeeded. Anything needed beforehand belongs in prepare, which runs before failures are
    // switched on.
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
                 // If the copy fails, l has not been touched yet; after the swap the old items go
                 // with the local.
                 typename std::decay<decltype(l)>::type copy(o);
                 l.swap(copy);
             }),
        Both("C({...})",
             [](auto& l, auto&) {
                 // The temporary is complete before the assignment starts, so a failed
                 // construction leaves l alone.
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
                // Makes the source six items against five in the target, so the assignment has to
                // grow by one.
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
                 // The range can be walked once, so its length cannot be measured beforehand. The
                 // answer is 1, the place of the first new item.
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
                 auto it = l.emplace(std::next(l.begin(), 2), kSeven);
                 return Position(l, it);
             }),
        Both("emplace at end()",
             [](auto& l, auto&) { return Position(l, l.emplace(l.end(), kSeven)); }),
        Both("emplace_back", [](auto& l, auto&) { l.emplace_back(kSeven).tag = 3; }),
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
                 // The source holds the position itself. Linking copies in while still reading
                 // would meet its own new nodes and never reach the end; the right result is ten
                 // items, the five originals with five copies after the first.
                 return Position(l, l.insert(std::next(l.begin()), l.begin(), l.end()));
             }),
        Both("insert(pos, {...})",
             [](auto& l, auto&) {
                 // Inserting at end() answers 5, the old length.
                 return Position(l, l.insert(l.end(), {kSeven, kSeven}));
             }),
        Both("erase(first, last)",
             [](auto& l, auto&) {
                 // Takes out the middle three of five, leaving keys 1 and 5, and answers 1, where
                 // the 5 now stands.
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
                 // The size answered is that of the source, which must be 0 once all its nodes
                 // have moved.
                 l.splice(std::next(l.begin()), o);
                 return static_cast<long>(o.size());
             }),
        Both("splice(end(), other)",
             [](auto& l, auto& o) {
                 // The same through an rvalue; the source is still read afterwards and has to be
                 // an empty, usable list.
                 l.splice(l.end(), std::move(o));
                 return static_cast<long>(o.size());
             }),
        Both("splice(pos, other, it)",
             [](auto& l, auto& o) {
                 // Takes a node from the middle of the source, so its two neighbours must be
                 // joined; two remain.
                 l.splice(l.begin(), o, std::next(o.begin()));
                 return static_cast<long>(o.size());
             }),
        Both("splice(end(), other, its tail)",
             [](auto& l, auto& o) {
                 // Takes the source's last node, so the source's tail must step back as well.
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
                 // Leaves the source with its first item, and puts keys 2 and 4 between the two
                 // items of key 2 in l.
                 l.splice(std::next(l.begin(), 2), o, std::next(o.begin()), o.end());
                 return static_cast<long>(o.size());
             }),
        Both("splice(pos, this, first, last)",
             [](auto& l, auto&) {
                 // Moves the third and fourth items to the front: keys 1, 2, 2, 3, 5 become 2, 3,
                 // 1, 2, 5.
                 l.splice(l.begin(), l, std::next(l.begin(), 2), std::prev(l.end()));
             }),
        Both("splice(pos, this, first, last) to the end",
             [](auto& l, auto&) { l.splice(l.end(), l, l.begin(), std::next(l.begin(), 2)); }),
        Both("splice(pos, other, empty range)",
             [](auto& l, auto& o) {
                 // With nothing in the range both lists stay as they are, and the source answers
                 // 3.
                 l.splice(l.begin(), o, o.begin(), o.begin());
                 return static_cast<long>(o.size());
             }),
        Both("merge(other)",
             [](auto& l, auto& o) {
                 // Gives keys 0, 1, 2, 2, 2, 3, 4, 5. The items of key 2 come in the order of tags
                 // 1, 2, 6, those of l before those of o.
                 l.merge(o);
                 return static_cast<long>(o.size());
             }),
        Both(
            "merge(other, comp) descending",
            [](auto& l, auto& o) {
                // merge needs both lists sorted by the comparison it is given, and the one used
                // here is descending.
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
                l.merge(o);
                return static_cast<long>(o.size());
            }),
        Both("merge(itself)", [](auto& l, auto&) { l.merge(l); }),
        Both("remove",
             [](auto& l, auto&) {
                 // Matches one item: the other of key 2 has tag 2 and stays, so four of five are
                 // left.
                 l.remove(MakeItem(2, 1));
                 return static_cast<long>(l.size());
             }),
        Both(
            "remove(own item)", [](auto& l, auto&) { l.push_back(l.front()); },
            [](auto& l, auto&) {
                // The argument refers to an item that is itself to be removed, and its equal
                // stands at the far end. The value must still be readable when that last item is
                // compared, so six items become four.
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
                // Adds a double at each end, so that runs at the head and at the tail both have to
                // shrink. The two items of key 2 differ in their tags and stay: seven items become
                // five.
                l.push_back(l.back());
                l.push_front(l.front());
            },
            [](auto& l, auto&) {
                l.unique();
                return static_cast<long>(l.size());
            }),
        Both("unique(pred), against the first kept",
             [](auto& l, auto&) {
                 // Shows which item the next is compared with. From 1 both 2s are dropped, 3 is
                 // kept as 3 - 1 is 2, then 5 as 5 - 3 is 2: three items. Compared with its direct
                 // neighbour, the 3 would go too.
                 l.unique([](const Item& kept, const Item& i) { return i.key - kept.key < 2; });
                 return static_cast<long>(l.size());
             }),
        Both(
            "sort",
            [](auto& l, auto& o) {
                // After the splice and the reversal the keys run 5, 3, 2, 2, 1, 4, 2, 0, so the
                // list is neither sorted nor simply reversed.
                l.splice(l.begin(), o);
                l.reverse();
            },
            [](auto& l, auto&) { l.sort(); }),
        Both(
            "sort(comp), stable on equal keys",
            [](auto& l, auto& o) {
                l.splice(std::next(l.begin(), 3), o);
                // Adds forty items whose keys go round 0, 2, 4, 1, 3, eight of each, with rising
                // tags. Many equal keys stand far apart, so an unstable sort would show in the
                // tags.
                for (int i = 0; i < 40; ++i) {
                    l.push_back(MakeItem((i * 7) % 5, i));
                }
            },
            [](auto& l, auto&) {
                l.sort([](const Item& a, const Item& b) { return b.key < a.key; });
            }),
        Both(
            "sort of one", [](auto& l, auto&) { l.resize(1); }, [](auto& l, auto&) { l.sort(); }),
    };
}

template <class L>
L Start(const Std& items) {
    // Parentheses, not braces, so that the two iterators cannot be taken as a list of items.
    return L(items.begin(), items.end());
}

using TypedList = testsupport::LeakCheckedTest;

// Both pairs of lists from the start, with the case's stage set.
struct Stage {
    // Built anew for every run, since op changes the lists. The stage is set on both pairs alike
    // before anything is compared.
    explicit Stage(const Case& c)
        : mine(Start<List>(kStart)), other(Start<List>(kOther)), theirs(kStart),
          theirOther(kOther) {
        c.prepareMine(mine, other);
        c.prepareTheirs(theirs, theirOther);
    }
    List mine;
    List other;
    Std theirs;
    Std theirOther;
};

TEST_F(TypedList, EveryMemberAsStdList) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Stage s(c);
        // The two calls work on separate pairs of lists, so the order in which they are evaluated
        // makes no difference.
        EXPECT_EQ(c.mine(s.mine, s.other), c.theirs(s.theirs, s.theirOther));
        EXPECT_TRUE(Same(s.mine, s.theirs));
        // The second list is compared too: a member may take nodes from it, or must leave it
        // alone.
        EXPECT_TRUE(Same(s.other, s.theirOther));
    }
}

// Every allocation of every member fails in turn, once and from there on: the call throws the
// module's std::bad_alloc and both lists are exactly as before, the same nodes holding the same
// bytes, holding on to nothing; the first run that reaches no failure gives std::list's result.
TEST_F(TypedList, EveryAllocationOfEveryMemberFailingLeavesBothListsAsTheyWere) {
    for (const Case& c : Cases()) {
        for (const bool sticky : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (sticky ? ", sticky" : ""));
            // Has no upper bound: it ends at the first run that does not throw, when failAt has
            // passed the number of allocations the call makes.
            for (std::int64_t failAt = 1;; ++failAt) {
                SCOPED_TRACE(::testing::Message() << "allocation " << failAt);
                // Made before the failure is set, so the allocations of the stage are not the ones
                // that fail.
                Stage stage(c);
                List& mine = stage.mine;
                List& other = stage.other;
                // Copied after prepare has run, so this is the state right before op, not the
                // starting list.
                const Std prepared = stage.theirs;
                const Std preparedOther = stage.theirOther;
                const std::vector<CListItem*> nodes = Nodes(mine);
                const std::vector<CListItem*> otherNodes = Nodes(other);
                const std::int64_t live = testsupport::Read().live;
                const testsupport::Counters before = testsupport::Read();
                bool threw = false;
                {
                    // The object lives for the inner block, which holds the call under test and
                    // none of the checks after it.
                    ScopedFailure fail(failAt, sticky);
                    try {
                        c.mine(mine, other);
                    } catch (const std::bad_alloc& e) {
                        threw = true;
                        EXPECT_STREQ(e.what(), "bad allocation");
                    }
                }
                if (!threw) {
                    // std::list runs its op here alone, since the rounds that throw compare with
                    // the prepared copies.
                    c.theirs(stage.theirs, stage.theirOther);
                    EXPECT_TRUE(Same(mine, stage.theirs));
                    EXPECT_TRUE(Same(other, stage.theirOther));
                    // An unchanged counter shows that no failure was met and swallowed: a call
                    // that returned normally in spite of a failed allocation is caught here.
                    EXPECT_EQ(testsupport::Read().failures, before.failures);
                    break;
                }
                EXPECT_EQ(testsupport::Read().live, live) << "holds on to new blocks";
                EXPECT_TRUE(Same(mine, prepared));
                EXPECT_TRUE(Same(other, preparedOther));
                // Compared unsorted: the same addresses in the same order, so a list rebuilt with
                // equal contents would not pass.
                EXPECT_EQ(Nodes(mine), nodes);
                EXPECT_EQ(Nodes(other), otherNodes);
                // Stops at the first broken round, as the later ones would mostly repeat its
                // messages.
                if (HasFailure()) {
                    return;
                }
            }
        }
    }
}

// Relinking members take nothing from the allocator and keep every node where it is.
TEST_F(TypedList, RelinkingMembersAllocateNothingAndKeepTheNodes) {
    const auto nothing = [](List&, List&) {};
    // Brings the second list from three items to five, the length of the first, so that the
    // assignments need neither new nodes nor fewer.
    const auto lengthen = [](List&, List& o) { o.insert(o.end(), 2, kSeven); };
    const struct {
        const char* name;
        std::function<void(List&, List&)> prepare;
        std::function<void(List&, List&)> op;
    } cases[] = {
        {"splice(pos, other)", nothing,
         [](List& l, List& o) { l.splice(std::next(l.begin()), o); }},
        {"splice(pos, other, it)", nothing,
         [](List& l, List& o) { l.splice(l.end(), o, o.begin()); }},
        {"splice(pos, other, first, last)", nothing,
         [](List& l, List& o) { l.splice(l.begin(), o, std::next(o.begin()), o.end()); }},
        {"merge", nothing, [](List& l, List& o) { l.merge(o); }},
        {"reverse", nothing, [](List& l, List&) { l.reverse(); }},
        {"sort", [](List& l, List& o) { l.splice(l.end(), o); }, [](List& l, List&) { l.sort(); }},
        {"assign(n, value) of the same length", nothing,
         [](List& l, List&) { l.assign(5, kSeven); }},
        {"assign(first, last) of the same length", lengthen,
         [](List& l, List& o) { l.assign(o.begin(), o.end()); }},
        {"copy assignment of the same length", lengthen, [](List& l, List& o) { l = o; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        List mine = Start<List>(kStart);
        List other = Start<List>(kOther);
        // Outside the counted call, because lengthen allocates.
        c.prepare(mine, other);
        std::vector<CListItem*> before = Nodes(mine);
        const std::vector<CListItem*> otherBefore = Nodes(other);
        // Nodes may pass from one list to the other, so the addresses of both are pooled and
        // compared as one set.
        before.insert(before.end(), otherBefore.begin(), otherBefore.end());
        EXPECT_EQ(RequestsOf([&] { c.op(mine, other); }), 0);
        std::vector<CListItem*> after = Nodes(mine);
        const std::vector<CListItem*> otherAfter = Nodes(other);
        after.insert(after.end(), otherAfter.begin(), otherAfter.end());
        EXPECT_TRUE(Linked(mine));
        EXPECT_TRUE(Linked(other));
        // Splices, merge, reverse and sort change the order, and sorted addresses leave it out of
        // the comparison.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << "the same nodes";
    }
}

TEST_F(TypedList, ItemSizeAndEveryPayloadByte) {
    Open list;
    EXPECT_EQ(list.itemSize, static_cast<std::int32_t>(sizeof(Item)));
    const Item first = MakeItem(1, 2);
    list.push_back(first);
    // Seven exactly: a size rounded up to 8 would fail here.
    EXPECT_EQ(testsupport::RecentSize(0), sizeof(Item)) << "the payload is one item";
    CListItem* node = list.GetHeader();

    // Reads into a buffer with a guard after the item, pre-filled with another item's bytes.
    struct Guarded {
        // Both members are made of single bytes, so the guard starts right after the item's seven,
        // with no gap in which a stray write could hide.
        Item item;
        unsigned char guard[9];
    };
    Guarded out;
    // No byte of the item read next is 0x5A, so a byte left unwritten shows, the last one
    // included.
    std::memset(&out, 0x5A, sizeof out);
    list.GetItemData(node, out.item);
    EXPECT_EQ(out.item, first) << "every byte, the last included";
    for (unsigned char g : out.guard) {
        EXPECT_EQ(g, 0x5A) << "nothing past the item";
    }
    EXPECT_EQ(*list.GetItemData(node), first);
    const List& constList = list;
    EXPECT_EQ(*constList.GetItemData(node), first);

    // Writes: every byte of the new item, and the payload's guard bytes are checked at release.
    Guarded in;
    // The guard gets a non-zero fill as well: a write of more than seven bytes would carry it past
    // the payload's end, where the check below looks.
    std::memset(&in, 0xA5, sizeof in);
    in.item = MakeItem(9, 9);
    // The same node comes back, so the item is replaced in place.
    EXPECT_EQ(list.ReplaceItemData(node, in.item), node);
    Item back;
    // Read through the base, so that a mistake shared by the typed write and the typed read cannot
    // cancel out.
    list.CBaseList::GetItemData(node, &back);
    EXPECT_EQ(back, in.item);
    testsupport::CheckGuards("after ReplaceItemData");
    // front() gives a reference to the payload, so the assignment has to show when the node is
    // read back.
    list.front() = MakeItem(3, 3);
    list.CBaseList::GetItemData(node, &back);
    EXPECT_EQ(back, MakeItem(3, 3));
    testsupport::CheckGuards("after a write in place");
}

TEST_F(TypedList, ConstAndReverseAccess) {
    // Const, so that the const overloads are the ones called.
    const List list = Start<List>(kStart);
    EXPECT_EQ(list.front(), kStart.front());
    EXPECT_EQ(list.back(), kStart.back());
    EXPECT_TRUE(std::equal(list.cbegin(), list.cend(), kStart.begin()));
    EXPECT_TRUE(std::equal(list.rbegin(), list.rend(), kStart.rbegin(), kStart.rend()));
    EXPECT_TRUE(std::equal(list.crbegin(), list.crend(), kStart.rbegin(), kStart.rend()));
    List plain = Start<List>(kStart);
    EXPECT_TRUE(std::equal(plain.rbegin(), plain.rend(), kStart.rbegin(), kStart.rend()));
    // A reverse iterator of a list that is not const can be written through, and rbegin() stands
    // on the last item, which back() then shows.
    plain.rbegin()->tag = 42;
    EXPECT_EQ(plain.back().tag, 42);
}

TEST_F(TypedList, ComparisonsAsStdList) {
    // Each is compared with each, itself included. A list comes before a longer one that starts
    // with it, as {1} before {1, 2}, and otherwise the first difference decides whatever the
    // lengths: {1, 2} comes before {2}.
    const std::vector<Std> lists = {
        {}, {MakeItem(1)}, {MakeItem(1), MakeItem(2)}, {MakeItem(2)}, {MakeItem(1), MakeItem(1)}};
    for (const Std& a : lists) {
        for (const Std& b : lists) {
            const List x = Start<List>(a);
            const List y = Start<List>(b);
            SCOPED_TRACE(::testing::Message() << a.size() << " items against " << b.size());
            EXPECT_EQ(x == y, a == b);
            EXPECT_EQ(x != y, a != b);
            EXPECT_EQ(x < y, a < b);
            EXPECT_EQ(x <= y, a <= b);
            EXPECT_EQ(x > y, a > b);
            EXPECT_EQ(x >= y, a >= b);
        }
    }
}

TEST_F(TypedList, SizesAndDeduction) {
    const List list;
    // The limit comes from the 32-bit count the list keeps, not from the memory an item takes.
    EXPECT_EQ(list.max_size(), static_cast<std::size_t>(kMax32));
    static_assert(std::is_nothrow_default_constructible<List>::value, "noexcept default");
    const std::vector<Item> items = {kSeven, kSeven};
    // No item type is written here: it has to be worked out from the iterators.
    CTypedList deduced(items.begin(), items.end());
    static_assert(std::is_same<decltype(deduced), List>::value, "deduced from the range");
    EXPECT_EQ(deduced.size(), 2U);
}

// A sort whose comparison throws part way keeps every node in the list.
TEST_F(TypedList, SortWithAThrowingComparisonKeepsEveryNode) {
    // Moves the throw along from the first comparison to the 37th, to stop the sort at different
    // stages. A sort that ends before its turn goes through the same checks.
    for (int throwAt = 1; throwAt < 40; throwAt += 3) {
        SCOPED_TRACE(throwAt);
        List list;
        for (int i = 0; i < 20; ++i) {
            list.push_back(MakeItem((i * 11) % 7, i));
        }
        std::vector<CListItem*> before = Nodes(list);
        int calls = 0;
        try {
            list.sort([&](const Item& a, const Item& b) {
                // The counter is captured by reference, so the count stays one even if the
                // comparison object is copied.
                if (++calls == throwAt) {
                    throw 1;
                }
                return a.key < b.key;
            });
        } catch (int) {
        }
        EXPECT_TRUE(Linked(list));
        std::vector<CListItem*> after = Nodes(list);
        // After a throw the order of the nodes is not laid down, so the set of them is compared
        // and the links are checked on their own.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
    }
}

// A list of one node whose count is made to stand near INT32_MAX: the count is what every limit
// reads. The true count is put back before the nodes are released.
class NearlyFull : public Open {
public:
    // The node is added first, while the count is still true. From then on the count and the links
    // disagree, so Linked would fail on this list.
    explicit NearlyFull(std::int32_t pretended) {
        push_back(kSeven);
        count = pretended;
    }
    // Counts by walking the links, which the pretence leaves alone, so nodes added by the test are
    // included. It runs before the base's destructor, which then finds a true count.
    ~NearlyFull() override { count = static_cast<std::int32_t>(Nodes(*this).size()); }
};

TEST_F(TypedList, CountsBeyondInt32MaxFailBeforeAllocating) {
    // Widened before the 1 is added, as the sum does not fit in 32 signed bits.
    const auto big = static_cast<std::size_t>(kMax32) + 1;
    struct Refused {
        const char* name;
        std::function<void(List&, List&)> op;
    };
    const Refused refused[] = {
        {"insert(pos, n, value)", [](List& l, List&) { l.insert(l.end(), 2, kSeven); }},
        {"insert(pos, first, last)",
         [](List& l, List&) { l.insert(l.begin(), std::begin(kItems), std::end(kItems)); }},
        {"splice(pos, other)", [](List& l, List& o) { l.splice(l.end(), o); }},
        {"splice(pos, other, first, last)",
         [](List& l, List& o) { l.splice(l.end(), o, o.begin(), o.end()); }},
        {"merge", [](List& l, List& o) { l.merge(o); }},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        // One place is left and each row brings two or three items, so the sum passes the limit by
        // at least one.
        NearlyFull list(kMax32 - 1);
        List other = Start<List>({kSeven, kSeven});
        const std::vector<CListItem*> otherNodes = Nodes(other);
        ExpectOutOfMemory([&] { r.op(list, other); });
        EXPECT_EQ(list.count, kMax32 - 1);
        // The refusal has to come before relinking starts: no node may have left the source.
        EXPECT_EQ(Nodes(other), otherNodes);
        EXPECT_EQ(other.GetCount(), 2);
    }
    // Exactly INT32_MAX is reached; one more is refused.
    {
        // Two places are left: the splice takes one and the insert the other.
        NearlyFull list(kMax32 - 2);
        List other = Start<List>({kSeven});
        list.splice(list.end(), other, other.begin());
        EXPECT_EQ(list.count, kMax32 - 1);
        list.insert(list.end(), 1, kSeven);
        EXPECT_EQ(list.count, kMax32);
        EXPECT_EQ(list.max_size(), list.size());
        // On a full list a single item is refused too, whether in a new node or in one taken from
        // another list.
        ExpectOutOfMemory([&] { list.emplace_back(kSeven); });
        ExpectOutOfMemory([&] { list.insert(list.begin(), 1, kSeven); });
        List one = Start<List>({kSeven});
        ExpectOutOfMemory([&] { list.splice(list.begin(), one, one.begin()); });
        EXPECT_EQ(one.size(), 1U);
    }
    // Counts that no list can hold, refused before anything is allocated.
    List l = Start<List>({kSeven});
    // Kept for the comparison at the end, since most of the calls below work on l itself.
    const List copy = l;
    const std::function<void()> tooMany[] = {
        [&] { List made(big); },        [&] { List made(big, kSeven); },
        [&] { l.assign(big, kSeven); }, [&] { l.resize(big); },
        [&] { l.resize(big, kSeven); }, [&] { l.insert(l.begin(), big, kSeven); },
    };
    for (const auto& op : tooMany) {
        // The count of requests is taken around the whole attempt, so 0 means that the size was
        // refused up front, not after some nodes had been made and released again.
        EXPECT_EQ(RequestsOf([&] { ExpectOutOfMemory(op); }), 0);
    }
    EXPECT_EQ(l, copy);
}

} // namespace
