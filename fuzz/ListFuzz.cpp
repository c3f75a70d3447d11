// SPDX-License-Identifier: MIT
// Differential fuzz target for CBaseList: every input decodes into item sizes and a sequence of
// operations on two lists, each applied to the library and to a std::list mirror of the nodes,
// with out-of-memory injected where the input says. After every operation the two must agree on
// the result, the count, both ends, the node order walked both ways, every payload, the identity
// of every node and payload block, and the allocation requests made. Inputs whose first byte
// chooses it run CTypedList<T> instead, against std::list<T>, with the same failure injection.
#include <Mintow/BaseList.h>
#include <Mintow/TypedList.h>

#include "FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <list>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using fuzz::Byte;
using fuzz::Bytes;
using fuzz::kMax32;

// The base harness applies this to each list before an insertion, while the typed harness applies
// it to both lists together at the start of a step. Being under 256, it lets one input byte select
// any node.
constexpr std::int64_t kMaxNodes = 200;
// Bounds the block a standalone node may really obtain. Larger sizes in its table go to the
// library only when that request is set to fail.
constexpr std::int64_t kMaxNodeBytes = 1 << 16;
// Bounds the work done for one input; bytes left over after this many operations are not decoded.
constexpr int kMaxOps = 512;

// The using declarations make these base members public here, so that Verify can compare them with
// the accessors and the count limit case can write count directly.
class FuzzList final : public CBaseList {
public:
    explicit FuzzList(std::int32_t itemSize) : CBaseList(itemSize) {}
    using CBaseList::count;
    using CBaseList::header;
    using CBaseList::itemSize;
    using CBaseList::tail;
};

using fuzz::ModelHeap;
using fuzz::Oom;

// One expected node: its bytes, and the two addresses the library must keep using for it. The
// addresses come from Resolve after a successful call; until then the request numbers stand in for
// them.
struct ModelNode {
    // Holds exactly itemSize bytes of the owning list, so it is empty for a size of zero.
    Bytes item;
    CListItem* node = nullptr;
    void* payload = nullptr;
    // While the operation that made the node is being compared: the requests that yielded it.
    std::int64_t nodeRequest = -1;
    // Both numbers are -1 once the addresses are known, which is how Resolve tells new nodes from
    // old ones.
    std::int64_t payloadRequest = -1;
};

// The expected state of one list. A list with a negative itemSize never gains a node, because
// MakeNode fails at the payload request.
struct ModelList {
    std::int32_t itemSize = 0;
    std::list<ModelNode> nodes;
};

// Node creation as every insertion and copy does it: the node, then its payload.
ModelNode MakeNode(ModelHeap& heap, std::int64_t count, std::int32_t itemSize, const Bytes& item) {
    // Thrown before either request, so this failure leaves heap.sizes as it was.
    if (count == kMax32) {
        throw Oom{};
    }
    ModelNode made;
    // The order matters, since Compare checks sizes by position. With an item size of -1 the node
    // request is recorded and the payload request throws unrecorded, so one request is expected;
    // with a failure at request 1 both are recorded, the second being the one that fails.
    made.nodeRequest = heap.Request(static_cast<std::int64_t>(sizeof(CListItem)));
    // A size of 0 still counts as a request, so each node stands for two blocks whatever its item
    // size.
    made.payloadRequest = heap.Request(itemSize);
    made.item = item;
    return made;
}

// Works front to back, so on a fresh heap node k owns requests 2k and 2k + 1. An Oom part way
// through discards the local copy and touches nothing the caller holds.
ModelList CopyOf(const ModelList& source, ModelHeap& heap) {
    ModelList copy;
    copy.itemSize = source.itemSize;
    for (const ModelNode& node : source.nodes) {
        copy.nodes.push_back(
            MakeNode(heap, static_cast<std::int64_t>(copy.nodes.size()), copy.itemSize, node.item));
    }
    return copy;
}

// Copy assignment into `target`: with the same item size its first nodes are kept, taking the
// source's items, and the missing ones are made from the source's tail backwards; otherwise a
// complete copy. The result, or Oom with the target untouched.
ModelList AssignedOf(const ModelList& target, const ModelList& source, ModelHeap& heap) {
    // Kept nodes have payload blocks of the old size, so they can serve only when the sizes match.
    if (target.itemSize != source.itemSize) {
        return CopyOf(source, heap);
    }
    ModelList result;
    result.itemSize = source.itemSize;
    // Target nodes beyond this number do not reach the result, which is how a longer target
    // shrinks.
    const std::size_t kept = std::min(target.nodes.size(), source.nodes.size());
    std::list<ModelNode> missing;
    auto from = source.nodes.rbegin();
    // With 2 target and 5 source nodes, k runs 5, 4, 3 and the items taken are those at positions
    // 4, 3, 2. Requests 0 and 1 thus belong to the last node, and push_front restores the source's
    // order.
    for (std::size_t k = source.nodes.size(); k > kept; --k, ++from) {
        // The count passed is 0, so an Oom from here comes from a request and not from the count
        // limit.
        missing.push_front(MakeNode(heap, 0, source.itemSize, from->item));
    }
    auto to = target.nodes.begin();
    auto item = source.nodes.begin();
    for (std::size_t k = 0; k < kept; ++k, ++to, ++item) {
        // The copy carries over the node and payload addresses with request numbers of -1, so
        // Resolve leaves them alone and Verify insists that the library reused those very blocks.
        ModelNode node = *to;
        node.item = item->item;
        result.nodes.push_back(node);
    }
    // Done last, after each request has succeeded, so the new nodes follow the kept ones in source
    // order.
    result.nodes.splice(result.nodes.end(), missing);
    return result;
}

// Step takes an input byte modulo kOpCount, so adding or reordering entries changes what an
// existing input decodes to.
enum Op : Byte {
    kAddItem,
    kInsertHeaderItem,
    kInsertItemBefore,
    kInsertItemAfter,
    kReplaceItemData,
    kGetItemDataCopy,
    kWriteThroughPayload,
    kRemoveItem,
    kRemoveHeader,
    kRemoveTail,
    kRemoveAll,
    kCopyConstruct,
    kCopyAssign,
    kInsertAtCountLimit,
    kStandaloneNode,
    kOpCount
};

// Runs the untyped list beside its model. Each step computes the model's outcome and requests
// first, makes the library call through Compare, then updates the model, and Verify compares both
// lists. A list is known by its number 0 or 1; slot_ says which of the three places currently
// holds its library object.
class Harness {
public:
    // The lists start in places 0 and 1, leaving place 2 empty as the spare for the first copy
    // construction.
    Harness(fuzz::Input& in, std::int32_t s0, std::int32_t s1) : in_(in) {
        const std::int32_t sizes[2] = {s0, s1};
        for (int i = 0; i < 2; ++i) {
            slot_[i] = i;
            libs_[i].emplace(sizes[i]);
            models_[i].itemSize = sizes[i];
        }
    }

