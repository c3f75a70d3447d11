// SPDX-License-Identifier: MIT
// Each workload on Mintow's raw containers, on its floor (what the contract prescribes written out
// by hand, see floor/Floor.h) and on the peers: GLib's GArray and GQueue, std::vector and
// std::list.
#include "Common.h"
#include "floor/Floor.h"

#include <Mintow/BaseArray.h>
#include <Mintow/BaseList.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <vector>

#if MINTOW_BENCH_HAVE_GLIB
#include <glib.h>
#endif

namespace bench {

namespace {

// A typed array as a client module writes one: the item size and thin forwarding calls.
class ItemArray final : public CBaseArray {
public:
    // Add, Insert, Set and Get pass the base only a bare pointer, so this size fixes how many
    // bytes are copied. It has to equal sizeof(Item), which is an array of kItemSize bytes.
    std::int32_t GetItemSize() const override { return kItemSize; }
    std::int32_t Add(const Item& item) { return AddItem(item.data()); }
    std::int32_t Insert(std::int32_t index, const Item& item) {
        return InsertItemAt(index, item.data());
    }
    std::int32_t Set(std::int32_t index, const Item& item) { return SetAt(index, item.data()); }
    // The buffer is a whole Item, so its type guarantees room for the kItemSize bytes the base
    // writes through the pointer.
    std::int32_t Get(std::int32_t index, Item& buffer) const {
        return GetItemAt(index, buffer.data());
    }
};

// The floor's array as a client module writes one: the floor asks this override, across the
// module boundary, for the item size, as Mintow asks ItemArray's.
class FloorArray final : public benchfloor::Array {
public:
    std::int32_t GetItemSize() const override { return kItemSize; }
};

// ---- copy every item out by index

void GetMintow(benchmark::State& state) {
    // The array is filled before the loop over state, whose start and end set the timer, so
    // building it costs the result nothing.
    ItemArray array;
    for (std::int32_t i = 0; i < N(state); ++i) {
        array.Add(MakeItem(i));
    }
    // Aligned to 64, the 32-byte destination cannot straddle a 64-byte boundary, so where the
    // stack happens to put it does not affect the copies.
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            array.Get(i, buffer);
            // Makes the compiler treat the buffer as used after each copy. Without it, copies that
            // the next one overwrites could be dropped.
            benchmark::DoNotOptimize(buffer);
        }
    }
    // Comes after the loop because it multiplies the finished iterations by n: 500 iterations at n
    // = 1000 count as 500,000 items.
    CountItems(state);
}

void GetFloor(benchmark::State& state) {
    FloorArray array;
    for (std::int32_t i = 0; i < N(state); ++i) {
        // The temporary item lives until the end of this full expression, so its pointer is good
        // for the duration of the call and no longer.
        benchfloor::AddItem(array, MakeItem(i).data());
    }
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            benchfloor::GetItemAt(array, i, buffer.data());
            benchmark::DoNotOptimize(buffer);
        }
    }
    benchfloor::RemoveAll(array);
    CountItems(state);
}

// ---- overwrite every item by index, within the count

void SetMintow(benchmark::State& state) {
    ItemArray array;
    // Raises the count to n before timing, so each index Set is given below lies within the array
    // and no growth enters the figure.
    array.SetSize(N(state));
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            array.Set(i, kItem);
        }
        benchmark::ClobberMemory();
    }
    CountItems(state);
}

void SetFloor(benchmark::State& state) {
    FloorArray array;
    benchfloor::SetSize(array, N(state));
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            benchfloor::SetAt(array, i, kItem.data());
        }
        benchmark::ClobberMemory();
    }
    benchfloor::RemoveAll(array);
    CountItems(state);
}

// ---- insert n items at the front, then remove from the front until empty. The block is sized
// for n items beforehand, so the figure is the byte moves, not the growth.

