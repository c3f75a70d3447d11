// SPDX-License-Identifier: MIT
// The typed list's checked mode: each misuse, one row and one test, stops the program with its one
// line; valid calls at the edges of the checks answer as without the mode. Built with
// MINTOW_ASSERTIONS=1 whatever the build type.
#include "support/Misuses.h"

#include <Mintow/TypedList.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

// Pairs a table of wrong calls with the text each must print, then runs calls that are only just
// valid through the same checks. Each table row names a misuse, gives a regular expression for the
// message and holds a function that makes the call on the lists it is handed. The parameterized
// suite takes its cases from the table, so the table alone decides which misuses are covered. The
// two plain tests after it work on lists of their own and compare the contents after splices,
// erasures and insertions. The assertion here breaks the build when the checks are off, since the
// misuses would then run unchecked.
static_assert(MINTOW_ASSERTIONS == 1, "built in the checked mode");

namespace {

using List = CTypedList<int>;

// The lists each misuse may use, made afresh for it.
struct Lists {
    // Its end() is also its begin(), and the expected messages for it say count 0.
    List empty;
    // The list most rows call the member on; its three items are the count 3 in the expected
    // messages.
    List three{1, 2, 3};
    // As long as three, so a count of 3 in a message does not tell which of the two lists was
    // checked. Changing either length means changing the patterns that quote it.
    List other{4, 5, 6};
};
using Misuse = testsupport::Misuse<Lists>;

// The second string of a row is a pattern, not plain text: parentheses, * and + that stand for
// themselves need a backslash, written twice in a C++ literal. An unescaped \"(count 3)\" would be
// a group and match \"count 3\" without its parentheses. The casts to void discard results that
// the row has no use for.
const Misuse kMisuses[] = {
    {"front of an empty list", "CTypedList<int>::front: called on an empty list \\(count 0\\)",
     [](Lists& l) { static_cast<void>(l.empty.front()); }},
    {"const front of an empty list",
     "CTypedList<int>::front: called on an empty list \\(count 0\\)",
     [](Lists& l) { static_cast<void>(static_cast<const List&>(l.empty).front()); }},
    {"back of an empty list", "CTypedList<int>::back: called on an empty list \\(count 0\\)",
     [](Lists& l) { static_cast<void>(l.empty.back()); }},
    {"const back of an empty list", "CTypedList<int>::back: called on an empty list \\(count 0\\)",
     [](Lists& l) { static_cast<void>(static_cast<const List&>(l.empty).back()); }},
    {"pop_front of an empty list",
     "CTypedList<int>::pop_front: called on an empty list \\(count 0\\)",
     [](Lists& l) { l.empty.pop_front(); }},
    {"pop_back of an empty list",
     "CTypedList<int>::pop_back: called on an empty list \\(count 0\\)",
     [](Lists& l) { l.empty.pop_back(); }},
    {"*end()", "CTypedList<int>::iterator::operator\\*: dereference of end\\(\\)",
     [](Lists& l) { static_cast<void>(*l.three.end()); }},
    {"end()->", "CTypedList<int>::iterator::operator->: dereference of end\\(\\)",
     [](Lists& l) { static_cast<void>(l.three.cend().operator->()); }},
    {"++end()", "CTypedList<int>::iterator::operator\\+\\+: increment of end\\(\\)",
     [](Lists& l) {
         // The step itself is the misuse; nothing is read through the iterator.
         List::iterator it = l.three.end();
         ++it;
     }},
    {"--begin()", "CTypedList<int>::iterator::operator--: decrement of begin\\(\\)",
     [](Lists& l) {
         List::iterator it = l.three.begin();
         --it;
     }},
    {"--end() of an empty list", "CTypedList<int>::iterator::operator--: decrement of begin\\(\\)",
     [](Lists& l) {
         // With no nodes, end() equals begin(), so stepping back from it is reported as a
         // decrement of begin().
         List::iterator it = l.empty.end();
         --it;
     }},
    {"erase(end())", "CTypedList<int>::erase: end\\(\\) given \\(count 3\\)",
     [](Lists& l) { l.three.erase(l.three.end()); }},
    {"erase of another list's node",
     "CTypedList<int>::erase: iterator not of this list \\(count 3\\)",
     [](Lists& l) { l.three.erase(std::next(l.other.begin())); }},
    {"insert before another list's node",
     "CTypedList<int>::insert: iterator not of this list \\(count 3\\)",
     [](Lists& l) { l.three.insert(std::next(l.other.begin()), 1); }},
    {"insert before another list's end()",
     "CTypedList<int>::insert: iterator not of this list \\(count 3\\)",
     [](Lists& l) { l.three.insert(l.other.end(), 1); }},
    {"insert of n before another list's node",
     "CTypedList<int>::insert: iterator not of this list \\(count 3\\)",
     [](Lists& l) { l.three.insert(l.other.begin(), 2, 1); }},
    {"insert of a range before another list's node",
     "CTypedList<int>::insert: iterator not of this list \\(count 3\\)",
     [](Lists& l) {
         // Two values in braces cannot make one int, so this picks the overload that takes a
         // braced list.
         l.three.insert(l.other.begin(), {1, 2});
     }},
    {"emplace before another list's node",
     "CTypedList<int>::emplace: iterator not of this list \\(count 3\\)",
     [](Lists& l) { l.three.emplace(l.other.begin(), 1); }},
    {"erase of a range out of order", "CTypedList<int>::erase: range not ordered",
     [](Lists& l) { l.three.erase(std::next(l.three.begin(), 2), l.three.begin()); }},
    {"erase of a range of another list",
     "CTypedList<int>::erase: iterator not of this list \\(count 3\\)",
     [](Lists& l) { l.three.erase(l.other.begin(), l.other.end()); }},
    {"erase of a range from another list's node",
     "CTypedList<int>::erase: iterator not of this list \\(count 3\\)",
     [](Lists& l) { l.three.erase(l.other.begin(), l.three.end()); }},
    {"erase of a range up to another list's end()",
     "CTypedList<int>::erase: iterator not of this list \\(count 3\\)",
     [](Lists& l) { l.three.erase(l.three.begin(), l.other.end()); }},
    {"splice of a list into itself", "CTypedList<int>::splice: a list spliced into itself",
     [](Lists& l) { l.three.splice(l.three.begin(), l.three); }},
    {"splice before another list's node",
     "CTypedList<int>::splice: iterator not of this list \\(count 3\\)",
     [](Lists& l) { l.three.splice(l.other.begin(), l.other); }},
    {"splice of a node not of the list named",
     "CTypedList<int>::splice: iterator not of this list \\(count 3\\)",
     [](Lists& l) { l.three.splice(l.three.begin(), l.other, std::next(l.three.begin())); }},
    {"splice of a node before another list's end()",
     "CTypedList<int>::splice: iterator not of this list \\(count 3\\)",
     [](Lists& l) { l.three.splice(l.other.end(), l.other, l.other.begin()); }},
    {"splice of a range before another list's end()",
     "CTypedList<int>::splice: iterator not of this list \\(count 3\\)",
     [](Lists& l) {
         // The range, the single node 4, does belong to the list named as its source; only the
         // position is foreign.
         l.three.splice(l.other.end(), l.other, l.other.begin(), std::next(l.other.begin()));
     }},
    {"splice of a range from a node not of the list named",
     "CTypedList<int>::splice: iterator not of this list \\(count 3\\)",
     [](Lists& l) { l.three.splice(l.three.end(), l.other, l.three.begin(), l.other.end()); }},
    {"splice of a range up to a position not of the list named",
     "CTypedList<int>::splice: iterator not of this list \\(count 3\\)",
     [](Lists& l) { l.three.splice(l.three.end(), l.other, l.other.begin(), l.three.end()); }},
    {"splice of end()", "CTypedList<int>::splice: end\\(\\) given \\(count 3\\)",
     [](Lists& l) { l.three.splice(l.three.begin(), l.other, l.other.end()); }},
    {"splice of a range out of order", "CTypedList<int>::splice: range not ordered",
     [](Lists& l) {
         // Both ends belong to the source, so ownership holds and only the order is wrong: the
         // range starts at 5 and ends at 4.
         l.three.splice(l.three.begin(), l.other, std::next(l.other.begin()), l.other.begin());
     }},
    {"splice into the range spliced", "CTypedList<int>::splice: position inside the range spliced",
     [](Lists& l) {
         // The position is the node 2, within the range 1, 2, 3 that is to move. Splicing within
         // one list is valid as long as the position lies outside the range.
         l.three.splice(std::next(l.three.begin()), l.three, l.three.begin(), l.three.end());
     }},
};

using TypedListCheckedDeathTest = testsupport::MisuseTest<Lists>;

TEST_P(TypedListCheckedDeathTest, StopsWithOneLine) {
    ExpectStops();
}

// The whole array is passed, so a new row becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Misuses, TypedListCheckedDeathTest, ::testing::ValuesIn(kMisuses),
                         testsupport::MisuseName());

