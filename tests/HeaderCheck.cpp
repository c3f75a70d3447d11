// Compiled as C++11 with warnings as errors: each public header must stand on its own.
#include <Mintow/BaseArray.h>
#include <Mintow/BaseList.h>
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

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