    // Both lists are verified after each step, including the one the step did not name, so an
    // operation that disturbs the other list shows at once. Destroying the lists at the end must
    // return each block they held.
    void Run() {
        for (int ops = 0; ops < kMaxOps && !in_.Empty(); ++ops) {
            Step();
            Verify(0);
            Verify(1);
        }
        // The spare place is empty here, and resetting an empty optional does nothing.
        for (auto& lib : libs_) {
            lib.reset();
        }
        FUZZ_CHECK(testsupport::OperationLive() == 0);
    }

private:
    // Goes through slot_ at each call. A reference obtained before a copy construction names the
    // replaced object, so it must not be used after that object is reset.
    FuzzList& Lib(int l) { return *libs_[slot_[l]]; }

    // Chooses the 0-based request to fail, for an operation making at most `requests` of them. The
    // result may equal `requests`, which no request reaches, so nothing fails. For two requests,
    // bytes 0xC1 and 0 give 193 % 3 = 1, the payload; 0xC1 and 1 give 449 % 3 = 2, no failure.
    std::int64_t FailAt(std::int64_t requests) {
        const Byte f = in_.Next();
        // Three quarters of the byte values inject nothing, and these use up one input byte
        // instead of two.
        if (f < 0xC0) {
            return -1;
        }
        return (f + 256 * in_.Next()) % (requests + 1);
    }

    // Runs one library call inside an allocator operation and compares it with the model's
    // outcome and requests.
    template <class LibCall>
    void Compare(std::int64_t failAt, bool modelOom, const ModelHeap& heap, LibCall&& call) {
        // The model has already run, so modelOom and heap.sizes are complete. Another exception
        // type is not caught here, and neither outcome nor requests may differ in either
        // direction: a library that succeeds where the model fails is a divergence too.
        bool libOom = false;
        testsupport::BeginOperation(failAt);
        try {
            call();
        } catch (const std::bad_alloc& e) {
            libOom = true;
            FUZZ_CHECK(std::strcmp(e.what(), "bad allocation") == 0);
        }
        testsupport::EndOperation();
        FUZZ_CHECK(libOom == modelOom);
        // The counts are compared first, so the loop below indexes only requests that the library
        // really made.
        FUZZ_CHECK(testsupport::OperationRequests() ==
                   static_cast<std::int64_t>(heap.sizes.size()));
        for (std::size_t i = 0; i < heap.sizes.size(); ++i) {
            const auto& request = testsupport::OperationRequest(static_cast<std::int64_t>(i));
            FUZZ_CHECK(static_cast<std::int64_t>(request.size) == heap.sizes[i]);
        }
    }

    // Gives the nodes made by the last operation the blocks its requests yielded.
    static void Resolve(ModelList& m) {
        // Request numbers start again at 0 with each operation, so this has to run before the next
        // Compare. The sequence is Compare, then store or build the new nodes, then Resolve.
        for (ModelNode& node : m.nodes) {
            if (node.nodeRequest >= 0) {
                node.node =
                    static_cast<CListItem*>(testsupport::OperationRequest(node.nodeRequest).block);
                node.payload = testsupport::OperationRequest(node.payloadRequest).block;
                // Marks the node as settled; otherwise a later Resolve would look its old number
                // up among another operation's requests.
                node.nodeRequest = -1;
                node.payloadRequest = -1;
            }
        }
    }

    // The list must not be empty, as the size is the divisor. With at most 200 nodes a single byte
    // reaches each of them.
    std::list<ModelNode>::iterator NodeAt(ModelList& m) {
        return std::next(m.nodes.begin(), static_cast<std::ptrdiff_t>(in_.Next() % m.nodes.size()));
    }

    // An item argument: from the input, or the payload of a node of either list (which holds
    // at least this list's item size).
    const void* ItemArgument(int l, Bytes& bytes) {
        // Returns null when the item is in `bytes`; the caller then passes bytes.data(). Otherwise
        // the pointer leads into a live payload, and `bytes` holds a copy of what the library
        // should read there, taken before the call changes anything.
        const std::int32_t s = models_[l].itemSize;
        if (s < 0) {
            bytes.clear();
            return nullptr; // never read: the insertion fails first
        }
        // One residue in three selects the other list, so arguments come mostly from the list
        // being changed.
        const int from = in_.Next() % 3 == 0 ? 1 - l : l;
        ModelList& source = models_[from];
        // A source with smaller items is refused because the library will read s bytes from the
        // payload.
        if (in_.Next() % 2 == 0 && !source.nodes.empty() && source.itemSize >= s) {
            const ModelNode& node = *NodeAt(source);
            // A source with larger items lends only its first s bytes: from a 16-byte item, a list
            // of 7-byte items takes the first 7.
            bytes.assign(node.item.begin(), node.item.begin() + s);
            return node.payload;
        }
        bytes = in_.Read(static_cast<std::size_t>(s));
        return nullptr;
    }

