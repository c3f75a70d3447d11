// SPDX-License-Identifier: MIT
// MixedModesTest: calls out of contract that stop the program in the checked mode and whose
// effect without the checks is defined. The table has internal linkage, so that each unit that
// includes this header compiles its own copy of each call in its own mode; the typed members the
// calls reach have external linkage, and one copy of each is all the linker keeps unless the
// modes give them names of their own.
#ifndef MINTOW_TESTS_MIXEDMODES_H
#define MINTOW_TESTS_MIXEDMODES_H

#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <cstddef>

namespace mixedmodes {

struct Misuse {
    const char* name;
    const char* line; // what the checked mode prints, as a regular expression
    int (*run)();     // the call; without the checks it returns `unchecked`
    int unchecked;
};

namespace {

const Misuse kMisuses[] = {
    // A free slot within the capacity: zero.
    {"array index beyond the count",
     "CTypedArray<int>::operator\\[\\]: index 5 out of range for size 0",
     [] {
         CTypedArray<int> items;
         items.reserve(8);
         return items[5];
     },
     0},
    {"front of an empty array", "CTypedArray<int>::front: empty array, size 0",
     [] {
         CTypedArray<int> items;
         items.reserve(1);
         return items.front();
     },
     0},
    // Unchecked, removing from an empty array or list removes nothing.
    {"pop_back of an empty array", "CTypedArray<int>::pop_back: empty array, size 0",
     [] {
         CTypedArray<int> items;
         items.pop_back();
         return items.GetCount();
     },
     0},
    {"pop_back of an empty list",
     "CTypedList<int>::pop_back: called on an empty list \\(count 0\\)",
     [] {
         CTypedList<int> list;
         list.pop_back();
         return list.GetCount();
     },
     0},
    // Unchecked, the step back from the header reaches end().
    {"decrement of a list's begin()",
     "CTypedList<int>::iterator::operator--: decrement of begin\\(\\)",
     [] {
         CTypedList<int> list{1, 2, 3};
         CTypedList<int>::iterator at = list.begin();
         --at;
         return at == list.end() ? 1 : 0;
     },
     1},
};

} // namespace

// Defined in the unchecked unit.
int RunUnchecked(std::size_t row);
void FillByIndex(CTypedArray<int>& items, int n);
int SumByIterator(const CTypedList<int>& list);

} // namespace mixedmodes

#endif
