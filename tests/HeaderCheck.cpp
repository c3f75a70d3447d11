// SPDX-License-Identifier: MIT
// Compiled as C++11 with warnings as errors: each public header must stand on its own.
#include <Mintow/BaseArray.h>
#include <Mintow/BaseList.h>
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>
#include <Mintow/Version.h>

#include <cstddef>
#include <cstdint>

// The templates' members compile only when instantiated: instantiate them all here.
namespace {
struct CheckedItem {
    short a;
    double b;
};
// For the list's members that compare items (remove, unique, merge, sort), as std::list's need.
bool operator==(const CheckedItem& x, const CheckedItem& y) {
    return x.a == y.a;
}
bool operator<(const CheckedItem& x, const CheckedItem& y) {
    return x.a < y.a;
}
} // namespace
template class CTypedArray<CheckedItem>;
template class CTypedList<CheckedItem>;
template class Mintow::detail::ListIterator<CheckedItem, CheckedItem>;
template class Mintow::detail::ListIterator<CheckedItem, const CheckedItem>;
template class Mintow::detail::TypedCommon<CTypedArray<CheckedItem>, CBaseArray, CheckedItem,
                                           CheckedItem*, const CheckedItem*>;
template class Mintow::detail::TypedCommon<
    CTypedList<CheckedItem>, CBaseList, CheckedItem,
    Mintow::detail::ListIterator<CheckedItem, CheckedItem>,
    Mintow::detail::ListIterator<CheckedItem, const CheckedItem>>;

static_assert(MINTOW_VERSION_MAJOR == EXPECTED_MAJOR && MINTOW_VERSION_MINOR == EXPECTED_MINOR &&
                  MINTOW_VERSION_PATCH == EXPECTED_PATCH && MINTOW_VERSION_TWEAK == EXPECTED_TWEAK,
              "Version.h holds the package's version");
namespace {
constexpr bool SameText(const char* a, const char* b) {
    return *a == *b && (*a == '\0' || SameText(a + 1, b + 1));
}
} // namespace
static_assert(SameText(MINTOW_VERSION, EXPECTED_VERSION), "MINTOW_VERSION spells the version");
#if MINTOW_VERSION_MAJOR < 1
#error "the version components are usable in #if"
#endif

// Loops over an unsigned index up to size() and over the base's signed index up to GetCount()
// both compile without a conversion warning.
void FillEvery(CTypedArray<int>& items, int value);
void FillEvery(CTypedArray<int>& items, int value) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i] = value;
    }
    for (std::int32_t i = 0; i < items.GetCount(); ++i) {
        items[i] += value;
    }
}
