// SPDX-License-Identifier: MIT
// Differential fuzz target for CBaseArray: every input decodes into an item size and a sequence
// of operations on two arrays, each applied to the library and to a plain model of the documented
// algorithms, with out-of-memory injected where the input says. After every operation the two
// must agree on the result, the count, the capacity, every byte of the block (free slots
// included), which allocations were requested, and whether the block was replaced. The same
// operations, and the standard-container members with their geometric growth, also run through
// CTypedArray<T> for an item type of the chosen size, checking its inline paths against the model,
// and so do its fill and range insertions and assignments, range erasure and shrink_to_fit.
// Inputs whose first byte is 192 or more run the typed array's whole standard surface instead,
// against std::vector<T>, with the same failure injection.
#include <Mintow/BaseArray.h>
#include <Mintow/TypedArray.h>

#include "FuzzSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace {

using fuzz::Byte;
using fuzz::Bytes;
using fuzz::kMax32;

// The largest block the harness lets the library really allocate. Larger requests are only made
// where they fail before anything is allocated (a count or byte size beyond 32 bits), or where
// the input makes them the failing request.
constexpr std::int64_t kMaxBlockBytes = 1 << 16;
// Caps the work one input can cause. Run stops at this count or when the input runs out, whichever
// comes first, and any input left over is ignored.
constexpr int kMaxOps = 512;

// MINTOW_FUZZ_TRACE=1 in the environment prints each operation, for reading a crash input.
const bool gTrace = std::getenv("MINTOW_FUZZ_TRACE") != nullptr;

// Takes 64-bit values so that counts and byte sizes past the 32-bit range print as the model sees
// them. Nothing is formatted when tracing is off.
void Trace(const char* what, std::int64_t a, std::int64_t b = 0, std::int64_t c = 0) {
    if (gTrace) {
        std::fprintf(stderr, "%s %lld %lld %lld\n", what, static_cast<long long>(a),
                     static_cast<long long>(b), static_cast<long long>(c));
    }
}

// The untyped array under test. The using declarations make the base's fields and item calls
// public, because Verify compares the fields directly and Step calls the item operations from
// outside the class.
class FuzzArray final : public CBaseArray {
public:
    // The typed wrapper takes the same two arguments, so the harness can construct either kind
    // with one emplace call.
    FuzzArray(std::int32_t itemSize, bool useBaseSize) : size_(itemSize), base_(useBaseSize) {}

    // With base_ set, the base's own answer is returned and size_ is ignored. Verify then compares
    // that answer with the size the harness was given, so the two must be equal.
    std::int32_t GetItemSize() const override { return base_ ? CBaseArray::GetItemSize() : size_; }

    using CBaseArray::AddItem;
    using CBaseArray::capacity;
    using CBaseArray::count;
    using CBaseArray::data;
    using CBaseArray::GetItemAt;
    using CBaseArray::GetItemDataAddress;
    using CBaseArray::InsertItemAt;
    using CBaseArray::ReplaceItemAt;
    using CBaseArray::SetAt;

private:
    std::int32_t size_;
    bool base_;
};

// An item of exactly N bytes with an alignment of 1. Any byte address inside a block can therefore
// be viewed as an item, which matters because item arguments may start at an offset that is not a
// multiple of N.
template <std::size_t N>
struct Blob {
    Byte bytes[N];
};

// CTypedArray<Blob<N>> behind the harness's untyped calls: every item call goes through the typed
// form, and the standard-container members are there besides.
template <std::size_t N>
class FuzzTyped final : public CTypedArray<Blob<N>> {
    using Typed = CTypedArray<Blob<N>>;
    using Item = Blob<N>;

public:
    // Both arguments are ignored because the item size is already fixed by N. They exist only to
    // match the constructor of FuzzArray.
    FuzzTyped(std::int32_t, bool) {}

    using CBaseArray::capacity;
    using CBaseArray::count;
    using CBaseArray::data;

    // Only reinterprets the address and copies nothing. The reference still points into the
    // array's own block when the argument was taken from there, so the library meets real
    // aliasing.
    static const Item& As(const void* p) { return *static_cast<const Item*>(p); }

    std::int32_t AddItem(const void* p) { return Typed::AddItem(As(p)); }
    std::int32_t InsertItemAt(std::int32_t i, const void* p) {
        return Typed::InsertItemAt(i, As(p));
    }
    std::int32_t SetAt(std::int32_t i, const void* p) { return Typed::SetAt(i, As(p)); }
    std::int32_t ReplaceItemAt(std::int32_t i, const void* p) {
        return Typed::ReplaceItemAt(i, As(p));
    }
    std::int32_t GetItemAt(std::int32_t i, void* buffer) const {
        return Typed::GetItemAt(i, *static_cast<Item*>(buffer));
    }
    // Calls the non-const and the const overload with the same index and requires the same address
    // from both, including for an index out of range.
    void* GetItemDataAddress(std::int32_t i) {
        void* address = Typed::GetItemDataAddress(i);
        FUZZ_CHECK(address == std::as_const(*this).Typed::GetItemDataAddress(i));
        return address;
    }
    // The standard-container view of the array agrees with the base's fields.
    bool SurfaceAgrees() const {
        // Checks size, emptiness, capacity, the data pointer and the iterator distance against the
        // raw base fields. Verify calls this after each step, so an inline accessor that drifts
        // from the fields is caught on the next operation.
        return Typed::size() == static_cast<std::size_t>(count) && Typed::empty() == (count == 0) &&
               Typed::capacity() == static_cast<std::size_t>(CBaseArray::capacity) &&
               static_cast<const void*>(Typed::data()) == CBaseArray::data &&
               Typed::end() - Typed::begin() == count;
    }

    // The typed form takes only this array's item size; other sizes go to the base on purpose.
    void SetData(const void* block, std::int32_t bytesPerItem, std::int32_t itemCount) {
        // Comparing with N at run time lets the harness pass item sizes such as -1 or INT32_MIN
        // through the same call. Those go to the base overload, which takes the size as an
        // argument.
        if (bytesPerItem == static_cast<std::int32_t>(N)) {
            Typed::SetData(static_cast<const Item*>(block), itemCount);
        } else {
            CBaseArray::SetData(block, bytesPerItem, itemCount);
        }
    }
};

// ---- The model -------------------------------------------------------------------------------

using fuzz::ModelHeap;
using fuzz::Oom;
using fuzz::TooBig;

// The expected state of one array. The count never exceeds the capacity, and the block holds
// capacity times the item size in bytes. hasBlock is kept apart from the block's contents because
// an array can own a block of zero bytes, either with item size 0 or after SetData with no items.
struct ModelArray {
    bool hasBlock = false;
    std::int64_t capacity = 0;
    std::int64_t count = 0;
    Bytes block; // capacity * s bytes
    // The request whose block became the array's block in the current operation; -1 if none.
    std::int64_t freshFrom = -1;
};

// Computes in 64 bits what the library does with 32-bit counts, so a size past the limit is seen
// as a plain large number instead of wrapping. The methods change the ModelArray passed in and
// record their memory requests in the ModelHeap. A thrown Oom leaves the ModelArray in the state
// expected after that failure.
class Model {
public:
    explicit Model(std::int64_t s) : s_(s) {}

    // Turns a slot number into a byte offset. With item size 3, slot 4 starts at byte 12.
    std::ptrdiff_t At(std::int64_t slot) const { return static_cast<std::ptrdiff_t>(slot * s_); }

    // The offset is in bytes, not slots, since callers also read items that straddle two slots.
    // The caller must keep offset plus the item size within the block.
    Bytes ItemBytes(const ModelArray& m, std::int64_t offset) const {
        const auto first = m.block.begin() + offset;
        return Bytes(first, first + s_);
    }

    // Returns the array to having no block at all, which differs from a count of 0 with the
    // capacity kept. freshFrom is left alone; a caller that allocates afterwards sets it.
    void Release(ModelArray& m) const {
        m.block.clear();
        m.hasBlock = false;
        m.capacity = 0;
        m.count = 0;
    }

    // Replaces the block with one of the given number of slots and leaves the count to the caller.
    // A slot count past kMax32 fails before a request is recorded, so the library must fail there
    // without asking for memory.
    void Allocate(ModelArray& m, ModelHeap& heap, std::int64_t slots, bool copyItems) const {
        if (slots > kMax32) {
            throw Oom{};
        }
        // This comes before any change to the array, so a request that throws leaves the old
        // block, capacity and count as they were.
        const std::int64_t request = heap.Request(slots * s_);
        // The new block starts zeroed and only the items up to the count are copied over. Bytes
        // that lay in the old block's free slots are not carried along, and the byte comparison in
        // Verify depends on this.
        Bytes fresh(static_cast<std::size_t>(At(slots)), 0);
        if (copyItems) {
            std::copy_n(m.block.begin(), At(m.count), fresh.begin());
        }
        m.block.swap(fresh);
        m.hasBlock = true;
        m.capacity = slots;
        m.freshFrom = request;
    }