void FrontMintow(benchmark::State& state) {
    ItemArray array;
    array.SetSize(N(state));
    // Back to a count of 0 with the block kept. Without this pair of calls the first iteration
    // would also pay for growth.
    array.SetSize(0);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            // With i items present, an insertion at 0 shifts i items up by one slot. For n = 1000
            // that is 0 + 1 + ... + 999 = 499,500 item moves, or about 16 MB at 32 bytes each.
            array.Insert(0, kItem);
        }
        for (std::int32_t i = 0; i < N(state); ++i) {
            // The removals shift the same 499,500 items down again for n = 1000, and leave the
            // array empty, so that the next iteration starts from the same state.
            array.RemoveAt(0);
        }
    }
    CountItems(state);
}

void FrontFloor(benchmark::State& state) {
    FloorArray array;
    benchfloor::SetSize(array, N(state));
    // SetSize(0) and not RemoveAll, which the append and presized rows use to release the array;
    // here the block has to survive into the loop.
    benchfloor::SetSize(array, 0);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            benchfloor::InsertItemAt(array, 0, kItem.data());
        }
        for (std::int32_t i = 0; i < N(state); ++i) {
            benchfloor::RemoveAt(array, 0);
        }
    }
    benchfloor::RemoveAll(array);
    CountItems(state);
}

void FrontVector(benchmark::State& state) {
    std::vector<Item> array;
    // Stands in for the SetSize pair of the other rows: capacity for n items while the size stays
    // 0, so no insertion below reallocates.
    array.reserve(static_cast<std::size_t>(N(state)));
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            // begin() is asked for again on each pass, because an insertion at the front
            // invalidates the iterators taken before it.
            array.insert(array.begin(), kItem);
        }
        for (std::int32_t i = 0; i < N(state); ++i) {
            array.erase(array.begin());
        }
        benchmark::ClobberMemory();
    }
    CountItems(state);
}

// ---- append n items one at a time to an empty array, then release it

void AppendMintow(benchmark::State& state) {
    for (auto _ : state) {
        // Declared inside the loop, so each iteration grows from an empty array and also pays for
        // the destructor at its end.
        ItemArray array;
        for (std::int32_t i = 0; i < N(state); ++i) {
            array.Add(kItem);
        }
    }
    CountItems(state);
}

void AppendFloor(benchmark::State& state) {
    for (auto _ : state) {
        FloorArray array;
        for (std::int32_t i = 0; i < N(state); ++i) {
            benchfloor::AddItem(array, kItem.data());
        }
        // Inside the timed loop, so that the release is counted here as it is for ItemArray, whose
        // destructor runs within each iteration.
        benchfloor::RemoveAll(array);
    }
    CountItems(state);
}

// ---- the same n items placed after one SetSize(n), then the array released

void PresizedMintow(benchmark::State& state) {
    for (auto _ : state) {
        ItemArray array;
        // One call provides all n slots, already zeroed, so each slot is written twice: once with
        // zeros and once by Set. Set against the append rows, the figure shows what growing step
        // by step costs.
        array.SetSize(N(state));
        for (std::int32_t i = 0; i < N(state); ++i) {
            array.Set(i, kItem);
        }
    }
    CountItems(state);
}

void PresizedFloor(benchmark::State& state) {
    for (auto _ : state) {
        FloorArray array;
        benchfloor::SetSize(array, N(state));
        for (std::int32_t i = 0; i < N(state); ++i) {
            benchfloor::SetAt(array, i, kItem.data());
        }
        benchfloor::RemoveAll(array);
    }
    CountItems(state);
}

void PresizedVector(benchmark::State& state) {
    for (auto _ : state) {
        // This constructor value-initialises the items, which zeroes the block (32,000 bytes for n
        // = 1000) before the loop overwrites it, the same double write as in the other presized
        // rows.
        std::vector<Item> array(static_cast<std::size_t>(N(state)));
        for (std::size_t i = 0; i < array.size(); ++i) {
            array[i] = kItem;
            benchmark::ClobberMemory();
        }
    }
    CountItems(state);
}

// ---- list: append n items, walk forwards then backwards copying each item out, release all