    // Decodes one operation and carries it out on both sides. An operation that does not apply,
    // such as removing a node from an empty list, returns without a library call, having used up
    // the bytes read so far; the run then goes on with the next ones.
    void Step() {
        const Byte op = in_.Next() % kOpCount;
        const int l = in_.Next() % 2;
        FuzzList& lib = Lib(l);
        ModelList& m = models_[l];
        const std::int32_t s = m.itemSize;
        // The count before the operation. It serves as the limit test here and as the value
        // restored after the count limit case.
        const auto count = static_cast<std::int64_t>(m.nodes.size());

        switch (op) {
        case kAddItem:
        case kInsertHeaderItem:
        case kInsertItemBefore:
        case kInsertItemAfter: {
            const bool beside = op == kInsertItemBefore || op == kInsertItemAfter;
            // Tested before NodeAt, which needs a node to choose from.
            if (count >= kMaxNodes || (beside && m.nodes.empty())) {
                return;
            }
            auto at = beside ? NodeAt(m) : m.nodes.end();
            Bytes item;
            const void* pointer = ItemArgument(l, item);
            if (pointer == nullptr) {
                pointer = item.data();
            }
            // Of the results 0, 1 and 2, the first fails the node, the second its payload and the
            // third nothing.
            const std::int64_t failAt = FailAt(2);
            ModelHeap heap(failAt);
            bool oom = false;
            ModelNode made;
            try {
                // The model's node is made outside the list, so an Oom leaves m unchanged and the
                // early return below needs no undoing.
                made = MakeNode(heap, count, s, item);
            } catch (const Oom&) {
                oom = true;
            }
            CListItem* result = nullptr;
            // Taken before the call, while `at` still names the neighbour; for the other two
            // insertions there is no neighbour and `at` is end().
            CListItem* node = beside ? at->node : nullptr;
            Compare(failAt, oom, heap, [&] {
                switch (op) {
                case kAddItem:
                    result = lib.AddItem(pointer);
                    break;
                case kInsertHeaderItem:
                    result = lib.InsertHeaderItem(pointer);
                    break;
                case kInsertItemBefore:
                    result = lib.InsertItemBefore(node, pointer);
                    break;
                default:
                    result = lib.InsertItemAfter(node, pointer);
                    break;
                }
            });
            // The model still has its old nodes, so the Verify that follows checks that the failed
            // insertion changed nothing.
            if (oom) {
                return;
            }
            // Turns each member into the position std::list inserts before. For an insertion
            // before a node, `at` already is that position; for one after it, the next position is
            // needed, which is end() behind the tail.
            switch (op) {
            case kAddItem:
                at = m.nodes.end();
                break;
            case kInsertHeaderItem:
                at = m.nodes.begin();
                break;
            case kInsertItemAfter:
                ++at;
                break;
            default:
                break;
            }
            at = m.nodes.insert(at, std::move(made));
            // The new node is the only one with request numbers, so only it receives addresses.
            Resolve(m);
            // The pointer returned must be the block of the node request itself, with nothing
            // placed in front of the node.
            FUZZ_CHECK(result == at->node);
            return;
        }
        case kReplaceItemData: {
            if (m.nodes.empty()) {
                return;
            }
            auto at = NodeAt(m);
            Bytes item;
            const void* pointer = ItemArgument(l, item);
            if (pointer == nullptr) {
                pointer = item.data();
            }
            CListItem* result = nullptr;
            // A fresh ModelHeap has no recorded requests, so the library must overwrite the
            // payload without allocating. The source may be the payload of this same node, in
            // which case the bytes must come out unchanged.
            Compare(-1, false, ModelHeap(-1),
                    [&] { result = lib.ReplaceItemData(at->node, pointer); });
            FUZZ_CHECK(result == at->node);
            at->item = item;
            return;
        }
        case kGetItemDataCopy: {
            if (m.nodes.empty()) {
                return;
            }
            auto at = NodeAt(m);
            // The size cannot be negative here, since such a list has no nodes. The fill makes
            // bytes that the call fails to write differ from the item, unless the item holds the
            // same value there.
            Bytes buffer(static_cast<std::size_t>(s), 0x5A);
            Compare(-1, false, ModelHeap(-1), [&] { lib.GetItemData(at->node, buffer.data()); });
            FUZZ_CHECK(buffer == at->item);
            return;
        }
        case kWriteThroughPayload: {
            if (m.nodes.empty()) {
                return;
            }
            auto at = NodeAt(m);
            void* payload = nullptr;
            Compare(-1, false, ModelHeap(-1), [&] { payload = lib.GetItemData(at->node); });
            FUZZ_CHECK(payload == at->payload);
            // The model takes the new bytes first and they are then written through the library's
            // pointer. Verify reads them back, which shows that the pointer leads to the stored
            // payload and not to a copy.
            at->item = in_.Read(static_cast<std::size_t>(s));
            // With no bytes to copy, either pointer may be null, which memcpy does not allow even
            // for a length of zero.
            if (s > 0) {
                std::memcpy(payload, at->item.data(), at->item.size());
            }
            return;
        }
        case kRemoveItem:
        case kRemoveHeader:
        case kRemoveTail: {
            std::int32_t result = -1;
            if (op == kRemoveItem) {
                if (m.nodes.empty()) {
                    return;
                }
                auto at = NodeAt(m);
                // Saved before the erase, which destroys the model node that holds it.
                CListItem* node = at->node;
                m.nodes.erase(at);
                Compare(-1, false, ModelHeap(-1), [&] { result = lib.RemoveItem(node); });
            } else {
                // On an empty list the model does nothing, but the library is still called and
                // must answer 0.
                if (!m.nodes.empty()) {
                    m.nodes.erase(op == kRemoveHeader ? m.nodes.begin() : std::prev(m.nodes.end()));
                }
                Compare(-1, false, ModelHeap(-1), [&] {
                    result = op == kRemoveHeader ? lib.RemoveHeader() : lib.RemoveTail();
                });
            }
            // The answer is the number of nodes left, and the model has already dropped its node
            // at this point.
            FUZZ_CHECK(result == static_cast<std::int64_t>(m.nodes.size()));
            return;
        }
        case kRemoveAll:
            m.nodes.clear();
            Compare(-1, false, ModelHeap(-1), [&] { lib.RemoveAll(); });
            return;
        case kCopyConstruct:
        case kCopyAssign: {
            // May equal l for either operation: copy construction then replaces a list by a copy
            // of itself, and assignment becomes self-assignment.
            const int from = in_.Next() % 2;
            const ModelList& source = models_[from];
            const bool self = op == kCopyAssign && from == l;
            // This is an upper bound, two requests for each source node. An assignment that keeps
            // nodes makes fewer: for 3 source nodes over 2 target nodes of the same item size, a
            // failure point from 2 to 6 is never reached.
            const std::int64_t failAt = FailAt(2 * static_cast<std::int64_t>(source.nodes.size()));
            ModelHeap heap(failAt);
            bool oom = false;
            ModelList copy;
            // For self-assignment the heap stays empty, so Compare demands that the library make
            // no request at all.
            if (!self) {
                try {
                    copy =
                        op == kCopyConstruct ? CopyOf(source, heap) : AssignedOf(m, source, heap);
                } catch (const Oom&) {
                    oom = true;
                }
            }
            FuzzList& src = Lib(from);
            // The places 0, 1 and 2 add up to 3, so this is the one not in use: with the lists in
            // 0 and 2 it is 1.
            const int spare = 3 - slot_[0] - slot_[1];
            Compare(failAt, oom, heap, [&] {
                if (op == kCopyConstruct) {
                    // The source and the list to be replaced are both still alive here. If the
                    // constructor throws, the optional stays empty and the place remains the
                    // spare.
                    libs_[spare].emplace(src);
                } else {
                    FUZZ_CHECK(&(lib = src) == &lib);
                }
            });
            if (oom || self) {
                // Verify then compares the target with its old model, down to the addresses of its
                // nodes.
                return; // the target is as it was
            }
            if (op == kCopyConstruct) {
                // Done only after a successful copy, since the source may be this very object. The
                // place just emptied becomes the next spare.
                libs_[slot_[l]].reset();
                slot_[l] = spare;
            }
            // The blocks are still those of the copy, as no other operation has begun since
            // Compare.
            Resolve(copy);
            models_[l] = std::move(copy);
            return;
        }
        case kInsertAtCountLimit: {
            // A list already holding INT32_MAX nodes refuses any insertion like out-of-memory,
            // before asking for memory; the count is set directly, as no input could reach it.
            const Byte kind = in_.Next() % 4;
            // A negative size is read as no bytes, because it cannot be a length.
            Bytes item = in_.Read(static_cast<std::size_t>(s < 0 ? 0 : s));
            lib.count = kMax32;
            // The model's outcome is fixed without a model call: out of memory, with an empty
            // request list.
            Compare(-1, true, ModelHeap(-1), [&] {
                // An empty list has no neighbour to insert beside, so only the first two kinds
                // remain.
                switch (m.nodes.empty() ? kind % 2 : kind) {
                case 0:
                    lib.AddItem(item.data());
                    break;
                case 1:
                    lib.InsertHeaderItem(item.data());
                    break;
                case 2:
                    lib.InsertItemBefore(m.nodes.front().node, item.data());
                    break;
                default:
                    lib.InsertItemAfter(m.nodes.back().node, item.data());
                    break;
                }
            });
            // Must happen before Verify, which compares count with the number of nodes actually
            // linked.
            lib.count = static_cast<std::int32_t>(count);
            return;
        }
        case kStandaloneNode: {
            // The largest payload is asked for only when the input makes it fail.
            static const std::int32_t kNodeSizes[] = {0, 1, 16, 7, -1, INT32_MIN, 1000, kMax32};
            // Each entry has an equal share, as one byte modulo 8 picks it. The negative sizes
            // must fail without any request, which is what ModelHeap does with them.
            const std::int32_t size = in_.Pick(kNodeSizes);
            // Only a result of 0 fails the single request; both 1 and -1 let it succeed.
            const std::int64_t failAt = FailAt(1);
            ModelHeap heap(failAt, kMaxNodeBytes);
            bool oom = false;
            try {
                heap.Request(size);
            } catch (const Oom&) {
                oom = true;
            } catch (const fuzz::TooBig&) {
                // Reached for INT32_MAX bytes without an injected failure. With the failure at
                // request 0 the size passes, so the library is checked to ask for exactly that
                // size.
                return;
            }
            const std::int64_t live = testsupport::OperationLive();
            Compare(failAt, oom, heap, [&] {
                // The node itself lives on the stack, so its payload is the only request expected,
                // and the end of the scope must release it.
                CListItem node(size);
                FUZZ_CHECK(node.GetNext() == nullptr && node.GetPrev() == nullptr);
            });
            FUZZ_CHECK(testsupport::OperationLive() == live);
            return;
        }
        default:
            return;
        }
    }