    // Sets the count to newSize, reallocating only when it exceeds the capacity. A newSize equal
    // to the capacity fills the block exactly and makes no request. Growing within the capacity
    // leaves the slots that come into use with whatever bytes they held.
    void Grow(ModelArray& m, ModelHeap& heap, std::int64_t newSize) const {
        if (newSize > m.capacity) {
            Allocate(m, heap, newSize + CBaseArray::GROWTH_SLACK, true);
        } else if (newSize < m.count) {
            // Shrinking keeps the block but clears the slots cut off. Going from 6 items to 4
            // zeroes slots 4 and 5.
            std::fill(m.block.begin() + At(newSize), m.block.begin() + At(m.count), 0);
        }
        // Set last, so a failed allocation above leaves the old count.
        m.count = newSize;
    }

    // The item is a copy of bytes taken before the operation began, so it stays correct even if
    // the block it came from has since been shifted or replaced. The slot must already lie within
    // the capacity.
    void Store(ModelArray& m, std::int64_t index, const Bytes& item) const {
        std::copy(item.begin(), item.end(), m.block.begin() + At(index));
    }

    // A negative size is ignored and the unchanged count is returned, so a caller can't tell it
    // from a resize to the same size. Setting the current count makes no request and touches no
    // bytes.
    std::int64_t SetSize(ModelArray& m, ModelHeap& heap, std::int64_t n) const {
        if (n >= 0 && n != m.count) {
            Grow(m, heap, n);
        }
        return m.count;
    }

    // Returns the index of the new item, which is the old count. If Grow throws, nothing has been
    // stored and the count is unchanged.
    std::int64_t AddItem(ModelArray& m, ModelHeap& heap, const Bytes& item) const {
        const std::int64_t n = m.count;
        Grow(m, heap, n + 1);
        Store(m, n, item);
        return n;
    }

    std::int64_t InsertItemAt(ModelArray& m, ModelHeap& heap, std::int64_t index,
                              const Bytes& item) const {
        // A negative index is refused before any growth, so it makes no request.
        if (index < 0) {
            return -1;
        }
        const std::int64_t n = m.count;
        // Makes room for one more item first, wherever the index lies. For an index equal to the
        // old count this is all the growth needed, and neither branch below runs.
        Grow(m, heap, n + 1);
        if (index < n) {
            // Copies from the high end down because source and target overlap by all but one slot;
            // a forward copy would overwrite items before they had moved.
            std::copy_backward(m.block.begin() + At(index), m.block.begin() + At(n),
                               m.block.begin() + At(n + 1));
        } else if (index > n) {
            // An index beyond the end grows a second time, which can mean two requests in one
            // call. If the second one fails, the first growth stands and the count remains n + 1.
            // That partial state is what the library is held to.
            Grow(m, heap, index + 1);
        }
        Store(m, index, item);
        return index;
    }

    // Also serves as the model of ReplaceItemAt. An index at or past the end extends the array to
    // index + 1 items, with the slots between left as they were, or zero if the block is new.
    std::int64_t SetAt(ModelArray& m, ModelHeap& heap, std::int64_t index,
                       const Bytes& item) const {
        if (index < 0) {
            return -1;
        }
        if (index >= m.count) {
            Grow(m, heap, index + 1);
        }
        Store(m, index, item);
        return index;
    }

    // Never allocates, so it needs no heap. An index out of range changes nothing and returns the
    // count, the same kind of value a removal returns.
    std::int64_t RemoveAt(ModelArray& m, std::int64_t index) const {
        if (index < 0 || index >= m.count) {
            return m.count;
        }
        // Moves the later items down one slot and then clears the slot that falls free. With 5
        // items and index 1, slots 2 to 4 move to 1 to 3 and slot 4 is zeroed.
        std::copy(m.block.begin() + At(index + 1), m.block.begin() + At(m.count),
                  m.block.begin() + At(index));
        --m.count;
        std::fill(m.block.begin() + At(m.count), m.block.begin() + At(m.count + 1), 0);
        return m.count;
    }

    // `items` is the source's count * s bytes, read when the call began.
    void CloneFrom(ModelArray& m, ModelHeap& heap, std::int64_t n, const Bytes& items) const {
        // The old block is given up before the new one is requested, so a failed request leaves an
        // empty array without a block. Assign differs on exactly this point.
        if (m.capacity < n) {
            Release(m);
            Allocate(m, heap, n + CBaseArray::GROWTH_SLACK, false);
        }
        std::copy(items.begin(), items.end(), m.block.begin());
        // Clears everything from the last item to the end of the block, not just the slots of
        // removed items. Cloning an array from itself therefore keeps its items but wipes its free
        // slots.
        std::fill(m.block.begin() + At(n), m.block.end(), 0);
        m.count = n;
    }

    // Copy assignment. Because the old block is not released first, a failed request leaves the
    // previous items, count and capacity intact, unlike CloneFrom.
    void Assign(ModelArray& m, ModelHeap& heap, std::int64_t n, const Bytes& items) const {
        if (m.capacity < n) {
            Allocate(m, heap, n + CBaseArray::GROWTH_SLACK, false);
        }
        std::copy(items.begin(), items.end(), m.block.begin());
        std::fill(m.block.begin() + At(n), m.block.end(), 0);
        m.count = n;
    }

    void SetData(ModelArray& m, ModelHeap& heap, const Bytes& source, std::int64_t bytesPerItem,
                 std::int64_t itemCount) const {
        // A negative item size or count makes the call do nothing, so the old block and its items
        // stay.
        if (bytesPerItem < 0 || itemCount < 0) {
            return;
        }
        // Releasing before the request means that a failure leaves the array empty. On success the
        // block has exactly itemCount slots without slack, and a count of 0 still makes a request
        // and gives the array a block.
        Release(m);
        m.freshFrom = heap.Request(bytesPerItem * itemCount);
        m.block = source;
        m.hasBlock = true;
        m.capacity = itemCount;
        m.count = itemCount;
    }

    // The typed array's growth for push_back and insert (geometric) and reserve: to at least
    // `needed` slots, through SetSize to max(slots - GROWTH_SLACK, capacity + 1) items, the count
    // then put back. The doubling is clamped to the slots a 32-bit byte count allows.
    void GrowTyped(ModelArray& m, ModelHeap& heap, std::int64_t needed, bool geometric) const {
        // Suppose the capacity is 100 and 101 slots are needed. Geometric growth aims for 200,
        // Grow is asked for 200 - GROWTH_SLACK items, and the slack it adds back gives a block of
        // 200. From capacity 0 the target is 1, the request is 1 item and the block gets 1 +
        // GROWTH_SLACK slots.
        std::int64_t slots = needed;
        if (geometric) {
            slots = std::max(needed, std::min(2 * m.capacity, kMax32 / s_));
        }
        // The lower bound of capacity + 1 makes sure that Grow reallocates. Without it,
        // subtracting the slack could give a number within the current capacity, and Grow would
        // change only the count.
        const std::int64_t request = std::max(slots - CBaseArray::GROWTH_SLACK, m.capacity + 1);
        if (request > kMax32) {
            throw Oom{};
        }
        // Grow sets the count to the requested size, but here only the capacity should change. If
        // Grow throws, the count was never altered and needs no restoring.
        const std::int64_t n = m.count;
        Grow(m, heap, request);
        m.count = n;
    }

    // Grows geometrically, where AddItem grows by a fixed slack, so the two leave different
    // capacities after the same number of items. The store comes before the count goes up, which
    // is valid because the slot at the count is within the capacity by then.
    void PushBack(ModelArray& m, ModelHeap& heap, const Bytes& item) const {
        if (m.count == m.capacity) {
            GrowTyped(m, heap, m.count + 1, true);
        }
        Store(m, m.count, item);
        ++m.count;
    }

    // `index` is 0 to count.
    void Insert(ModelArray& m, ModelHeap& heap, std::int64_t index, const Bytes& item) const {
        if (m.count == m.capacity) {
            GrowTyped(m, heap, m.count + 1, true);
        }
        // With an index equal to the count the range is empty and nothing moves, so inserting at
        // the end gives the same result as PushBack.
        std::copy_backward(m.block.begin() + At(index), m.block.begin() + At(m.count),
                           m.block.begin() + At(m.count + 1));
        Store(m, index, item);
        ++m.count;
    }

    // Makes room for n items at `index` (0 to count) as the typed insertions do, growing
    // geometrically to the needed count, and stores `items` (n items' bytes) there. A range
    // (`range`) into an array without items and too small takes a block of exactly n slots.
    void InsertItems(ModelArray& m, ModelHeap& heap, std::int64_t index, std::int64_t n,
                     const Bytes& items, bool range) const {
        // Checked before n is added to the count, so an oversized n fails without a request and
        // without changing the array.
        if (n > kMax32) {
            throw Oom{};
        }
        // No items need to be kept or moved here, so the block is not grown geometrically and the
        // method returns early. A fill insertion into the same array takes the ordinary path below
        // and can end with a larger capacity.
        if (range && m.count == 0 && n > m.capacity) {
            Allocate(m, heap, n, false);
            std::copy(items.begin(), items.end(), m.block.begin());
            m.count = n;
            return;
        }
        // With 6 items in 8 slots, inserting 3 at index 2 needs 9 slots, so the block doubles to
        // 16 if the slack allows that exact size. Items 2 to 5 then move to 5 to 8, the new ones
        // fill 2 to 4, and the count becomes 9.
        const std::int64_t needed = m.count + n;
        if (needed > m.capacity) {
            GrowTyped(m, heap, needed, true);
        }
        std::copy_backward(m.block.begin() + At(index), m.block.begin() + At(m.count),
                           m.block.begin() + At(needed));
        std::copy(items.begin(), items.end(), m.block.begin() + At(index));
        m.count = needed;
    }

