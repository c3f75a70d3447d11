// Compiled as C++11 with warnings as errors: each public header must stand on its own.
#include <Mintow/BaseArray.h>
#include <Mintow/BaseList.h>
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <cstddef>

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

// The standard container idiom with an unsigned index compiles without a conversion warning.
void FillEvery(CTypedArray<int>& items, int value);
void FillEvery(CTypedArray<int>& items, int value) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i] = value;
    }
}
