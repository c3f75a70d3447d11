// SPDX-License-Identifier: MIT
#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201103L
#error "Mintow needs C++11 or later"
#else // the rest of the header: an older mode gets the one line above, nothing after it
#ifndef MINTOW_BASELIST_H
#define MINTOW_BASELIST_H

#include <Mintow/Export.h>

#include <cstdint>

class CBaseList;
template <class T>
class CTypedList;

/// A node of a CBaseList: its links and its payload, a block holding the list's private copy of
/// one item. Nodes are made and released by the list; a node never moves, and its payload stays
/// the same block while the node is linked.
///
/// A node made directly through the constructor belongs to no list (no operation links it) and
/// lives until it is destroyed. Nodes cannot be copied: a node does not know the size of its
/// payload, and a shallow copy would release one payload twice.
///
/// \par Example
/// Walking a list: from the header along GetNext() until null.
/// \snippet main.cpp raw list
class MINTOW_EXPORT CListItem {
public:
    /// \name Construction and destruction
    /// @{

    /// A node in no list, with null links and an uninitialised payload of dataSize bytes.
    /// Throws std::bad_alloc when the payload cannot be had, also for a negative dataSize.
    explicit CListItem(std::int32_t dataSize);

    /// Releases the payload.
    ~CListItem();

    /// Not copyable: a node does not know the size of its payload.
    CListItem(const CListItem&) = delete;
    /// Not assignable, for the same reason.
    CListItem& operator=(const CListItem&) = delete;
    /// @}

    /// \name Links
    /// @{

    /// The node after this one, or null for the last node.
    CListItem* GetNext();
    /// The node before this one, or null for the first node.
    CListItem* GetPrev();
    /// @}

private:
    friend class CBaseList;
    // The header-only typed list walks the links and reads payloads inline; a friend adds no
    // exported name and leaves the layout as it is.
    template <class T>
    friend class CTypedList;

    CListItem* prev;
    CListItem* next;
    void* data;
};

/// A doubly linked list of items of one fixed size, given at construction, held as raw bytes.
///
/// Each node owns a separately allocated copy of its item. Clients walk the list themselves: from
/// GetHeader() along GetNext() until null, or from GetTail() along GetPrev() until null. Every
/// operation but RemoveAll, the destructor and the two copy operations runs in constant time.
///
/// \anchor list_out_of_memory
/// Out of memory: the only exception any member lets out is std::bad_alloc, whose what() reads
/// "bad allocation", and only the insertions and the copy operations let it out. Each insertion
/// takes exactly two blocks, the node and then its payload; when either cannot be had (or the
/// list already holds INT32_MAX nodes, or the item size is negative) the insertion holds on to
/// nothing, has not read `item`, and leaves the list exactly as it was.
///
/// The caller's obligations, which the list takes on trust:
/// - every `node` argument is non-null and currently linked in this very list;
/// - `item` points to itemSize readable bytes, `buffer` to room for itemSize bytes;
/// - a node and its payload address are used only until the node is removed; a client never
///   destroys or frees a linked node itself.
///
/// Not thread-safe: callers serialise all access to one list and its nodes.
///
/// \par Example
/// \snippet main.cpp raw list
class MINTOW_EXPORT CBaseList {
public:
    /// \name Construction, copying and destruction
    /// @{

    /// An empty list whose items are itemSize bytes each. Allocates nothing. A negative item size
    /// is accepted here, but every insertion into such a list fails with std::bad_alloc.
    explicit CBaseList(std::int32_t itemSize);

    /// A copy of every node and payload of other, in order, with other's item size. If memory
    /// runs out part way, what was made is released and std::bad_alloc propagates.
    CBaseList(const CBaseList& other);

    /// Makes this list hold copies of other's items, in order, with other's item size.
    ///
    /// With equal item sizes the nodes are reused: the first min(n, m) nodes of this list (n
    /// nodes; other has m) stay where they are, keep their payload blocks and now hold other's
    /// first items, so pointers to them and to their payloads stay valid; the n - m surplus nodes
    /// are released; the m - n missing ones are made, two allocations each, before anything of
    /// this list changes. Lists of the same length are thus copied without allocating and cannot
    /// fail. With different item sizes no payload can be reused: a complete copy is made first and
    /// then every old node is released.
    ///
    /// On std::bad_alloc this list is exactly as it was (the same nodes, payloads and items) and
    /// holds on to nothing new. Assigning a list to itself changes nothing.
    CBaseList& operator=(const CBaseList& other);

    /// Releases every node still linked, as RemoveAll does.
    virtual ~CBaseList();
    /// @}

    /// \name Walking
    /// From GetHeader() along CListItem::GetNext(), or from GetTail() along CListItem::GetPrev(),
    /// until null.
    /// @{

    /// The first node, or null when the list is empty.
    CListItem* GetHeader();
    /// The last node, or null when the list is empty.
    CListItem* GetTail();
    /// The number of nodes.
    std::int32_t GetCount();
    /// @}

    /// \name Insertion
    /// Each takes two blocks, the node and its payload; on std::bad_alloc the list is as it was
    /// (\ref list_out_of_memory "out of memory").
    /// @{

    /// Makes a node holding a copy of `item`, links it just before `node` (becoming the header if
    /// `node` was) and returns it. The tail does not move.
    /// On std::bad_alloc the list is as it was and `item` is unread (\ref list_out_of_memory "out
    /// of memory").
    CListItem* InsertItemBefore(CListItem* node, const void* item);
    /// Makes a node holding a copy of `item`, links it just after `node` (becoming the tail if
    /// `node` was) and returns it. The header does not move.
    /// On std::bad_alloc the list is as it was and `item` is unread (\ref list_out_of_memory "out
    /// of memory").
    CListItem* InsertItemAfter(CListItem* node, const void* item);
    /// Makes a node holding a copy of `item`, links it as the last node and returns it.
    /// On std::bad_alloc the list is as it was and `item` is unread (\ref list_out_of_memory "out
    /// of memory").
    CListItem* AddItem(const void* item);
    /// Makes a node holding a copy of `item`, links it as the first node and returns it.
    /// On std::bad_alloc the list is as it was and `item` is unread (\ref list_out_of_memory "out
    /// of memory").
    CListItem* InsertHeaderItem(const void* item);
    /// @}

    /// \name Payloads
    /// @{

    /// Overwrites the item of `node` with a copy of `item`, in the same payload block, and
    /// returns `node`.
    CListItem* ReplaceItemData(CListItem* node, const void* item);
    /// Copies the item of `node` into `buffer`.
    void GetItemData(CListItem* node, void* buffer);
    /// The address of the payload of `node`, for reading and writing the item in place.
    void* GetItemData(CListItem* node);
    /// @}

    /// \name Removal
    /// @{

    /// Unlinks and releases `node`; returns the count afterwards.
    std::int32_t RemoveItem(CListItem* node);
    /// Releases the first node, if any; returns the count afterwards (0 on an empty list).
    std::int32_t RemoveHeader();
    /// Releases the last node, if any; returns the count afterwards (0 on an empty list).
    std::int32_t RemoveTail();
    /// Releases every node, from the tail towards the header.
    void RemoveAll();
    /// @}

protected:
    // The published layout, left out of the reference: the members above keep the guarantees.
    /// \cond MINTOW_LAYOUT
    CListItem* header;     ///< the first node; null when empty
    CListItem* tail;       ///< the last node; null when empty
    std::int32_t itemSize; ///< bytes in every payload and every copy in or out
    std::int32_t count;    ///< nodes linked
    /// \endcond
};

#endif
#endif
