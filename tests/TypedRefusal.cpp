// SPDX-License-Identifier: MIT
// Built only by the typed_refusal tests, which expect it not to compile: a typed container
// (REFUSED_CONTAINER) of an item type it must refuse (REFUSED_ITEM).
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <cstddef>
#include <string>

namespace {
using Text = std::string;
struct Huge {
    unsigned char bytes[std::size_t{1} << 31];
};
struct alignas(64) OverAligned {
    unsigned char byte;
};
} // namespace

REFUSED_CONTAINER<REFUSED_ITEM> refused;