    // Compares one list with its model: the fields against the accessors, the ends, then a walk
    // each way. The forward walk checks node identity, back links, payload address and bytes; the
    // backward one shows that the tail leads to the header along the same nodes.
    void Verify(int l) {
        FuzzList& lib = Lib(l);
        const ModelList& m = models_[l];
        const auto count = static_cast<std::int64_t>(m.nodes.size());
        FUZZ_CHECK(lib.GetCount() == count);
        FUZZ_CHECK(lib.count == count);
        FUZZ_CHECK(lib.itemSize == m.itemSize);
        FUZZ_CHECK(lib.GetHeader() == lib.header);
        FUZZ_CHECK(lib.GetTail() == lib.tail);
        FUZZ_CHECK(lib.header == (m.nodes.empty() ? nullptr : m.nodes.front().node));
        FUZZ_CHECK(lib.tail == (m.nodes.empty() ? nullptr : m.nodes.back().node));
        CListItem* previous = nullptr;
        CListItem* node = lib.GetHeader();
        for (const ModelNode& want : m.nodes) {
            FUZZ_CHECK(node == want.node);
            FUZZ_CHECK(node->GetPrev() == previous);
            void* payload = lib.GetItemData(node);
            FUZZ_CHECK(payload == want.payload);
            // Skipped for zero-sized items, whose data pointers may be null.
            if (!want.item.empty()) {
                FUZZ_CHECK(std::memcmp(payload, want.item.data(), want.item.size()) == 0);
            }
            previous = node;
            node = node->GetNext();
        }
        // Reaching the model's end must also end the library's chain, so an extra node linked
        // behind the tail is caught.
        FUZZ_CHECK(node == nullptr);
        node = lib.GetTail();
        for (auto want = m.nodes.rbegin(); want != m.nodes.rend(); ++want) {
            FUZZ_CHECK(node == want->node);
            node = node->GetPrev();
        }
        FUZZ_CHECK(node == nullptr);
        // Blocks are counted for both lists together, since the allocator does not tell them
        // apart. Lists of 3 and 4 nodes must hold 14 blocks; a higher number is a leak.
        const auto nodes =
            static_cast<std::int64_t>(models_[0].nodes.size() + models_[1].nodes.size());
        FUZZ_CHECK(testsupport::OperationLive() == 2 * nodes);
    }

    // Held by reference, so the input has to outlive the harness and each read moves the same
    // position forward.
    fuzz::Input& in_;
    // Three places for two lists, so that a copy can be made before the list it replaces goes.
    std::optional<FuzzList> libs_[3];
    // Holds two different numbers from 0 to 2; the spare is computed from that.
    int slot_[2];
    // Indexed by list number, never by place, so a copy construction does not move them.
    ModelList models_[2];
};

// ---- The typed list, against std::list ----

// Every member of CTypedList<Keyed<N>> on two lists, mirrored by two std::lists. A call that
// allocates may be made to fail at any of its requests: it must then throw the module's
// std::bad_alloc, make no request after the failing one, and leave both lists exactly as they
// were (the same nodes, holding the same bytes); otherwise it must give std::list's result.
// Ranges come in every kind the range members tell apart; a comparison that throws part way
// through a sort or a merge must leave every node in one of the two lists, well linked.
template <std::size_t N>
class TypedHarness {
    // Step has cases 0 to 55 and its default takes 56. This number must grow with a new case, or
    // the new case would not be chosen.
    static constexpr int kOps = 57;
    using Item = fuzz::Keyed<N>;
    using List = CTypedList<Item>;
    using Std = std::list<Item>;

public:
    // Both lists and both mirrors start empty, which is why no items are read here.
    explicit TypedHarness(fuzz::Input& in) : in_(in) {}

    void Run() {
        for (int ops = 0; ops < kMaxOps && !in_.Empty(); ++ops) {
            Step();
            for (int l = 0; l < 2; ++l) {
                Verify(lists_[l], mirrors_[l]);
            }
            // Typed nodes cost two blocks as well, one for the node and one for the payload,
            // whatever N is.
            FUZZ_CHECK(testsupport::OperationLive() ==
                       2 * static_cast<std::int64_t>(mirrors_[0].size() + mirrors_[1].size()));
        }
        // The lists are members and outlive this function, so they are emptied by hand before the
        // count of live blocks is taken.
        for (List& list : lists_) {
            list.clear();
        }
        FUZZ_CHECK(testsupport::OperationLive() == 0);
    }

private:
    Item NextItem() {
        Item item;
        // Past the end of the input Read supplies its non-zero pattern, whereas the indices then
        // decode as 0.
        const Bytes bytes = in_.Read(N);
        std::memcpy(item.b, bytes.data(), N);
        return item;
    }

    // Gives 0 to 5, so that empty counts and empty ranges turn up regularly.
    std::size_t Small() { return in_.Next() % 6; }

    // A position in a list of `size` items, end() included.
    std::size_t Index(std::size_t size) { return in_.Next() % (size + 1); }

    template <class L>
    static typename L::iterator At(L& list, std::size_t index) {
        // Walks from the beginning in either kind of list, so index must not exceed the size.
        return std::next(list.begin(), static_cast<std::ptrdiff_t>(index));
    }