    // The items `first` to `last` - 1 removed, the slots that fall free zeroed.
    void EraseItems(ModelArray& m, std::int64_t first, std::int64_t last) const {
        // Removing items 2 to 4 of 8 moves slots 5 to 7 down to 2 to 4, zeroes slots 5 to 7 and
        // leaves 5 items. When first equals last, nothing is moved or cleared. The capacity never
        // changes.
        std::copy(m.block.begin() + At(last), m.block.begin() + At(m.count),
                  m.block.begin() + At(first));
        const std::int64_t n = m.count - (last - first);
        std::fill(m.block.begin() + At(n), m.block.begin() + At(m.count), 0);
        m.count = n;
    }

    // The typed assign of n items' bytes: within the capacity they overwrite the items and the
    // slots cut off are zeroed; beyond it a new array of `slots` slots takes the old one's place.
    void AssignItems(ModelArray& m, ModelHeap& heap, std::int64_t n, const Bytes& items,
                     std::int64_t slots) const {
        if (n > kMax32) {
            throw Oom{};
        }
        // The request comes before the count is reset, so a failure keeps the old contents.
        // Setting the count to 0 then tells the clearing step below that the new block has no old
        // items to wipe.
        if (n > m.capacity) {
            Allocate(m, heap, slots, false);
            m.count = 0;
        }
        std::copy(items.begin(), items.end(), m.block.begin());
        // Clears only the slots from n up to the old count. Free slots past the old count keep
        // their bytes, whereas CloneFrom and Assign clear to the end of the block.
        std::fill(m.block.begin() + At(n), m.block.begin() + At(std::max(n, m.count)), 0);
        m.count = n;
    }

    // shrink_to_fit: a block of exactly the count, none for no items.
    void ShrinkToFit(ModelArray& m, ModelHeap& heap) const {
        // With no items the block is released without a request, so this case can't fail. When the
        // count already equals the capacity nothing happens and the block pointer must stay the
        // same. A failed request in the remaining case leaves the larger block in place.
        if (m.count == 0) {
            Release(m);
        } else if (m.count < m.capacity) {
            Allocate(m, heap, m.count, true);
        }
    }

    // The typed copy constructor: a block of exactly the source's count, none for no items.
    ModelArray TypedCopy(const ModelArray& source, ModelHeap& heap) const {
        // Free slots of the source are not copied, and a source that has a block but no items
        // gives a copy without a block. The plain copy below behaves differently in both respects.
        ModelArray copy;
        if (source.count > 0) {
            copy.freshFrom = heap.Request(source.count * s_);
            copy.block.assign(source.block.begin(), source.block.begin() + At(source.count));
            copy.hasBlock = true;
            copy.capacity = source.count;
            copy.count = source.count;
        }
        return copy;
    }

    // The copy constructor of the untyped array: it duplicates the whole block with its capacity
    // and its free slots. A source that owns a block with no items still costs a request.
    ModelArray Copy(const ModelArray& source, ModelHeap& heap) const {
        ModelArray copy;
        if (source.hasBlock) {
            copy.freshFrom = heap.Request(source.capacity * s_);
            copy.block = source.block;
            copy.hasBlock = true;
            copy.capacity = source.capacity;
            copy.count = source.count;
        }
        return copy;
    }

private:
    std::int64_t s_;
};

// ---- The harness -----------------------------------------------------------------------------

enum Op : Byte {
    // Step picks an operation by taking an input byte modulo the number of operations, so adding
    // or moving an entry changes what existing inputs do. A byte of 32 selects operation 6 in the
    // plain harness, which has 13 operations, and operation 4 in the typed one, which has 28.
    kSetSize,
    kAddItem,
    kInsertItemAt,
    kSetAt,
    kReplaceItemAt,
    kGetItemAt,
    kGetItemDataAddress,
    kRemoveAt,
    kRemoveAll,
    kCloneFrom,
    kSetData,
    kCopyConstruct,
    kCopyAssign,
    // Divides the enum in two: the plain harness draws operations below this value, and the typed
    // harness draws from the full list. A new operation common to both must go above it.
    kOpCount,
    // The typed array's own members.
    kPushBack = kOpCount,
    kInsert,
    kErase,
    kPopBack,
    kReserve,
    kResize,
    kClear,
    kEmplaceBack,
    kInsertFill,
    kInsertRange,
    kEraseRange,
    kAssignFill,
    kAssignRange,
    kResizeFill,
    kShrinkToFit,
    kTypedOpCount
};

// Where an item argument comes from.
enum Source : Byte { kFromInput, kOwnItem, kOwnFreeSlot, kOwnAnyOffset, kOtherBlock, kSourceCount };

template <class Lib>
class Harness {
    // Selects the typed copy semantics and enables the standard-container operations. It must be a
    // compile-time constant because FuzzArray has none of those members.
    static constexpr bool kTyped = !std::is_same_v<Lib, FuzzArray>;

public:
    // Arrays 0 and 1 start in places 0 and 1, which leaves place 2 empty for the first copy
    // construction.
    Harness(fuzz::Input& in, std::int32_t s, bool useBaseSize) : in_(in), s_(s), model_(s) {
        for (int i = 0; i < 2; ++i) {
            slot_[i] = i;
            libs_[i].emplace(s, useBaseSize);
        }
    }

    void Run() {
        for (int ops = 0; ops < kMaxOps && !in_.Empty(); ++ops) {
            Step();
            Verify(0);
            Verify(1);
        }
        for (auto& lib : libs_) {
            lib.reset();
        }
        FUZZ_CHECK(testsupport::OperationLive() == 0);
    }

private:
    // Looks up the place through slot_, since copy construction moves an array to another place. A
    // reference obtained earlier must not be used after slot_ has changed.
    Lib& LibAt(int a) { return *libs_[slot_[a]]; }

    // Chooses a count or index, mostly near a boundary: the ends of the items and of the block,
    // the 32-bit limit, and the limit less the growth slack. Values 17 to 19 of the selector give
    // a small number from 0 to 47, so ordinary operations stay common. The result may be negative
    // or far out of range, and callers must handle both.
    std::int64_t Index(const ModelArray& m) {
        std::int64_t v = 0;
        switch (in_.Next() % 20) {
        case 0:
            v = -1;
            break;
        case 1:
            v = 0;
            break;
        case 2:
            v = m.count - 1;
            break;
        case 3:
            v = m.count;
            break;
        case 4:
            v = m.count + 1;
            break;
        case 5:
            v = m.capacity - 1;
            break;
        case 6:
            v = m.capacity;
            break;
        case 7:
            v = m.capacity + 1;
            break;
        case 8:
            v = kMax32;
            break;
        // Adding the slack to this count gives kMax32 + 1, so the growth fails on the slot count
        // alone. The next case lands exactly on kMax32, and the one after it one below.
        case 9:
            v = kMax32 - CBaseArray::GROWTH_SLACK + 1;
            break;
        case 10:
            v = kMax32 - CBaseArray::GROWTH_SLACK;
            break;
        case 11:
            v = kMax32 - CBaseArray::GROWTH_SLACK - 1;
            break;
        case 12:
            v = INT32_MIN;
            break;
        // The smallest count whose byte size overflows, and the largest that does not.
        case 13:
            v = s_ > 0 ? kMax32 / s_ - CBaseArray::GROWTH_SLACK + 1 : kMax32;
            break;
        case 14:
            v = s_ > 0 ? kMax32 / s_ - CBaseArray::GROWTH_SLACK : kMax32 - 1;
            break;
        case 15:
            v = m.count + in_.Next() % 16;
            break;
        case 16:
            v = static_cast<std::int32_t>(in_.Next32());
            break;
        default:
            v = in_.Next() % 48;
            break;
        }
        // Keeps the value within 32 bits so that the later cast to int32_t does not change it. The
        // upper bound matters for item size 0, where the byte request is 0 at any count and the
        // capacity can itself reach kMax32, making capacity + 1 too large.
        v = std::clamp<std::int64_t>(v, INT32_MIN, kMax32);
        Trace("  index", v);
        return v;
    }

    // Three quarters of the byte values mean no injected failure. The rest fail the first or the
    // second request: 0xC0 gives 0 and 0xC1 gives 1. The second matters to operations that can
    // request twice, such as InsertItemAt past the end.
    std::int64_t FailAt() {
        const Byte f = in_.Next();
        return f < 0xC0 ? -1 : f % 2;
    }

    // An item argument: the pointer handed to the library and the bytes it held at the start.
    struct Item {
        // May point into a block that the call shifts or frees. The bytes beside it are therefore
        // taken before the call, and the model uses those alone.
        const void* pointer;
        Bytes bytes;
    };

