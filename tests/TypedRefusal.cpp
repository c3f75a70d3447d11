// SPDX-License-Identifier: MIT
// Built only by the typed_refusal tests, which expect it not to compile. Either a typed container
// (REFUSED_CONTAINER) of an item type it must refuse (REFUSED_ITEM), or a call (REFUSED_CALL, a
// number) that mixes item types or bypasses the item type, which the typed calls must refuse.
#include <Mintow/BaseArray.h>
#include <Mintow/TypedArray.h>
#include <Mintow/TypedList.h>

#include <cstddef>
#include <cstdint>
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

#ifdef REFUSED_CONTAINER
REFUSED_CONTAINER<REFUSED_ITEM> refused;
#else
// A hand-written array of doubles: the same item size, but not a CTypedArray<double>.
class DoubleArray : public CBaseArray {
public:
    std::int32_t GetItemSize() const override { return sizeof(double); }
};

void Refused(CTypedArray<double>& doubles, const CTypedArray<double>& moreDoubles,
             CTypedArray<char>& chars, DoubleArray& hand, CTypedList<double>& doubleList,
             const CTypedList<double>& moreDoubleList, CTypedList<char>& charList);
void Refused(CTypedArray<double>& doubles, const CTypedArray<double>& moreDoubles,
             CTypedArray<char>& chars, DoubleArray& hand, CTypedList<double>& doubleList,
             const CTypedList<double>& moreDoubleList, CTypedList<char>& charList) {
    // Each accepted form beside the refused one: only the refused line may fail to compile.
    doubles.CloneFrom(&moreDoubles);
    doubles.SetData(moreDoubles.data(), 1);
    doubles = moreDoubles;
    doubleList = moreDoubleList;
    static_cast<void>(doubles == moreDoubles);
    static_cast<void>(doubleList != moreDoubleList);
    static_cast<void>(chars);
    static_cast<void>(hand);
    static_cast<void>(charList);
#if REFUSED_CALL == 1
    doubles.CloneFrom(&chars);
#elif REFUSED_CALL == 2
    doubles.CloneFrom(&hand);
#elif REFUSED_CALL == 3
    doubles.SetData(static_cast<const void*>(chars.data()), 8, 1);
#elif REFUSED_CALL == 4
    doubles = chars;
#elif REFUSED_CALL == 5
    static_cast<void>(doubles == chars);
#elif REFUSED_CALL == 6
    doubleList = charList;
#elif REFUSED_CALL == 7
    static_cast<void>(doubleList != charList);
#endif
}
#endif
