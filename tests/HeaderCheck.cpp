// Compiled as C++11 with warnings as errors: each public header must stand on its own.
#include <Mintow/BaseArray.h>
#include <Mintow/BaseList.h>
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <cstddef>
#include <cstdint>

// The templates' members compile only when instantiated: instantiate them all here.
namespace {
struct CheckedItem {
    short a;
    double b;
};
} // namespace
template class CTypedArray<CheckedItem>;
template class CTypedList<CheckedItem>;
template class CTypedList<CheckedItem>::Iterator<CheckedItem>;
template class CTypedList<CheckedItem>::Iterator<const CheckedItem>;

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