    // An insertion that shifts stores an item read from the block before the shift, but a free
    // slot or a run of bytes across slots that the shift overwrites is not corrected for (the
    // slot that falls in use reads as the item shifted into it); only whole items are passed.
    Item ItemArgument(int a, Bytes& holder, bool inserting = false) {
        // Picks where the item comes from. If the chosen source has nothing to offer, such as an
        // own item in an empty array, it falls through to bytes from the input. The returned
        // pointer may refer to holder, so holder must outlive the library call.
        const ModelArray& m = ModelAt(a);
        const ModelArray& other = ModelAt(1 - a);
        const std::int64_t blockBytes = m.capacity * s_;
        Byte source = static_cast<Byte>(in_.Next() % kSourceCount);
        if (inserting && (source == kOwnFreeSlot || source == kOwnAnyOffset)) {
            source = kOwnItem;
        }
        switch (source) {
        case kOwnItem:
            if (m.count > 0) {
                const std::int64_t offset = (in_.Next32() % m.count) * s_;
                Trace("  item from own item at", offset);
                return {LibAt(a).data + offset, model_.ItemBytes(m, offset)};
            }
            break;
        case kOwnFreeSlot:
            if (m.capacity > m.count) {
                const std::int64_t offset = (m.count + in_.Next32() % (m.capacity - m.count)) * s_;
                Trace("  item from own free slot at", offset);
                return {LibAt(a).data + offset, model_.ItemBytes(m, offset)};
            }
            break;
        case kOwnAnyOffset:
            if (m.hasBlock && blockBytes >= s_) {
                // Each start at which a whole item still fits is possible. A block of 48 bytes
                // with item size 16 allows offsets 0 to 32, and most of those straddle two slots.
                const std::int64_t offset = in_.Next32() % (blockBytes - s_ + 1);
                Trace("  item from own offset at", offset);
                return {LibAt(a).data + offset, model_.ItemBytes(m, offset)};
            }
            break;
        case kOtherBlock:
            // The size test excludes a block of zero slots, where the modulus below would be 1 -
            // s_, which is no valid range of offsets. With item size 0 any block passes and the
            // offset is 0.
            if (other.hasBlock && other.capacity * s_ >= s_) {
                const std::int64_t offset = in_.Next32() % (other.capacity * s_ - s_ + 1);
                Trace("  item from other block at", offset);
                return {LibAt(1 - a).data + offset, model_.ItemBytes(other, offset)};
            }
            break;
        default:
            break;
        }
        holder = in_.Read(static_cast<std::size_t>(s_));
        Trace("  item from input", 0);
        return {holder.data(), holder};
    }

    const ModelArray& ModelAt(int a) const { return models_[a]; }

    // Copies the items only, without the free slots, so the result stays valid when source and
    // target are the same array.
    Bytes Items(const ModelArray& m) const {
        return Bytes(m.block.begin(), m.block.begin() + model_.At(m.count));
    }

    // Runs one library call inside an allocator operation and compares the outcome with the
    // model's: the exception, the requests made, and the result.
    template <class LibCall>
    void Compare(std::int64_t failAt, bool modelOom, std::int64_t modelResult,
                 const ModelHeap& heap, LibCall&& call) {
        bool libOom = false;
        std::int64_t libResult = 0;
        testsupport::BeginOperation(failAt);
        try {
            libResult = call();
        } catch (const std::bad_alloc& e) {
            libOom = true;
            FUZZ_CHECK(std::strcmp(e.what(), "bad allocation") == 0);
        }
        testsupport::EndOperation();
        FUZZ_CHECK(libOom == modelOom);
        FUZZ_CHECK(testsupport::OperationRequests() ==
                   static_cast<std::int64_t>(heap.sizes.size()));
        for (std::size_t i = 0; i < heap.sizes.size(); ++i) {
            const auto& request = testsupport::OperationRequest(static_cast<std::int64_t>(i));
            FUZZ_CHECK(static_cast<std::int64_t>(request.size) == heap.sizes[i]);
        }
        if (!modelOom) {
            FUZZ_CHECK(libResult == modelResult);
        }
    }

    // The block pointer the library must now hold for array a, from the model's account.
    void Expect(int a, const ModelArray& m) {
        if (!m.hasBlock) {
            expected_[a] = nullptr;
        } else if (m.freshFrom >= 0) {
            expected_[a] = testsupport::OperationRequest(m.freshFrom).block;
        }
    }

    // Decodes and runs one operation. The model works on a copy of the state, so a step that must
    // be skipped can return at any point before the library is called and leave both sides
    // unchanged.
    void Step() {
        const Byte op = in_.Next() % (kTyped ? kTypedOpCount : kOpCount);
        const int a = in_.Next() % 2;
        Lib& lib = LibAt(a);
        const std::int64_t failAt = FailAt();
        Trace("op array failAt", op, a, failAt);
        ModelHeap heap(failAt, kMaxBlockBytes);
        ModelArray next = models_[a];
        next.freshFrom = -1;
        bool oom = false;
        std::int64_t result = 0;
        // Runs the model on `next`; false when the step must be skipped.
        auto model = [&](auto&& run) {
            // The model runs before the library because it decides whether the step may run at
            // all: a request above the size limit has to be discovered before the library really
            // allocates it. Oom is an expected outcome and lets the step go on, while TooBig
            // abandons it.
            try {
                result = run();
            } catch (const Oom&) {
                oom = true;
            } catch (const TooBig&) {
                return false;
            }
            return true;
        };
        auto commit = [&] {
            // Expect reads models_[a] and not next, which has been moved from by then.
            models_[a] = std::move(next);
            Expect(a, models_[a]);
        };
        const auto n32 = [](std::int64_t v) { return static_cast<std::int32_t>(v); };

        switch (op) {
        case kSetSize: {
            const std::int64_t n = Index(next);
            if (!model([&] { return model_.SetSize(next, heap, n); })) {
                return;
            }
            Compare(failAt, oom, result, heap, [&] { return lib.SetSize(n32(n)); });
            break;
        }
        case kAddItem: {
            Bytes holder;
            // The typed array stores at the end with a plain copy: only whole items, which
            // cannot overlap a free slot, are its arguments.
            const Item item = ItemArgument(a, holder, kTyped);
            if (!model([&] { return model_.AddItem(next, heap, item.bytes); })) {
                return;
            }
            Compare(failAt, oom, result, heap, [&] { return lib.AddItem(item.pointer); });
            break;
        }
        case kInsertItemAt:
        case kSetAt:
        case kReplaceItemAt: {
            const std::int64_t index = Index(next);
            Bytes holder;
            const Item item = ItemArgument(a, holder, op == kInsertItemAt);
            // ReplaceItemAt shares the SetAt model, so both must extend the array when the index
            // is at or past the end.
            const bool ok = model([&] {
                return op == kInsertItemAt ? model_.InsertItemAt(next, heap, index, item.bytes)
                                           : model_.SetAt(next, heap, index, item.bytes);
            });
            if (!ok) {
                return;
            }
            Compare(failAt, oom, result, heap, [&] {
                const std::int32_t i = n32(index);
                switch (op) {
                case kInsertItemAt:
                    return lib.InsertItemAt(i, item.pointer);
                case kSetAt:
                    return lib.SetAt(i, item.pointer);
                default:
                    return lib.ReplaceItemAt(i, item.pointer);
                }
            });
            break;
        }
        case kGetItemAt: {
            const std::int64_t index = Index(next);
            const bool valid = index >= 0 && index < next.count;
            // An index out of range must return -1 and also zero the caller's buffer. The buffer
            // is filled with 0x5A beforehand so that bytes the library left unwritten show up in
            // the comparison.
            const Bytes want =
                valid ? model_.ItemBytes(next, index * s_) : Bytes(static_cast<std::size_t>(s_), 0);
            Bytes buffer(static_cast<std::size_t>(s_), 0x5A);
            Compare(failAt, false, valid ? index : -1, heap,
                    [&] { return lib.GetItemAt(n32(index), buffer.data()); });
            FUZZ_CHECK(buffer == want);
            break;
        }
        case kGetItemDataAddress: {
            const std::int64_t index = Index(next);
            const bool valid = index >= 0 && index < next.count;
            void* address = nullptr;
            Compare(failAt, false, 0, heap, [&] {
                address = lib.GetItemDataAddress(n32(index));
                return 0;
            });
            FUZZ_CHECK(address == (valid ? lib.data + index * s_ : nullptr));
            break;
        }
        case kRemoveAt: {
            const std::int64_t index = Index(next);
            // The return value of the wrapper is ignored because RemoveAt makes no request and so
            // can't throw.
            model([&] { return model_.RemoveAt(next, index); });
            Compare(failAt, false, result, heap, [&] { return lib.RemoveAt(n32(index)); });
            break;
        }
        case kRemoveAll:
            model_.Release(next);
            Compare(failAt, false, 0, heap, [&] {
                lib.RemoveAll();
                return 0;
            });
            break;
        case kCloneFrom: {
            // The source can be the array itself, which exercises cloning in place.
            const int from = in_.Next() % 2 == 0 ? a : 1 - a;
            const ModelArray& source = models_[from];
            const Bytes items = Items(source);
            const std::int64_t n = source.count;
            if (!model([&] {
                    model_.CloneFrom(next, heap, n, items);
                    return 1;
                })) {
                return;
            }
            Lib& src = LibAt(from);
            Compare(failAt, oom, result, heap, [&] { return lib.CloneFrom(&src); });
            break;
        }
        case kSetData: {
            if (!SetData(a, next, heap, failAt)) {
                return;
            }
            break;
        }
        case kCopyConstruct: {
            const int from = in_.Next() % 2;
            ModelArray copy;
            if (!model([&] {
                    copy = kTyped ? model_.TypedCopy(models_[from], heap)
                                  : model_.Copy(models_[from], heap);
                    return 0;
                })) {
                return;
            }
            // The places in use and the free one are 0, 1 and 2 in some order and add up to 3.
            // With arrays in places 0 and 2, the spare is 3 - 0 - 2 = 1.
            const int spare = 3 - slot_[0] - slot_[1];
            Lib& src = LibAt(from);
            Compare(failAt, oom, 0, heap, [&] {
                // The copy is built while both arrays still exist, because the source may be the
                // very array it will replace. If the constructor throws, the spare place stays
                // empty and neither array has changed.
                libs_[spare].emplace(src);
                return 0;
            });
            if (!oom) {
                FUZZ_CHECK(libs_[spare]->GetItemSize() == src.GetItemSize());
                // Only now can the old array go. Its place becomes the spare for the next copy.
                libs_[slot_[a]].reset();
                slot_[a] = spare;
                models_[a] = std::move(copy);
                expected_[a] = nullptr;
                Expect(a, models_[a]);
            }
            // Returns without commit, because this case has already stored the copy's model and
            // pointer, and next still describes the array that was replaced.
            return;
        }
        case kCopyAssign: {
            const int from = in_.Next() % 2;
            // For self-assignment the model doesn't run, so the library must make no request and
            // leave each byte as it is, free slots included. CloneFrom with the array itself does
            // clear them.
            if (from != a) {
                const Bytes items = Items(models_[from]);
                const std::int64_t n = models_[from].count;
                if (!model([&] {
                        model_.Assign(next, heap, n, items);
                        return 0;
                    })) {
                    return;
                }
            }
            Lib& src = LibAt(from);
            Compare(failAt, oom, 0, heap, [&] {
                // The assignment must return a reference to its left side, not to the source or to
                // a temporary.
                FUZZ_CHECK(&(lib = src) == &lib);
                return 0;
            });
            break;
        }
        default:
            // Discarded at compile time for the plain array, which lacks value_type and the
            // container members that TypedStep names.
            if constexpr (kTyped) {
                if (!TypedStep(op, lib, next, heap, failAt, oom, result, model)) {
                    return;
                }
                break;
            }
            return;
        }
        // After a failure the model holds the state it promises too.
        commit();
    }