void ListMintow(benchmark::State& state) {
    // One list serves all iterations. Each item is appended once, copied out twice and released
    // once, yet CountItems counts it once, so the time per item covers all four steps.
    CBaseList list(kItemSize);
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            list.AddItem(kItem.data());
        }
        for (CListItem* node = list.GetHeader(); node != nullptr; node = node->GetNext()) {
            list.GetItemData(node, buffer.data());
            benchmark::DoNotOptimize(buffer);
        }
        for (CListItem* node = list.GetTail(); node != nullptr; node = node->GetPrev()) {
            list.GetItemData(node, buffer.data());
            benchmark::DoNotOptimize(buffer);
        }
        // Empties the list within the timing. Without it the next iteration would append to the
        // old items and walk a longer list.
        list.RemoveAll();
    }
    CountItems(state);
}

void ListFloor(benchmark::State& state) {
    benchfloor::List list;
    // The size has to be set before the first insertion, which receives only a pointer to the
    // item's bytes.
    list.itemSize = kItemSize;
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            // Appending is insertion after the tail. list.tail is read anew for each call, so each
            // item lands behind the one before it.
            benchfloor::InsertItemAfter(list, list.tail, kItem.data());
        }
        for (const benchfloor::Node* node = list.header; node != nullptr;
             node = benchfloor::GetNext(node)) {
            benchfloor::GetItemData(list, node, buffer.data());
            benchmark::DoNotOptimize(buffer);
        }
        for (const benchfloor::Node* node = list.tail; node != nullptr;
             node = benchfloor::GetPrev(node)) {
            benchfloor::GetItemData(list, node, buffer.data());
            benchmark::DoNotOptimize(buffer);
        }
        benchfloor::RemoveAll(list);
    }
    CountItems(state);
}

void ListStd(benchmark::State& state) {
    // A std::list node holds its item in place, so this row makes one allocation per item where
    // the GQueue row makes two.
    std::list<Item> list;
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            list.push_back(kItem);
        }
        for (auto it = list.begin(); it != list.end(); ++it) {
            buffer = *it;
            benchmark::DoNotOptimize(buffer);
        }
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            buffer = *it;
            benchmark::DoNotOptimize(buffer);
        }
        list.clear();
    }
    CountItems(state);
}

// ---- list: insert a node after an inner node of a list of n and remove it again, n times

void InnerMintow(benchmark::State& state) {
    CBaseList list(kItemSize);
    CListItem* middle = nullptr;
    for (std::int32_t i = 0; i < N(state); ++i) {
        // AddItem returns the new node, so the inner node can be noted while the list is built,
        // with no walk to find it afterwards.
        CListItem* node = list.AddItem(MakeItem(i).data());
        // Picks the node at zero-based position n / 2, which is 500 for n = 1000. An empty list
        // would leave middle null, so n has to be at least 1.
        if (i == N(state) / 2) {
            middle = node;
        }
    }
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            // The new node goes straight from the insertion to the removal. The list is back to
            // its n items after each round and middle is never removed, so each round works
            // between the same two neighbours.
            list.RemoveItem(list.InsertItemAfter(middle, kItem.data()));
        }
    }
    CountItems(state);
}

void InnerFloor(benchmark::State& state) {
    benchfloor::List list;
    list.itemSize = kItemSize;
    benchfloor::Node* middle = nullptr;
    for (std::int32_t i = 0; i < N(state); ++i) {
        benchfloor::Node* node = benchfloor::InsertItemAfter(list, list.tail, MakeItem(i).data());
        if (i == N(state) / 2) {
            middle = node;
        }
    }
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            benchfloor::RemoveItem(list, benchfloor::InsertItemAfter(list, middle, kItem.data()));
        }
    }
    // After the loop, so releasing the n standing items stays out of the timing.
    benchfloor::RemoveAll(list);
    CountItems(state);
}

void InnerStd(benchmark::State& state) {
    std::list<Item> list;
    for (std::int32_t i = 0; i < N(state); ++i) {
        list.push_back(MakeItem(i));
    }
    // std::list inserts before a position, the other lists after a node, so this names the node
    // behind the middle one: 501 for n = 1000, which puts the new item between 500 and 501 as in
    // the other rows. The iterator stays valid throughout, since only the inserted node is erased.
    // An n of 0 would step past the end.
    const auto after = std::next(list.begin(), N(state) / 2 + 1);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            list.erase(list.insert(after, kItem));
        }
    }
    CountItems(state);
}