    static void Verify(List& list, const Std& mirror) {
        // First the raw links are followed through the base interface, then the same items are
        // read through the typed iterators. A fault in the links and one in the iterators thus
        // show at different checks.
        FUZZ_CHECK(list.size() == mirror.size());
        FUZZ_CHECK(list.GetCount() == static_cast<std::int32_t>(mirror.size()));
        CListItem* previous = nullptr;
        CListItem* node = list.GetHeader();
        for (const Item& want : mirror) {
            FUZZ_CHECK(node != nullptr && node->GetPrev() == previous);
            Item got;
            // The qualified name selects the base class's copying call, so the bytes are read
            // without help from the typed layer.
            list.CBaseList::GetItemData(node, &got);
            FUZZ_CHECK(got == want);
            previous = node;
            node = node->GetNext();
        }
        FUZZ_CHECK(node == nullptr && list.GetTail() == previous);
        // The form with four iterators also fails when the two lengths differ.
        FUZZ_CHECK(std::equal(list.rbegin(), list.rend(), mirror.rbegin(), mirror.rend()));
        // The read-only walks, and end() stepped back to the tail one postfix step at a time.
        const List& c = list;
        FUZZ_CHECK(std::equal(c.cbegin(), c.cend(), mirror.begin(), mirror.end()));
        FUZZ_CHECK(std::equal(c.crbegin(), c.crend(), mirror.rbegin(), mirror.rend()));
        // Starts as a plain iterator converted to a const one, so the conversion is exercised as
        // well.
        typename List::const_iterator at = list.end();
        for (auto want = mirror.rbegin(); want != mirror.rend(); ++want) {
            at--;
            FUZZ_CHECK(*at == *want && at->b[0] == want->b[0]);
            // Access by node and by iterator must lead to the same object, not merely to equal
            // bytes.
            FUZZ_CHECK(c.GetItemData(at.GetNode()) == &*at);
        }
        // As many steps back as there are items must end exactly at the first; for an empty list
        // the two ends are the same from the start.
        FUZZ_CHECK(at == c.begin());
    }

    static std::vector<CListItem*> Nodes(List& list) {
        // Node addresses in list order. Equal results before and after a call mean that no node
        // was replaced, moved or dropped, which comparing items alone would not show.
        std::vector<CListItem*> nodes;
        for (CListItem* node = list.GetHeader(); node != nullptr; node = node->GetNext()) {
            nodes.push_back(node);
        }
        return nodes;
    }

    // Runs `mine` on the typed lists with the input's failure point, and `theirs` on the mirrors
    // unless it failed; `mine` and `theirs` answer a number (a position, a count) to compare.
    template <class Mine, class Theirs>
    void Call(Mine&& mine, Theirs&& theirs) {
        // Read after the operation's own arguments. Byte 0x83 gives 131 % 16 = 3, the fourth
        // request; a call that makes three or fewer then succeeds and is compared as usual.
        const std::int64_t failAt = fuzz::FailPoint(in_.Next());
        // Both lists are recorded, since many operations change the other list too.
        const std::vector<CListItem*> before[2] = {Nodes(lists_[0]), Nodes(lists_[1])};
        long result = 0;
        if (fuzz::FailingCall(
                failAt, [&] { return fuzz::Answered(mine, lists_[0], lists_[1]); }, result)) {
            // FailingCall has already checked the exception, the number of requests and that the
            // call's own blocks are released; this adds that the nodes and their order are
            // unchanged.
            FUZZ_CHECK(Nodes(lists_[0]) == before[0] && Nodes(lists_[1]) == before[1]);
            return; // Verify finds the items as they were
        }
        // The mirrors change only here, after the library has succeeded. A callable without an
        // answer counts as 0 on either side.
        FUZZ_CHECK(result == fuzz::Answered(theirs, mirrors_[0], mirrors_[1]));
    }

    // One member, the same generic call on both kinds of list.
    template <class Op>
    void Both(Op op) {
        // The callable runs twice, once for each kind of list. It must not read from the input, or
        // the two runs would see different arguments; whatever it needs is decoded beforehand and
        // captured.
        Call(op, op);
    }

    template <class L>
    static long Position(L& list, typename L::iterator it) {
        // Iterators of the two kinds of list cannot be compared with each other, so their distance
        // from the beginning is compared instead.
        return static_cast<long>(std::distance(list.begin(), it));
    }