    // The standard-container members of the typed array; false when the step must be skipped.
    template <class RunModel>
    bool TypedStep(Byte op, Lib& lib, ModelArray& next, ModelHeap& heap, std::int64_t failAt,
                   bool& oom, std::int64_t& result, RunModel& model) {
        const int a = &lib == &LibAt(0) ? 0 : 1;
        const auto offset = [&](const typename Lib::value_type* at) {
            return static_cast<std::int64_t>(at - lib.begin());
        };
        switch (op) {
        case kPushBack:
        case kEmplaceBack: {
            Bytes holder;
            const Item item = ItemArgument(a, holder, true);
            if (!model([&] {
                    model_.PushBack(next, heap, item.bytes);
                    return 0;
                })) {
                return false;
            }
            Compare(failAt, oom, 0, heap, [&] {
                if (op == kPushBack) {
                    lib.push_back(Lib::As(item.pointer));
                } else {
                    lib.emplace_back(Lib::As(item.pointer));
                }
                return 0;
            });
            return true;
        }
        case kInsertFill:
        case kAssignFill:
        case kResizeFill: {
            const std::int64_t index = in_.Next32() % (next.count + 1);
            // A negative count stands for a size_t beyond 32 bits.
            const std::int64_t n = Index(next);
            const std::size_t wide =
                n < 0 ? static_cast<std::size_t>(kMax32) + 1 + static_cast<std::size_t>(-n)
                      : static_cast<std::size_t>(n);
            Bytes holder;
            const Item item = ItemArgument(a, holder, true);
            if (!model([&] {
                    if (n < 0) {
                        throw Oom{};
                    }
                    if (op == kResizeFill) {
                        const std::int64_t old = next.count;
                        model_.SetSize(next, heap, n);
                        for (std::int64_t i = old; i < next.count; ++i) {
                            model_.Store(next, i, item.bytes);
                        }
                        return next.count;
                    }
                    if (n > kMaxBlockBytes) {
                        throw TooBig{};
                    }
                    Bytes items;
                    for (std::int64_t i = 0; i < n; ++i) {
                        items.insert(items.end(), item.bytes.begin(), item.bytes.end());
                    }
                    if (op == kInsertFill) {
                        model_.InsertItems(next, heap, index, n, items, false);
                        return index;
                    }
                    model_.AssignItems(next, heap, n, items,
                                       std::max<std::int64_t>(n, CBaseArray::GROWTH_SLACK + 1));
                    return next.count;
                })) {
                return false;
            }
            Compare(failAt, oom, result, heap, [&]() -> std::int64_t {
                const auto& value = Lib::As(item.pointer);
                switch (op) {
                case kInsertFill:
                    return offset(lib.insert(lib.begin() + index, wide, value));
                case kAssignFill:
                    lib.assign(wide, value);
                    return static_cast<std::int64_t>(lib.size());
                default:
                    lib.resize(wide, value);
                    return static_cast<std::int64_t>(lib.size());
                }
            });
            return true;
        }
        case kInsertRange:
        case kAssignRange: {
            // Whole items from the input, or a run of this array's own items.
            const std::int64_t index = in_.Next32() % (next.count + 1);
            std::int64_t n = 0;
            Bytes holder;
            const typename Lib::value_type* first = nullptr;
            if (in_.Next() % 2 == 0 && next.count > 0) {
                const std::int64_t from = in_.Next32() % next.count;
                n = in_.Next32() % (next.count - from + 1);
                first = lib.begin() + from;
                holder = Bytes(next.block.begin() + model_.At(from),
                               next.block.begin() + model_.At(from + n));
            } else {
                n = in_.Next() % 40;
                holder = in_.Read(static_cast<std::size_t>(n * s_));
                first = static_cast<const typename Lib::value_type*>(
                    static_cast<const void*>(holder.data()));
            }
            const Bytes items = holder;
            if (!model([&] {
                    if (op == kInsertRange) {
                        model_.InsertItems(next, heap, index, n, items, true);
                        return index;
                    }
                    model_.AssignItems(next, heap, n, items, n);
                    return next.count;
                })) {
                return false;
            }
            Compare(failAt, oom, result, heap, [&]() -> std::int64_t {
                if (op == kInsertRange) {
                    return offset(lib.insert(lib.begin() + index, first, first + n));
                }
                lib.assign(first, first + n);
                return static_cast<std::int64_t>(lib.size());
            });
            return true;
        }
        case kEraseRange: {
            const std::int64_t first = in_.Next32() % (next.count + 1);
            const std::int64_t last = first + in_.Next32() % (next.count - first + 1);
            model_.EraseItems(next, first, last);
            Compare(failAt, false, first, heap,
                    [&] { return offset(lib.erase(lib.begin() + first, lib.begin() + last)); });
            return true;
        }
        case kShrinkToFit:
            if (!model([&] {
                    model_.ShrinkToFit(next, heap);
                    return 0;
                })) {
                return false;
            }
            Compare(failAt, oom, 0, heap, [&] {
                lib.shrink_to_fit();
                return 0;
            });
            return true;
        case kInsert: {
            const std::int64_t index = in_.Next32() % (next.count + 1);
            Bytes holder;
            const Item item = ItemArgument(a, holder, true);
            if (!model([&] {
                    model_.Insert(next, heap, index, item.bytes);
                    return index;
                })) {
                return false;
            }
            Compare(failAt, oom, result, heap,
                    [&] { return offset(lib.insert(lib.begin() + index, Lib::As(item.pointer))); });
            return true;
        }
        case kErase:
        case kPopBack: {
            if (next.count == 0) {
                if (op == kPopBack && !fuzz::kChecked) {
                    Compare(failAt, false, 0, heap, [&] {
                        lib.pop_back();
                        return 0;
                    });
                }
                return op == kPopBack && !fuzz::kChecked;
            }
            const std::int64_t index = op == kErase ? in_.Next32() % next.count : next.count - 1;
            model_.RemoveAt(next, index);
            Compare(failAt, false, index, heap, [&] {
                if (op == kPopBack) {
                    lib.pop_back();
                    return index;
                }
                return offset(lib.erase(lib.begin() + index));
            });
            return true;
        }
        case kReserve:
        case kResize: {
            // A negative index stands for a size_t beyond 32 bits.
            const std::int64_t n = Index(next);
            const std::size_t wide =
                n < 0 ? static_cast<std::size_t>(kMax32) + 1 + static_cast<std::size_t>(-n)
                      : static_cast<std::size_t>(n);
            if (!model([&] {
                    if (n < 0) {
                        throw Oom{};
                    }
                    if (op == kResize) {
                        return model_.SetSize(next, heap, n);
                    }
                    if (n > next.capacity) {
                        model_.GrowTyped(next, heap, n, false);
                    }
                    return next.count;
                })) {
                return false;
            }
            Compare(failAt, oom, result, heap, [&] {
                if (op == kResize) {
                    lib.resize(wide);
                } else {
                    lib.reserve(wide);
                }
                return static_cast<std::int64_t>(lib.size());
            });
            return true;
        }
        case kClear:
            model_.SetSize(next, heap, 0);
            Compare(failAt, false, 0, heap, [&] {
                lib.clear();
                return lib.GetCount();
            });
            return true;
        default:
            return false;
        }
    }