#if MINTOW_BENCH_HAVE_GLIB

// GArray with clear_ TRUE: new elements are zeroed, as Mintow's are. Items are reached through
// the element size read at run time, as a client of a run-time item size does.
GArray* NewGArray() {
    // The first FALSE asks for no terminating zero element. The last argument reserves nothing, so
    // the append row starts without capacity and the others size the array themselves.
    return g_array_sized_new(FALSE, TRUE, kItemSize, 0);
}

unsigned char* GSlot(GArray* array, std::int32_t index, std::size_t size) {
    // Index 3 at size 32 gives byte offset 96. Nothing checks the index, so callers keep it below
    // the array's length, and the pointer holds only until the array is resized or freed.
    return reinterpret_cast<unsigned char*>(array->data) + static_cast<std::size_t>(index) * size;
}

void GetGLib(benchmark::State& state) {
    GArray* array = NewGArray();
    for (std::int32_t i = 0; i < N(state); ++i) {
        const Item item = MakeItem(i);
        g_array_append_vals(array, item.data(), 1);
    }
    // Read once before the loop, so the timed part is the copy alone, with a length the compiler
    // does not know as a constant.
    const std::size_t size = g_array_get_element_size(array);
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            std::memcpy(buffer.data(), GSlot(array, i, size), size);
            benchmark::DoNotOptimize(buffer);
        }
    }
    // TRUE frees the element block along with the GArray; FALSE would hand the block over to the
    // caller.
    g_array_free(array, TRUE);
    CountItems(state);
}

void SetGLib(benchmark::State& state) {
    GArray* array = NewGArray();
    g_array_set_size(array, static_cast<guint>(N(state)));
    const std::size_t size = g_array_get_element_size(array);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            std::memcpy(GSlot(array, i, size), kItem.data(), size);
            // Placed after each store and not once per pass, because the copy is written out in
            // this loop, where the compiler could otherwise merge neighbouring stores.
            benchmark::ClobberMemory();
        }
    }
    g_array_free(array, TRUE);
    CountItems(state);
}

void FrontGLib(benchmark::State& state) {
    GArray* array = NewGArray();
    g_array_set_size(array, static_cast<guint>(N(state)));
    // Shrinking a GArray lowers its length but keeps its allocation, so the insertions below find
    // room for n items.
    g_array_set_size(array, 0);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            g_array_insert_vals(array, 0, kItem.data(), 1);
        }
        for (std::int32_t i = 0; i < N(state); ++i) {
            // This form keeps the order by shifting the rest down. g_array_remove_index_fast would
            // move the last element into the gap and skip the work being measured.
            g_array_remove_index(array, 0);
        }
    }
    g_array_free(array, TRUE);
    CountItems(state);
}

void AppendGLib(benchmark::State& state) {
    for (auto _ : state) {
        GArray* array = NewGArray();
        for (std::int32_t i = 0; i < N(state); ++i) {
            g_array_append_vals(array, kItem.data(), 1);
        }
        g_array_free(array, TRUE);
    }
    CountItems(state);
}

void PresizedGLib(benchmark::State& state) {
    for (auto _ : state) {
        GArray* array = NewGArray();
        g_array_set_size(array, static_cast<guint>(N(state)));
        const std::size_t size = g_array_get_element_size(array);
        for (std::int32_t i = 0; i < N(state); ++i) {
            std::memcpy(GSlot(array, i, size), kItem.data(), size);
            benchmark::ClobberMemory();
        }
        g_array_free(array, TRUE);
    }
    CountItems(state);
}