// The checks never change a valid call's result: the same calls at their edges pass.
TEST(TypedListCheckedTest, ValidCallsAtTheEdgesPass) {
    List list{1, 2, 3};
    List other{4};
    // Starts at the node 3, so one increment lands on end(), which is allowed; only a step beyond
    // it is a misuse.
    List::iterator last = std::prev(list.end());
    EXPECT_EQ(*last, 3);
    EXPECT_EQ(++last, list.end());
    // Takes the only node of the other list, giving 1, 2, 3, 4 and leaving that list empty.
    list.splice(list.end(), other, other.begin());
    // Source and target are the same list here, which the single-node form accepts: 4 moves to the
    // front, giving 4, 1, 2, 3.
    list.splice(list.begin(), list, std::prev(list.end()));
    // The range form within one list, with end() as a position outside the range: 4 goes back to
    // the end and the order is 1, 2, 3, 4 again.
    list.splice(list.end(), list, list.begin(), std::next(list.begin()));
    EXPECT_EQ(list, (List{1, 2, 3, 4}));
    list.erase(list.begin(), list.end());
    // The list is empty after the erasure, so end() is the only position there is. The two items
    // added let each pop below remove one, the second taking the last item.
    list.insert(list.end(), 2, 7);
    list.pop_front();
    list.pop_back();
    EXPECT_TRUE(list.empty());
}