    // SetData from the input, from this array's own block or from the other array's block, with
    // counts and item sizes near the edges.
    bool SetData(int a, ModelArray& next, ModelHeap& heap, std::int64_t failAt) {
        // Runs the model and the library itself and returns false to skip the step. Step commits
        // the new state afterwards.
        Lib& lib = LibAt(a);
        const ModelArray& other = models_[1 - a];
        std::int64_t bytesPerItem = s_;
        switch (in_.Next() % 8) {
        case 0:
            bytesPerItem = -1;
            break;
        case 1:
            bytesPerItem = INT32_MIN;
            break;
        case 2:
            bytesPerItem = kMax32;
            break;
        default:
            break;
        }
        const Byte kind = in_.Next() % 3;
        std::int64_t n = 0;
        const void* pointer = nullptr;
        Bytes source;
        Bytes holder;
        const ModelArray* from = kind == 1 ? &next : kind == 2 ? &other : nullptr;
        // A block of the model can supply the data only when the item size is the array's own.
        // With a deliberately wrong size the call goes to the other branch, where the byte count
        // decides whether it can run.
        if (from != nullptr && from->hasBlock && bytesPerItem == s_) {
            // A run of whole items or of any bytes inside a block, as long as it stays inside.
            const std::int64_t blockBytes = from->capacity * s_;
            const std::int64_t offset = in_.Next32() % (blockBytes + 1);
            // With a block of 48 bytes, item size 16 and offset 10, 38 bytes remain, so n is 0 to
            // 2 and the run ends at byte 42 at the latest. With item size 0 any count fits, since
            // no bytes are read.
            n = s_ > 0 ? in_.Next32() % ((blockBytes - offset) / s_ + 1) : Index(*from);
            if (n < 0) {
                return false;
            }
            pointer = LibAt(kind == 1 ? a : 1 - a).data + offset;
            // Taken before the model releases next, because the source may be this array's own
            // block.
            source.assign(from->block.begin() + offset, from->block.begin() + offset + n * s_);
        } else {
            n = Index(next);
            const std::int64_t bytes = bytesPerItem * n;
            // Only calls that could succeed need real data behind the pointer. Negative arguments
            // and byte sizes past the limit go on with an empty holder, as the library must ignore
            // or refuse them before reading from it.
            if (bytesPerItem >= 0 && n >= 0 && bytes <= kMax32) {
                // The caller's obligation: the block holds what it claims, in this array's items.
                if (bytes > kMaxBlockBytes || (bytesPerItem != s_ && n != 0)) {
                    return false;
                }
                holder = in_.Read(static_cast<std::size_t>(bytes));
                source = holder;
            }
            pointer = holder.data();
        }
        bool oom = false;
        try {
            model_.SetData(next, heap, source, bytesPerItem, n);
        } catch (const Oom&) {
            oom = true;
        } catch (const TooBig&) {
            return false;
        }
        Compare(failAt, oom, 0, heap, [&] {
            lib.SetData(pointer, static_cast<std::int32_t>(bytesPerItem),
                        static_cast<std::int32_t>(n));
            return 0;
        });
        return true;
    }

    void Verify(int a) {
        const Lib& lib = LibAt(a);
        const ModelArray& m = models_[a];
        FUZZ_CHECK(lib.GetCount() == m.count);
        FUZZ_CHECK(lib.GetSize() == m.count);
        FUZZ_CHECK(lib.count == m.count);
        FUZZ_CHECK(lib.capacity == m.capacity);
        FUZZ_CHECK(lib.GetData() == lib.data);
        FUZZ_CHECK(lib.GetItemSize() == s_);
        FUZZ_CHECK((lib.data != nullptr) == m.hasBlock);
        FUZZ_CHECK(lib.data == expected_[a]);
        if constexpr (kTyped) {
            FUZZ_CHECK(lib.SurfaceAgrees());
        }
        if (!m.block.empty()) {
            if (gTrace && std::memcmp(lib.data, m.block.data(), m.block.size()) != 0) {
                for (std::size_t i = 0; i < m.block.size(); ++i) {
                    std::fprintf(stderr, "%zu: lib %02x model %02x\n", i, lib.data[i], m.block[i]);
                }
            }
            FUZZ_CHECK(std::memcmp(lib.data, m.block.data(), m.block.size()) == 0);
        }
        const std::int64_t blocks = (models_[0].hasBlock ? 1 : 0) + (models_[1].hasBlock ? 1 : 0);
        FUZZ_CHECK(testsupport::OperationLive() == blocks);
        if (gTrace) {
            std::fprintf(stderr, "  array %d: count %lld capacity %lld\n", a,
                         static_cast<long long>(m.count), static_cast<long long>(m.capacity));
        }
    }

    fuzz::Input& in_;
    std::int64_t s_;
    Model model_;
    // Three places for two arrays, so that a copy can be made before the array it replaces goes.
    std::optional<Lib> libs_[3];
    // Maps array number to place in libs_. The two entries always differ, which the computation of
    // the spare place relies on.
    int slot_[2];
    ModelArray models_[2];
    // The block address each array should hold, carried over between steps as long as no new block
    // is expected.
    void* expected_[2] = {nullptr, nullptr};
};

// ---- The typed array's standard surface, against std::vector ----

// Every member of CTypedArray<Keyed<N>> on two arrays, mirrored by two std::vectors: the
// constructors and assignments, element access, the insertions and assignments from every kind
// of range, from lists of items and from the array's own items, the comparisons, swap, erase
// and erase_if. A call that allocates may be made to fail at any of its requests: it must then
// throw the module's std::bad_alloc, make no request after the failing one, and leave both
// arrays as they were (the same block, count and capacity, the same items); otherwise it must
// give std::vector's result. Free slots read as zero throughout.
template <std::size_t N>
class SurfaceHarness {
    using Item = fuzz::Keyed<N>;
    using Array = CTypedArray<Item>;
    using Std = std::vector<Item>;
    static constexpr int kOps = 32;
    static constexpr std::size_t kMaxItems = 300;

public:
    explicit SurfaceHarness(fuzz::Input& in) : in_(in) {}

    void Run() {
        for (int ops = 0; ops < kMaxOps && !in_.Empty(); ++ops) {
            Step();
            for (int a = 0; a < 2; ++a) {
                Verify(arrays_[a], mirrors_[a]);
            }
            FUZZ_CHECK(testsupport::OperationLive() == Blocks());
        }
        for (Array& array : arrays_) {
            array.RemoveAll();
        }
        FUZZ_CHECK(testsupport::OperationLive() == 0);
    }

private:
    struct Shape {
        const Item* data;
        std::size_t size;
        std::size_t capacity;
        friend bool operator==(const Shape&, const Shape&) = default;
    };

    static Shape ShapeOf(const Array& array) {
        return {array.data(), array.size(), array.capacity()};
    }

    std::int64_t Blocks() const {
        return (arrays_[0].data() != nullptr ? 1 : 0) + (arrays_[1].data() != nullptr ? 1 : 0);
    }

    Item NextItem() {
        Item item;
        const Bytes bytes = in_.Read(N);
        std::memcpy(item.b, bytes.data(), N);
        return item;
    }

    std::vector<Item> NextItems(std::size_t n) {
        std::vector<Item> items;
        for (std::size_t i = 0; i < n; ++i) {
            items.push_back(NextItem());
        }
        return items;
    }

    std::size_t Small() { return in_.Next() % 24; }

    // A position in an array of `size` items, end() included.
    std::size_t Index(std::size_t size) { return in_.Next() % (size + 1); }

    static void Verify(const Array& array, const Std& mirror) {
        FUZZ_CHECK(array.size() == mirror.size() && !array.empty() == !mirror.empty());
        FUZZ_CHECK(array.GetCount() == static_cast<std::int32_t>(mirror.size()));
        FUZZ_CHECK(array.capacity() >= array.size());
        FUZZ_CHECK((array.data() == nullptr) == (array.capacity() == 0));
        FUZZ_CHECK(std::equal(array.begin(), array.end(), mirror.begin(), mirror.end()));
        FUZZ_CHECK(std::equal(array.crbegin(), array.crend(), mirror.rbegin(), mirror.rend()));
        FUZZ_CHECK(array.cend() - array.cbegin() == static_cast<std::ptrdiff_t>(mirror.size()));
        const auto* bytes = static_cast<const Byte*>(static_cast<const void*>(array.data()));
        for (std::size_t at = array.size() * N; at < array.capacity() * N; ++at) {
            FUZZ_CHECK(bytes[at] == 0);
        }
    }