    void Step() {
        const Byte op = in_.Next();
        const int l = in_.Next() % 2;
        // Sizes are taken from the mirrors, which equal the library's after the previous Verify.
        const std::size_t size = mirrors_[l].size();
        const std::size_t otherSize = mirrors_[1 - l].size();
        // The callables receive list 0 and list 1 in fixed order; this returns the one the
        // operation acts on and `other` its partner, for mirrors and typed lists alike.
        const auto self = [l](auto& a, auto& b) -> auto& {
            return l == 0 ? a : b;
        };
        const auto other = [l](auto& a, auto& b) -> auto& {
            return l == 0 ? b : a;
        };
        // Tested before the operation, which may therefore still carry the total past the limit;
        // the next step then clears its list instead of running its operation.
        if (size + otherSize >= static_cast<std::size_t>(kMaxNodes)) {
            // Keep the lists small: only calls that do not grow them.
            Both([&](auto& a, auto& b) { self(a, b).clear(); });
            return;
        }
        // These arguments are decoded for each operation, used or not, so a mutated operation byte
        // keeps their meaning. With N = 7 they end 14 bytes into the step: two selectors, seven
        // item bytes, four indices and n. Some cases read more, and Call takes the failure byte
        // after that.
        const Item item = NextItem();
        const std::size_t i = Index(size);
        const std::size_t j = Index(size);
        // Ordered so that they bound a valid, possibly empty, range of this list.
        const std::size_t first = std::min(i, j);
        const std::size_t last = std::max(i, j);
        const std::size_t k = Index(otherSize);
        const std::size_t k2 = Index(otherSize);
        const std::size_t n = Small();
        switch (op % kOps) {
        case 0:
            Both([&](auto& a, auto& b) { self(a, b).push_back(item); });
            return;
        case 1:
            Both([&](auto& a, auto& b) { self(a, b).push_front(item); });
            return;
        case 2:
            // The change goes through the returned reference, so Verify notices if that is not the
            // new last item.
            Both([&](auto& a, auto& b) { self(a, b).emplace_back(item).b[0] ^= 1; });
            return;
        case 3:
            Both([&](auto& a, auto& b) { self(a, b).emplace_front(item); });
            return;
        case 4:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                // The position answered must be that of the new item, which is i.
                return Position(s, s.insert(At(s, i), item));
            });
            return;
        case 5:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                return Position(s, s.emplace(At(s, i), item));
            });
            return;
        case 6:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                // With n = 0 nothing is inserted and the answer is still i.
                return Position(s, s.insert(At(s, i), n, item));
            });
            return;
        case 7: // a range of the other list
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                auto& o = other(a, b);
                return Position(s,
                                s.insert(At(s, i), At(o, std::min(k, k2)), At(o, std::max(k, k2))));
            });
            return;
        case 8: // a range of this list
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                // As first and last are i and j in order, i is one end of the copied range. In A B
                // C D with i = 1 and j = 3, the copies of B and C go in front of B, giving A B C B
                // C D and the answer 1.
                return Position(s, s.insert(At(s, i), At(s, first), At(s, last)));
            });
            return;
        case 9:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                return Position(s, s.insert(At(s, i), {item, item}));
            });
            return;
        case 10:
            // Index may give end(), which cannot be erased.
            if (i < size) {
                Both([&](auto& a, auto& b) {
                    auto& s = self(a, b);
                    return Position(s, s.erase(At(s, i)));
                });
            }
            return;
        case 11:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                return Position(s, s.erase(At(s, first), At(s, last)));
            });
            return;
        case 12:
        case 13:
            if (size > 0) {
                Both([&](auto& a, auto& b) {
                    auto& s = self(a, b);
                    op % kOps == 12 ? s.pop_back() : s.pop_front();
                });
            } else if (!fuzz::kChecked) {
                // Nothing happens, as in the base; std::list does not allow it.
                Call(
                    [&](List& a, List& b) {
                        auto& s = self(a, b);
                        op % kOps == 12 ? s.pop_back() : s.pop_front();
                    },
                    [](Std&, Std&) {});
            }
            return;
        case 14:
            // Shrinks or grows depending on the draw: with 4 items, i = 1 and n = 2 leave 3, while
            // i = 4 and n = 2 make 6, the new ones value-initialized to zero bytes.
            Both([&](auto& a, auto& b) { self(a, b).resize(i + n); });
            return;
        case 15:
            Both([&](auto& a, auto& b) { self(a, b).resize(i + n, item); });
            return;
        case 16:
            Both([&](auto& a, auto& b) { self(a, b).assign(i + n, item); });
            return;
        case 17:
            Both([&](auto& a, auto& b) {
                auto& o = other(a, b);
                self(a, b).assign(At(o, std::min(k, k2)), At(o, std::max(k, k2)));
            });
            return;
        case 18:
            Both([&](auto& a, auto& b) { self(a, b).assign({item, item, item}); });
            return;
        case 19:
            Both([&](auto& a, auto& b) { self(a, b) = other(a, b); });
            return;
        case 20:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                s = std::move(other(a, b));
                // The source's size is part of the answer, so the typed list must leave behind as
                // many items as the mirror's std::list does.
                return static_cast<long>(other(a, b).size());
            });
            return;
        case 21:
            Both([&](auto& a, auto& b) {
                if (n % 2 == 0) {
                    a.swap(b);
                } else {
                    using std::swap;
                    swap(a, b);
                }
            });
            return;
        case 22:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                s.splice(At(s, i), other(a, b));
            });
            return;
        case 23:
            if (k < otherSize) {
                Both([&](auto& a, auto& b) {
                    auto& s = self(a, b);
                    auto& o = other(a, b);
                    s.splice(At(s, i), o, At(o, k));
                });
            }
            return;
        case 24:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                auto& o = other(a, b);
                s.splice(At(s, i), o, At(o, std::min(k, k2)), At(o, std::max(k, k2)));
            });
            return;
        case 25:
            // j must name an item, whereas i may be end(). With i equal to j or j + 1 the item is
            // already in place and the order must not change.
            if (j < size) {
                Both([&](auto& a, auto& b) {
                    auto& s = self(a, b);
                    s.splice(At(s, i), s, At(s, j));
                });
            }
            return;
        case 26: // a range of this list moved outside itself
            // A list cannot receive a range at a position inside that range, its first item
            // included. With i = 3 and j = 1 the position is the range's end and the call is made;
            // with i = 1 and j = 3 it is the range's start and the case is skipped.
            if (first == last || i < first || i >= last) {
                Both([&](auto& a, auto& b) {
                    auto& s = self(a, b);
                    s.splice(At(s, i), s, At(s, first), At(s, last));
                });
            }
            return;
        case 27:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                auto& o = other(a, b);
                // A merge requires both lists sorted by the comparison it uses. The size of the
                // emptied source is the answer.
                s.sort();
                o.sort();
                s.merge(o);
                return static_cast<long>(o.size());
            });
            return;
        case 28: {
            // Under the mask many different items are equivalent: with 0x0F, first bytes 0x21 and
            // 0x11 tie and must keep their order. A mask of 0 makes all items tie, so the sort
            // must change nothing.
            const Byte mask = item.b[0];
            const auto byMask = [mask](const Item& x, const Item& y) {
                return (x.b[0] & mask) < (y.b[0] & mask);
            };
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                auto& o = other(a, b);
                s.sort(byMask);
                o.sort(byMask);
                s.merge(std::move(o), byMask);
            });
            return;
        }
        case 29:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                // The argument may refer to an item of this list, which is removed along with
                // those equal to it.
                s.remove(i < size ? *At(s, i) : item);
                return static_cast<long>(s.size());
            });
            return;
        case 30: {
            const Byte mask = item.b[0];
            Both([&](auto& a, auto& b) {
                self(a, b).remove_if([mask](const Item& x) { return (x.b[0] & mask) != 0; });
            });
            return;
        }
        case 31:
            Both([&](auto& a, auto& b) { self(a, b).reverse(); });
            return;
        case 32:
            Both([&](auto& a, auto& b) { self(a, b).unique(); });
            return;
        case 33: {
            // The low bit keeps the mask from being 0, for which all items would match and the
            // list would shrink to a single one.
            const Byte mask = item.b[0] | 1;
            Both([&](auto& a, auto& b) {
                self(a, b).unique([mask](const Item& kept, const Item& x) {
                    return (kept.b[0] & mask) == (x.b[0] & mask);
                });
            });
            return;
        }
        case 34:
            Both([&](auto& a, auto& b) { self(a, b).sort(); });
            return;
        case 35: {
            const Byte mask = item.b[0];
            Both([&](auto& a, auto& b) {
                self(a, b).sort([mask](const Item& x, const Item& y) {
                    // Sorts in descending order, while items that tie must still keep their
                    // earlier order.
                    return (x.b[0] & mask) > (y.b[0] & mask);
                });
            });
            return;
        }
        case 36:
            Both([&](auto& a, auto& b) { return fuzz::Comparisons(a, b); });
            return;
        case 37:
            if (i < size) {
                // The typed node calls, inline: every byte in and out, nothing past the item.
                Call(
                    [&](List& a, List& b) {
                        List& s = self(a, b);
                        CListItem* node = At(s, i).GetNode();
                        FUZZ_CHECK(s.GetIterator(node) == At(s, i));
                        FUZZ_CHECK(s.ReplaceItemData(node, item) == node);
                        // Items are made of bytes, so the guard lies directly behind the item, and
                        // a copy running past N bytes overwrites guard[0].
                        struct {
                            Item got;
                            Byte guard[3];
                        } out;
                        std::memset(&out, 0x5A, sizeof out);
                        s.GetItemData(node, out.got);
                        FUZZ_CHECK(out.got == item && *s.GetItemData(node) == item);
                        FUZZ_CHECK(std::as_const(s).GetItemData(node) == s.GetItemData(node));
                        FUZZ_CHECK(std::as_const(s).GetIterator(node) == At(s, i));
                        FUZZ_CHECK(out.guard[0] == 0x5A && out.guard[2] == 0x5A);
                        return 0L;
                    },
                    [&](Std& a, Std& b) { *At(self(a, b), i) = item; });
            }
            return;
        case 38:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                using L = typename std::decay<decltype(s)>::type;
                s = L(n, item);
            });
            return;
        case 39:
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                // front() and back() need an item. With a single one both changes land on the same
                // item, and for N = 1 on the same byte.
                if (s.empty()) {
                    return 0L;
                }
                const auto& c = s;
                s.front().b[N - 1] ^= 2;
                s.back().b[0] ^= 4;
                // The first byte is below 256, so the two values do not overlap in the sum.
                return static_cast<long>(c.front().b[0] + 256 * c.back().b[N - 1]);
            });
            return;
        case 40:
            Both([&](auto& a, auto& b) {
                using L = std::decay_t<decltype(a)>;
                self(a, b) = L(n);
            });
            return;
        case 41: {
            const Item second = NextItem();
            Both([&](auto& a, auto& b) {
                using L = std::decay_t<decltype(a)>;
                if (n % 2 == 0) {
                    self(a, b) = L{item, second, item};
                } else {
                    self(a, b) = {second, item};
                }
            });
            return;
        }
        case 42:   // the range constructor, from any kind of range
        case 43:   // assign
        case 44: { // insert
            // Zero to ten items, built once for both sides and outside the call whose requests are
            // checked.
            fuzz::Ranges<Item> ranges(NextItems(n + Small()));
            // Serves two purposes: modulo 8 it selects the iterators, and bit 0x40 asks for the
            // range members. For example, 0x45 passes std::list iterators, wrapped as a range.
            const Byte kind = in_.Next();
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                using L = std::decay_t<decltype(a)>;
                return ranges.Over(kind, [&](auto first, auto last) {
#if defined(__cpp_lib_ranges) && __cpp_lib_ranges >= 201911L
                    // The mirror takes the iterator pair in any case, so a range member is
                    // compared with the older form of the same operation.
                    if constexpr (!std::is_same_v<L, Std>) {
                        if (fuzz::AsRange(kind) && op % kOps != 42) {
                            const fuzz::Bounds<decltype(first)> range{first, last};
                            if (op % kOps == 43) {
                                s.assign_range(range);
                                return 0L;
                            }
                            // Comes before the test for the end, so an empty list, where i matches
                            // both, is given to prepend_range. The answer 0 is the position the
                            // mirror's insert reports.
                            if (i == 0) {
                                s.prepend_range(range);
                                return 0L;
                            }
                            if (i == s.size()) {
                                s.append_range(range);
                                // i was the size before the call, which is where the mirror's
                                // insert at end() puts the first item.
                                return static_cast<long>(i);
                            }
                            return Position(s, s.insert_range(At(s, i), range));
                        }
                    }
#endif
                    switch (op % kOps) {
                    case 42:
                        s = L(first, last);
                        return 0L;
                    case 43:
                        s.assign(first, last);
                        return 0L;
                    default:
                        return Position(s, s.insert(At(s, i), first, last));
                    }
                });
            });
            return;
        }
        case 45: // copy and move construction
            Both([&](auto& a, auto& b) {
                using L = std::decay_t<decltype(a)>;
                // Only this line copies items; a failure in it comes before either list is
                // changed. The answer is the size of the copy after it has been moved from.
                L copy(other(a, b));
                L moved(std::move(copy));
                self(a, b).swap(moved);
                return static_cast<long>(copy.size());
            });
            return;
        case 46: // splice from an rvalue list
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                auto& o = other(a, b);
                // An empty other list goes to the whole-list form, which also keeps k % otherSize
                // below from dividing by zero.
                if (n % 3 == 0 || otherSize == 0) {
                    s.splice(At(s, i), std::move(o));
                } else if (n % 3 == 1) {
                    // std::move is only a cast, so taking an iterator from o in the same call is
                    // still valid.
                    s.splice(At(s, i), std::move(o), At(o, k % otherSize));
                } else {
                    s.splice(At(s, i), std::move(o), At(o, std::min(k, k2)),
                             At(o, std::max(k, k2)));
                }
            });
            return;
        case 47: { // a list merged into itself: nothing happens, sorted or not
            const Byte mask = item.b[0];
            const auto byMask = [mask](const Item& x, const Item& y) {
                return (x.b[0] & mask) < (y.b[0] & mask);
            };
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                switch (n % 4) {
                case 0:
                    s.merge(s);
                    break;
                case 1:
                    s.merge(std::move(s));
                    break;
                case 2:
                    s.merge(s, byMask);
                    break;
                default:
                    s.merge(std::move(s), byMask);
                    break;
                }
            });
            return;
        }
        case 48: { // the other two forms of merge
            const Byte mask = item.b[0];
            const auto byMask = [mask](const Item& x, const Item& y) {
                return (x.b[0] & mask) < (y.b[0] & mask);
            };
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                auto& o = other(a, b);
                if (n % 2 == 0) {
                    s.sort();
                    o.sort();
                    s.merge(std::move(o));
                } else {
                    s.sort(byMask);
                    o.sort(byMask);
                    s.merge(o, byMask);
                }
            });
            return;
        }
        case 49: // the typed node insertions
            // Insertion before or after needs an existing node, and size is the divisor for
            // choosing it.
            if (n % 4 >= 2 && size == 0) {
                return;
            }
            Call(
                [&](List& a, List& b) {
                    List& s = self(a, b);
                    CListItem* made = nullptr;
                    switch (n % 4) {
                    case 0:
                        made = s.AddItem(item);
                        break;
                    case 1:
                        made = s.InsertHeaderItem(item);
                        break;
                    case 2:
                        made = s.InsertItemBefore(At(s, j % size).GetNode(), item);
                        break;
                    default:
                        made = s.InsertItemAfter(At(s, j % size).GetNode(), item);
                        break;
                    }
                    FUZZ_CHECK(*s.GetItemData(made) == item);
                    return Position(s, s.GetIterator(made));
                },
                [&](Std& a, Std& b) {
                    Std& s = self(a, b);
                    // Translates the member into an index for std::list. With 3 items and j = 4
                    // the neighbour is item 1, so inserting before it uses index 1 and after it
                    // index 2.
                    const std::size_t at = n % 4 == 0   ? size
                                           : n % 4 == 1 ? 0
                                           : n % 4 == 2 ? j % size
                                                        : j % size + 1;
                    return Position(s, s.insert(At(s, at), item));
                });
            return;
        case 50: // emplace with several arguments, braces for the aggregate
            // Two arguments need at least two bytes, so for N = 1 this operation does nothing. The
            // bytes after the first two become zero.
            if constexpr (N >= 2) {
                const Byte x = item.b[0];
                const Byte y = item.b[1];
                Call(
                    [&](List& a, List& b) {
                        List& s = self(a, b);
                        switch (n % 3) {
                        case 0:
                            return static_cast<long>(s.emplace_back(x, y).b[1]);
                        case 1:
                            return static_cast<long>(s.emplace_front(x, y).b[1]);
                        default:
                            return Position(s, s.emplace(At(s, i), x, y));
                        }
                    },
                    [&](Std& a, Std& b) {
                        Std& s = self(a, b);
                        const Item made{x, y};
                        switch (n % 3) {
                        case 0:
                            s.push_back(made);
                            return static_cast<long>(y);
                        case 1:
                            s.push_front(made);
                            return static_cast<long>(y);
                        default:
                            return Position(s, s.insert(At(s, i), made));
                        }
                    });
            }
            return;
        case 51: { // C++20's removal by value
            const Byte mask = item.b[0];
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                using std::erase;
                using std::erase_if;
                // The call below is unqualified, so that argument lookup finds the typed list's
                // own functions beside those of std. The answer is the number of items removed.
                if (n % 2 == 0) {
                    // A copy: neither erase promises to read a value that lies in the list.
                    const Item value = i < size ? *At(s, i) : item;
                    return static_cast<long>(erase(s, value));
                }
                return static_cast<long>(
                    erase_if(s, [mask](const Item& x) { return (x.b[0] & mask) == 0; }));
            });
            return;
        }
        case 52: // a sort, or a merge, whose comparison throws part way through
        case 53:
            // The added 2 keeps the divisor above zero for empty lists. For 3 items in total the
            // call number ranges from 0 to 13, more than the sort may need, so runs without a
            // throw occur as well.
            Throwing(l, op % kOps == 53, in_.Next() % (4 * (size + otherSize) + 2));
            return;
        case 54: // counts beyond 32 bits fail before anything is made
            Beyond(self(lists_[0], lists_[1]), i, item);
            return;
        case 55: // moved into itself: nothing changes
            Call(
                [&](List& a, List& b) {
                    List& s = self(a, b);
                    List& same = s;
                    s = std::move(same);
                },
                [](Std&, Std&) {});
            return;
        default: // the same list in two places: const and plain
            Both([&](auto& a, auto& b) {
                auto& s = self(a, b);
                const auto& c = s;
                // One Comparisons answer fits in 9 bits, so multiplying by 512 keeps the two
                // apart. A list against itself gives 1 + 8 + 32 + 128 = 169.
                return fuzz::Comparisons(s, c) + 512 * fuzz::Comparisons(c, other(a, b));
            });
            return;
        }
    }

    std::vector<Item> NextItems(std::size_t n) {
        std::vector<Item> items;
        for (std::size_t i = 0; i < n; ++i) {
            items.push_back(NextItem());
        }
        return items;
    }

    // List l sorted (or first both lists sorted, then merged) with a comparison that throws at
    // its call number `throwAt`: every node stays in one of the two lists, those of the merged
    // list in it, and both stay well linked; the mirrors then take the order found.
    void Throwing(int l, bool merging, std::int64_t throwAt) {
        List& s = lists_[l];
        List& o = lists_[1 - l];
        // A merge needs sorted input, so both sides are sorted first with the ordinary comparison,
        // before the throwing one is put to use.
        if (merging) {
            s.sort();
            o.sort();
            mirrors_[0].sort();
            mirrors_[1].sort();
        }
        // `own` is what s must still hold after a throw, and `all` is what both lists together
        // must hold.
        std::vector<CListItem*> own = Nodes(s);
        std::vector<CListItem*> all = own;
        if (merging) {
            const std::vector<CListItem*> others = Nodes(o);
            all.insert(all.end(), others.begin(), others.end());
        }
        // The counter lives outside the comparison, so copies made by the library go on with the
        // same count.
        std::int64_t calls = 0;
        const fuzz::ThrowingAt<std::less<Item>> less({}, throwAt, &calls);
        bool thrown = false;
        testsupport::BeginOperation(-1);
        try {
            if (merging) {
                s.merge(o, less);
            } else {
                s.sort(less);
            }
        } catch (const fuzz::Thrown&) {
            thrown = true;
        }
        testsupport::EndOperation();
        // Sorting and merging only relink nodes and so must not ask for memory, whether or not the
        // comparison threw.
        FUZZ_CHECK(testsupport::OperationRequests() == 0);
        // The throw number was beyond the last comparison, so the ordinary result is expected and
        // the mirrors can compute it.
        if (!thrown) {
            if (merging) {
                mirrors_[l].merge(mirrors_[1 - l]);
            } else {
                mirrors_[l].sort();
            }
            return;
        }
        std::vector<CListItem*> found = Nodes(s);
        std::vector<CListItem*> kept = found;
        if (merging) {
            const std::vector<CListItem*> others = Nodes(o);
            found.insert(found.end(), others.begin(), others.end());
        }
        // The order after a throw is left open, so the addresses are compared as sorted sequences;
        // a node lost or linked twice would still show.
        std::sort(all.begin(), all.end());
        std::sort(found.begin(), found.end());
        FUZZ_CHECK(found == all);
        std::sort(own.begin(), own.end());
        std::sort(kept.begin(), kept.end());
        // A merge may have brought over some of the other list's nodes already, but it may not
        // have given away any of the target's.
        FUZZ_CHECK(std::includes(kept.begin(), kept.end(), own.begin(), own.end()));
        // Without this the next Verify would compare against an order nobody promised. It still
        // checks that the links agree both ways and that the block count matches.
        mirrors_[l].assign(s.begin(), s.end());
        mirrors_[1 - l].assign(o.begin(), o.end());
    }

    // Every member given a count beyond 32 bits.
    void Beyond(List& s, std::size_t i, const Item& item) {
        // Cut down to 32 bits this would be 1, so a member that narrowed the count before testing
        // it would succeed with a single item and be caught.
        constexpr std::size_t kBeyond = (std::size_t{1} << 32) + 1;
        const std::vector<CListItem*> before = Nodes(s);
        fuzz::TooLargeCall([&] { List made(kBeyond); });
        fuzz::TooLargeCall([&] { List made(kBeyond, item); });
        fuzz::TooLargeCall([&] { s.assign(kBeyond, item); });
        fuzz::TooLargeCall([&] { s.insert(At(s, i), kBeyond, item); });
        fuzz::TooLargeCall([&] { s.resize(kBeyond); });
        fuzz::TooLargeCall([&] { s.resize(kBeyond, item); });
        // The calls that failed must also have left the existing nodes in place.
        FUZZ_CHECK(Nodes(s) == before);
    }

    fuzz::Input& in_;
    // lists_[l] and mirrors_[l] belong together. Operations such as swap exchange contents between
    // the lists, never the pairing.
    List lists_[2];
    Std mirrors_[2];
};

