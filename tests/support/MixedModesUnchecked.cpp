// SPDX-License-Identifier: MIT
// The unchecked unit of MixedModesTest, whatever the build type asks for.
#undef MINTOW_ASSERTIONS
#define MINTOW_ASSERTIONS 0

#include "MixedModes.h"

static_assert(MINTOW_ASSERTIONS == 0, "built in the unchecked mode");

namespace mixedmodes {

int RunUnchecked(std::size_t row) {
    return kMisuses[row].run();
}

void FillByIndex(CTypedArray<int>& items, int n) {
    items.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        items[i] = i * i;
    }
}

int SumByIterator(const CTypedList<int>& list) {
    int sum = 0;
    for (CTypedList<int>::const_iterator at = list.begin(); at != list.end(); ++at) {
        sum += *at;
    }
    return sum + list.back();
}

} // namespace mixedmodes