    // Runs `mine` on the typed arrays with the input's failure point, and `theirs` on the
    // mirrors unless it failed; both answer a number (a position, a count) to compare.
    template <class Mine, class Theirs>
    void Call(Mine&& mine, Theirs&& theirs, bool mayFail = true) {
        const std::int64_t failAt = mayFail ? fuzz::FailPoint(in_.Next()) : -1;
        const Shape before[2] = {ShapeOf(arrays_[0]), ShapeOf(arrays_[1])};
        long result = 0;
        if (fuzz::FailingCall(
                failAt, [&] { return fuzz::Answered(mine, arrays_[0], arrays_[1]); }, result)) {
            FUZZ_CHECK(ShapeOf(arrays_[0]) == before[0] && ShapeOf(arrays_[1]) == before[1]);
            return; // Verify finds the items as they were
        }
        FUZZ_CHECK(result == fuzz::Answered(theirs, mirrors_[0], mirrors_[1]));
    }

    template <class Op>
    void Both(Op op) {
        Call(op, op);
    }

    template <class A>
    static auto At(A& array, std::size_t index) {
        return std::next(array.begin(), static_cast<std::ptrdiff_t>(index));
    }

    template <class A>
    static long Position(A& array, typename A::const_iterator it) {
        return static_cast<long>(it - array.cbegin());
    }

    // Reads and writes through every form of element access, with index types of every kind.
    template <class A>
    static long Access(A& s, std::size_t i, Byte x) {
        const A& c = s;
        long sum = 0;
        if (i < s.size()) {
            s[i].b[0] ^= x;
            if constexpr (std::is_same_v<A, Array>) {
                // operator[] takes an index of any integer type.
                s[static_cast<std::int32_t>(i)].b[N - 1] ^= 1;
                sum += c[static_cast<unsigned short>(i)].b[0] + c[static_cast<long long>(i)].b[0];
            } else {
                s[i].b[N - 1] ^= 1;
                sum += c[i].b[0] + c[i].b[0];
            }
            s.front().b[N - 1] ^= x;
            s.back().b[0] ^= 2;
            sum += 256 * (c.front().b[0] + c.back().b[N - 1]);
            for (auto it = s.rbegin(); it != s.rend(); ++it) {
                it->b[0] ^= 8;
            }
        }
        // at() beyond the items throws std::out_of_range, as std::vector's does.
        try {
            s.at(i).b[0] ^= 4;
        } catch (const std::out_of_range&) {
            sum = -sum - 1;
        }
        try {
            sum += 65536 * c.at(i).b[0];
        } catch (const std::out_of_range&) {
            sum -= 1 << 24;
        }
        return sum;
    }