// Two lists side by side in one array: the test that a list is not spliced into itself holds
// whichever of them lies first in memory.
TEST(TypedListCheckedTest, ListsOfOneArraySpliceEitherWay) {
    List lists[2] = {{1, 2}, {3, 4}};
    // Moves 3 across, leaving 1, 2, 3 and 4; the next line moves 1 the other way.
    lists[0].splice(lists[0].end(), lists[1], lists[1].begin());
    lists[1].splice(lists[1].begin(), lists[0], lists[0].begin());
    EXPECT_EQ(lists[0], (List{2, 3}));
    EXPECT_EQ(lists[1], (List{1, 4}));
    // Empties the first list, so the second holds 1, 4, 2, 3 and the next splice inserts at the
    // end() of an empty list.
    lists[1].splice(lists[1].end(), lists[0], lists[0].begin(), lists[0].end());
    lists[0].splice(lists[0].end(), lists[1], lists[1].begin(), std::next(lists[1].begin()));
    EXPECT_EQ(lists[0], (List{1}));
    EXPECT_EQ(lists[1], (List{4, 2, 3}));
    // The whole-list form, first into the lower element of the array and then, below, into the
    // higher one, which is empty by then.
    lists[0].splice(lists[0].begin(), lists[1]);
    EXPECT_EQ(lists[0], (List{4, 2, 3, 1}));
    lists[1].splice(lists[1].end(), lists[0]);
    EXPECT_EQ(lists[1], (List{4, 2, 3, 1}));
    EXPECT_TRUE(lists[0].empty());
}

} // namespace