// GQueue holding payloads copied with g_memdup2: two allocations per item, as here.
void ListGLib(benchmark::State& state) {
    GQueue queue = G_QUEUE_INIT;
    alignas(64) Item buffer;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            // The queue stores only the pointer, so each payload is a heap copy of its own that
            // has to be given back with g_free.
            g_queue_push_tail(&queue, g_memdup2(kItem.data(), kItemSize));
        }
        for (const GList* link = queue.head; link != nullptr; link = link->next) {
            std::memcpy(buffer.data(), link->data, kItemSize);
            benchmark::DoNotOptimize(buffer);
        }
        for (const GList* link = queue.tail; link != nullptr; link = link->prev) {
            std::memcpy(buffer.data(), link->data, kItemSize);
            benchmark::DoNotOptimize(buffer);
        }
        // Frees each payload as well as the links and resets the queue to empty, ready for the
        // next iteration; g_queue_clear would free the links alone.
        g_queue_clear_full(&queue, g_free);
    }
    CountItems(state);
}

void InnerGLib(benchmark::State& state) {
    GQueue queue = G_QUEUE_INIT;
    for (std::int32_t i = 0; i < N(state); ++i) {
        const Item item = MakeItem(i);
        g_queue_push_tail(&queue, g_memdup2(item.data(), kItemSize));
    }
    // Finding the link walks the queue, so it is done once before timing. The position n / 2
    // counts from zero, as in the other rows.
    GList* middle = g_queue_peek_nth_link(&queue, static_cast<guint>(N(state) / 2));
    for (auto _ : state) {
        for (std::int32_t i = 0; i < N(state); ++i) {
            g_queue_insert_after(&queue, middle, g_memdup2(kItem.data(), kItemSize));
            // g_queue_insert_after returns nothing, so the new link is picked up as the one right
            // behind middle.
            GList* created = middle->next;
            // The payload goes first: deleting the link frees the link only, and its data pointer
            // could not be read afterwards.
            g_free(created->data);
            g_queue_delete_link(&queue, created);
        }
    }
    g_queue_clear_full(&queue, g_free);
    CountItems(state);
}

#endif

} // namespace

std::vector<Workload> RawWorkloads() {
#if MINTOW_BENCH_HAVE_GLIB
#define GLIB(f) f
#else
// The macro discards its argument, so the names of the GLib functions, which do not exist in this
// build, never reach the compiler. The null left in the row makes main skip it.
#define GLIB(f) nullptr
#endif
    // Front insertion moves n * n / 2 items; at 100,000 one iteration would take seconds.
    const std::vector<std::int64_t> front{1000, 10000};
    // main joins a workload's name, a row's name and each size into the benchmark's name, such as
    // Get/Mintow/1000, so changing a string here renames results in reports.
    std::vector<Workload> workloads{
        {"Get",
         kSizes,
         {{"Mintow", GetMintow},
          {"Floor", GetFloor},
          {"GLib", GLIB(GetGLib)},
          {"Vector", GetVector}}},
        {"Set",
         kSizes,
         {{"Mintow", SetMintow},
          {"Floor", SetFloor},
          {"GLib", GLIB(SetGLib)},
          {"Vector", SetVector}}},
        {"FrontInsertRemove",
         front,
         {{"Mintow", FrontMintow},
          {"Floor", FrontFloor},
          {"GLib", GLIB(FrontGLib)},
          {"Vector", FrontVector}}},
        {"Append",
         kGrowthSizes,
         {{"Mintow", AppendMintow},
          {"Floor", AppendFloor},
          {"GLib", GLIB(AppendGLib)},
          {"Vector", PushBackVector}}},
        {"Presized",
         kGrowthSizes,
         {{"Mintow", PresizedMintow},
          {"Floor", PresizedFloor},
          {"GLib", GLIB(PresizedGLib)},
          {"Vector", PresizedVector}}},
        {"ListAppendWalkRemoveAll",
         kSizes,
         {{"Mintow", ListMintow},
          {"Floor", ListFloor},
          {"GLib", GLIB(ListGLib)},
          {"List", ListStd}}},
        {"ListInsertRemoveInner",
         kSizes,
         {{"Mintow", InnerMintow},
          {"Floor", InnerFloor},
          {"GLib", GLIB(InnerGLib)},
          {"List", InnerStd}}},
    };
#undef GLIB
    // The rows keep plain pointers to their names. These are string literals, which live as long
    // as the program, so they stay valid in the returned table.
    return workloads;
}

} // namespace bench