    void Step() {
        const Byte op = in_.Next();
        const int l = in_.Next() % 2;
        const std::size_t size = mirrors_[l].size();
        const auto self = [l](auto& a, auto& b) -> auto& {
            return l == 0 ? a : b;
        };
        const auto other = [l](auto& a, auto& b) -> auto& {
            return l == 0 ? b : a;
        };
        if (size + mirrors_[1 - l].size() >= kMaxItems) {
            // Keep the arrays small: only calls that do not grow them.
            Both([&](auto& a, auto& b) { self(a, b).clear(); });
            return;
        }
        const Item item = NextItem();
        const Item second = NextItem();
        const std::size_t i = Index(size);
        const std::size_t j = Index(size);
        const std::size_t first = std::min(i, j);
        const std::size_t last = std::max(i, j);
        const std::size_t n = Small();
        // An item of this array where there is one: the members that take one by reference
        // must read it as it was at the call.
        const bool own = j < size && n % 2 == 0;
        const auto value = [&](auto& s) -> const Item& { return own ? s[j] : item; };
        switch (op % kOps) {
        case 0:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                s.push_back(value(s));
            });
            return;
        case 1: // emplace_back and emplace, from an item or from two bytes between braces
        case 2:
            if constexpr (N >= 2) {
                if (n % 3 == 0) {
                    const Byte x = item.b[0];
                    const Byte y = item.b[1];
                    const bool back = op % kOps == 1;
                    Call(
                        [&](Array& a, Array& b) {
                            Array& s = self(a, b);
                            if (back) {
                                Item& made = s.emplace_back(x, y);
                                FUZZ_CHECK(&made == &s.back());
                                return static_cast<long>(made.b[1]);
                            }
                            return Position(s, s.emplace(At(s, i), x, y));
                        },
                        [&](Std& a, Std& b) {
                            Std& s = self(a, b);
                            const Item made{x, y};
                            if (back) {
                                s.push_back(made);
                                return static_cast<long>(y);
                            }
                            return Position(s, s.insert(At(s, i), made));
                        });
                    return;
                }
            }
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                if (op % kOps == 1) {
                    return static_cast<long>(s.emplace_back(item).b[0]);
                }
                return Position(s, s.emplace(At(s, i), item));
            });
            return;
        case 3:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                return Position(s, s.insert(At(s, i), value(s)));
            });
            return;
        case 4:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                return Position(s, s.insert(At(s, i), n, value(s)));
            });
            return;
        case 5: // insert, assign and construct from any kind of range
        case 6:
        case 7: {
            fuzz::Ranges<Item> ranges(NextItems(n));
            const Byte kind = in_.Next();
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                using A = std::decay_t<decltype(a)>;
                return ranges.Over(kind, [&](auto from, auto to) {
#if defined(__cpp_lib_ranges) && __cpp_lib_ranges >= 201911L
                    if constexpr (std::is_same_v<A, Array>) {
                        if (fuzz::AsRange(kind) && op % kOps != 7) {
                            const fuzz::Bounds<decltype(from)> range{from, to};
                            if (op % kOps == 6) {
                                s.assign_range(range);
                                return 0L;
                            }
                            if (i == s.size()) {
                                s.append_range(range);
                                return static_cast<long>(i);
                            }
                            return Position(s, s.insert_range(At(s, i), range));
                        }
                    }
#endif
                    switch (op % kOps) {
                    case 5:
                        return Position(s, s.insert(At(s, i), from, to));
                    case 6:
                        s.assign(from, to);
                        return 0L;
                    default:
                        s = A(from, to);
                        if constexpr (std::is_same_v<A, Array>) {
                            FUZZ_CHECK(s.capacity() == Constructed(kind, n));
                        }
                        return 0L;
                    }
                });
            });
            return;
        }
        case 8: // lists of items
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                using A = std::decay_t<decltype(a)>;
                switch (n % 4) {
                case 0:
                    return Position(s, s.insert(At(s, i), {item, second, item}));
                case 1:
                    s.assign({second, item});
                    return 0L;
                case 2:
                    s = {item};
                    return 0L;
                default:
                    s = A{second, item, second};
                    if constexpr (std::is_same_v<A, Array>) {
                        FUZZ_CHECK(s.capacity() == 3);
                    }
                    return 0L;
                }
            });
            return;
        case 9: // this array's own items, through a contiguous range that is not a pointer's
            Call(
                [&](Array& a, Array& b) {
                    Array& s = self(a, b);
                    const std::span<const Item> items(s.data() + first, last - first);
                    if (n % 2 == 0) {
                        return Position(s, s.insert(At(s, i), items.begin(), items.end()));
                    }
                    s.assign(items.begin(), items.end());
                    return 0L;
                },
                [&](Std& a, Std& b) {
                    Std& s = self(a, b);
                    const Std items(At(s, first), At(s, last));
                    if (n % 2 == 0) {
                        return Position(s, s.insert(At(s, i), items.begin(), items.end()));
                    }
                    s = items;
                    return 0L;
                });
            return;
        case 10:
            Call(
                [&](Array& a, Array& b) {
                    Array& s = self(a, b);
                    s.assign(n, value(s));
                },
                [&](Std& a, Std& b) {
                    Std& s = self(a, b);
                    const Item copy = value(s);
                    s.assign(n, copy);
                });
            return;
        case 11: // the count constructors
            Both([&](auto& a, auto& b) {
                using A = std::decay_t<decltype(a)>;
                auto& s = self(a, b);
                if (n % 2 == 0) {
                    s = A(n);
                } else {
                    s = A(n, item);
                }
                if constexpr (std::is_same_v<A, Array>) {
                    FUZZ_CHECK(s.capacity() == Constructed(kForward, n));
                }
            });
            return;
        case 12: // copy and move construction: a copy has no free slot, a moved array no block
            Call(
                [&](Array& a, Array& b) {
                    Array copy(other(a, b));
                    FUZZ_CHECK(copy.capacity() == copy.size());
                    Array moved(std::move(copy));
                    FUZZ_CHECK(copy.empty() && copy.data() == nullptr && copy.capacity() == 0);
                    self(a, b).swap(moved);
                },
                [&](Std& a, Std& b) {
                    Std copy(other(a, b));
                    self(a, b).swap(copy);
                });
            return;
        case 13: // copy and move assignment; a move into itself changes nothing
            Call(
                [&](Array& a, Array& b) {
                    Array& s = self(a, b);
                    Array& o = other(a, b);
                    switch (n % 3) {
                    case 0:
                        s = o;
                        break;
                    case 1:
                        s = std::move(o);
                        FUZZ_CHECK(o.empty() && o.data() == nullptr);
                        break;
                    default: {
                        Array& same = s;
                        s = std::move(same);
                        break;
                    }
                    }
                },
                [&](Std& a, Std& b) {
                    Std& s = self(a, b);
                    Std& o = other(a, b);
                    if (n % 3 == 0) {
                        s = o;
                    } else if (n % 3 == 1) {
                        s = std::move(o);
                        o.clear();
                    }
                });
            return;
        case 14:
            Both([&](auto& a, auto& b) {
                if (n % 2 == 0) {
                    a.swap(b);
                } else {
                    using std::swap;
                    swap(a, b);
                }
            });
            return;
        case 15:
            if (size > 0) {
                Both([&](auto& a, auto& b) { self(a, b).pop_back(); });
            } else if (!fuzz::kChecked) {
                // An empty array is left as it is; std::vector does not allow it.
                Call([&](Array& a, Array& b) { self(a, b).pop_back(); }, [](Std&, Std&) {});
            }
            return;
        case 16:
            if (i < size) {
                Both([&](auto& a, auto& b) {
                    auto& s = self(a, b);
                    return Position(s, s.erase(At(s, i)));
                });
            }
            return;
        case 17:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                return Position(s, s.erase(At(s, first), At(s, last)));
            });
            return;
        case 18: {
            // std::out_of_range allocates its message: a failure there would be the standard
            // library's std::bad_alloc, not the module's, so none is injected.
            const auto access = [&](auto& a, auto& b) {
                return Access(self(a, b), i + n % 3, item.b[0]);
            };
            Call(access, access, false);
            return;
        }
        case 19:
            Both([&](auto& a, auto& b) { return fuzz::Comparisons(a, b); });
            return;
        case 20: { // C++20's removal by value
            const Byte mask = item.b[0];
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                using std::erase;
                using std::erase_if;
                if (n % 2 == 0) {
                    // A copy: neither erase promises to read a value that lies in the array.
                    const Item copy = value(s);
                    return static_cast<long>(erase(s, copy));
                }
                return static_cast<long>(
                    erase_if(s, [mask](const Item& x) { return (x.b[0] & mask) == 0; }));
            });
            return;
        }
        case 21: // erase_if whose predicate throws part way through
            ThrowingErase(arrays_[l], mirrors_[l], item.b[0], in_.Next() % (size + 2));
            return;
        case 22:
            Call(
                [&](Array& a, Array& b) {
                    Array& s = self(a, b);
                    if (n % 2 == 0) {
                        s.resize(i + n);
                    } else {
                        s.resize(i + n, value(s));
                    }
                },
                [&](Std& a, Std& b) {
                    Std& s = self(a, b);
                    const Item copy = value(s);
                    if (n % 2 == 0) {
                        s.resize(i + n);
                    } else {
                        s.resize(i + n, copy);
                    }
                });
            return;
        case 23: // reserve and shrink_to_fit, each with the capacity it promises
            Call(
                [&](Array& a, Array& b) {
                    Array& s = self(a, b);
                    const std::size_t had = s.capacity();
                    if (n % 2 == 0) {
                        const std::size_t wanted = i + 2 * n;
                        s.reserve(wanted);
                        FUZZ_CHECK(s.capacity() ==
                                   (wanted > had ? std::max<std::size_t>(
                                                       wanted, had + CBaseArray::GROWTH_SLACK + 1)
                                                 : had));
                    } else {
                        s.shrink_to_fit();
                        FUZZ_CHECK(s.capacity() == s.size());
                    }
                },
                [](Std&, Std&) {});
            return;
        case 24: // counts beyond 32 bits fail before anything is taken
            Beyond(arrays_[l], i, item);
            return;
        default: // the same array in two places: const and plain
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                const auto& c = s;
                return fuzz::Comparisons(s, c) + 512 * fuzz::Comparisons(c, other(a, b));
            });
            return;
        }
    }

    // The capacity that the range constructor promises for n items from a range of the kind
    // Ranges numbers `kind`: exactly n for a contiguous one, one block of at least
    // GROWTH_SLACK + 1 slots for another forward one, push_back's growth for a single pass.
    static std::size_t Constructed(Byte kind, std::size_t n) {
        if (n == 0) {
            return 0;
        }
        const std::size_t least = CBaseArray::GROWTH_SLACK + 1;
        switch (kind % fuzz::Ranges<Item>::kKinds) {
        case 0:
        case 1:
        case 2:
        case 3:
            return n;
        case 4:
        case 5:
        case 6:
            return std::max(n, least);
        default: {
            std::size_t capacity = 0;
            while (capacity < n) {
                capacity = std::max(2 * capacity, capacity + least);
            }
            return capacity;
        }
        }
    }
    static constexpr Byte kForward = 4;

    // erase_if with a predicate that throws at its call number `throwAt`: the array keeps its
    // block and its count, and every free slot stays zero; the mirror then takes what it holds.
    void ThrowingErase(Array& s, Std& mirror, Byte mask, std::int64_t throwAt) {
        const Shape before = ShapeOf(s);
        std::int64_t calls = 0;
        const auto bit = [mask](const Item& x) { return (x.b[0] & mask) != 0; };
        bool thrown = false;
        testsupport::BeginOperation(-1);
        try {
            erase_if(s, fuzz::ThrowingAt<decltype(bit)>(bit, throwAt, &calls));
        } catch (const fuzz::Thrown&) {
            thrown = true;
        }
        testsupport::EndOperation();
        FUZZ_CHECK(testsupport::OperationRequests() == 0);
        if (!thrown) {
            std::erase_if(mirror, bit);
            return;
        }
        FUZZ_CHECK(ShapeOf(s) == before);
        mirror.assign(s.begin(), s.end());
    }

    // Every member given a count beyond 32 bits.
    void Beyond(Array& s, std::size_t i, const Item& item) {
        constexpr std::size_t kBeyond = (std::size_t{1} << 32) + 1;
        FUZZ_CHECK(s.max_size() == static_cast<std::size_t>(kMax32) / N);
        const Shape before = ShapeOf(s);
        fuzz::TooLargeCall([&] { Array made(kBeyond); });
        fuzz::TooLargeCall([&] { Array made(kBeyond, item); });
        fuzz::TooLargeCall([&] { s.reserve(kBeyond); });
        fuzz::TooLargeCall([&] { s.resize(kBeyond); });
        fuzz::TooLargeCall([&] { s.resize(kBeyond, item); });
        fuzz::TooLargeCall([&] { s.assign(kBeyond, item); });
        fuzz::TooLargeCall([&] { s.insert(At(s, i), kBeyond, item); });
        FUZZ_CHECK(ShapeOf(s) == before);
    }

    fuzz::Input& in_;
    Array arrays_[2];
    Std mirrors_[2];
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    static const std::int32_t kSizes[] = {0, 0, 1, 16, 3, 5, 7, 13, 2, 8, 33, 64};
    const Byte choice = in.Next();
    // A first byte from 192 on: the typed array's standard surface, for an item size it picks.
    if (choice >= 192) {
        switch (choice % 4) {
        case 0:
            SurfaceHarness<1>(in).Run();
            break;
        case 1:
            SurfaceHarness<3>(in).Run();
            break;
        case 2:
            SurfaceHarness<8>(in).Run();
            break;
        default:
            SurfaceHarness<17>(in).Run();
            break;
        }
        return 0;
    }
    const std::int32_t s = kSizes[choice % 12];
    // A plain CBaseArray's own item size, 0, for one of the two zero choices.
    const bool useBaseSize = choice % 12 == 0;
    // Every other choice of a non-zero size runs through the typed array instead.
    if ((choice / 12) % 2 == 0 || s == 0) {
        Harness<FuzzArray>(in, s, useBaseSize).Run();
        return 0;
    }
    switch (s) {
    case 1:
        Harness<FuzzTyped<1>>(in, s, false).Run();
        break;
    case 2:
        Harness<FuzzTyped<2>>(in, s, false).Run();
        break;
    case 3:
        Harness<FuzzTyped<3>>(in, s, false).Run();
        break;
    case 5:
        Harness<FuzzTyped<5>>(in, s, false).Run();
        break;
    case 7:
        Harness<FuzzTyped<7>>(in, s, false).Run();
        break;
    case 8:
        Harness<FuzzTyped<8>>(in, s, false).Run();
        break;
    case 13:
        Harness<FuzzTyped<13>>(in, s, false).Run();
        break;
    case 16:
        Harness<FuzzTyped<16>>(in, s, false).Run();
        break;
    case 33:
        Harness<FuzzTyped<33>>(in, s, false).Run();
        break;
    default:
        Harness<FuzzTyped<64>>(in, s, false).Run();
        break;
    }
    return 0;
}