// The typed list of an item size the input picks.
void RunTyped(fuzz::Input& in, Byte choice) {
    // One template instance for each size. With one byte, items that tie are also equal; the
    // larger sizes tell the two apart.
    switch (choice % 4) {
    case 0:
        TypedHarness<1>(in).Run();
        break;
    case 1:
        TypedHarness<7>(in).Run();
        break;
    case 2:
        TypedHarness<16>(in).Run();
        break;
    default:
        TypedHarness<33>(in).Run();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Even an empty input works: all reads give 0, so two base lists of 16-byte items are built,
    // no step runs and the check for live blocks still takes place.
    fuzz::Input in(data, size);
    // A first byte of 12 to 23, 36 to 47, ...: the typed list; otherwise the base list, with
    // the first of the item sizes below.
    const Byte choice = in.Next();
    // For example, 14 / 12 = 1 is odd and selects the typed list, whose item size comes from the
    // next byte; 30 / 12 = 2 is even and selects the base list with entry 30 % 12 = 6, which is 7
    // bytes.
    if ((choice / 12) % 2 == 1) {
        RunTyped(in, in.Next());
        return 0;
    }
    // The size 16 appears twice and so is drawn more often. The negative sizes make lists whose
    // insertions are all expected to fail, after the node has been requested.
    static const std::int32_t kSizes[] = {16, 0, 1, 16, 3, 5, 7, 13, 64, -1, INT32_MIN, 33};
    const std::int32_t s0 = kSizes[choice % 12];
    // Mostly the same size for both, so that items pass between them; copies take the source's.
    const Byte other = in.Next();
    // One byte value in four draws a separate size: 8 gives entry 2, a size of 1, while 9 keeps
    // s0.
    const std::int32_t s1 = other % 4 == 0 ? kSizes[(other / 4) % 12] : s0;
    Harness(in, s0, s1).Run();
    return 0;
}
