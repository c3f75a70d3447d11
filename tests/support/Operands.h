// SPDX-License-Identifier: MIT
// What the compile-time checks of the typed containers (mintow_expect_compile in
// tests/CMakeLists.txt) work on: item types the containers must refuse, and containers of
// different item types to mix. Each check's code is the body of Operands::Check().
#ifndef MINTOW_TESTS_OPERANDS_H
#define MINTOW_TESTS_OPERANDS_H

#include <Mintow/BaseArray.h>
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

using Text = std::string;
// No object exceeds PTRDIFF_MAX bytes: where that is INT32_MAX (32-bit targets) no item is too
// big for the 32-bit item size, and there is no Huge (tests/CMakeLists.txt skips its refusals).
#if PTRDIFF_MAX > INT32_MAX
struct Huge {
    unsigned char bytes[std::size_t{1} << 31];
};
#endif
struct alignas(64) OverAligned {
    unsigned char byte;
};

/// A hand-written array of doubles: the same item size, but not a CTypedArray<double>.
class DoubleArray : public CBaseArray {
public:
    std::int32_t GetItemSize() const override { return sizeof(double); }
};

struct Operands {
    CTypedArray<double> doubles;
    const CTypedArray<double> moreDoubles;
    CTypedArray<char> chars;
    DoubleArray hand;
    CTypedList<double> doubleList;
    const CTypedList<double> moreDoubleList;
    CTypedList<char> charList;

    void Check();
};

} // namespace testsupport

#endif
