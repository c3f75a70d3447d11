// SPDX-License-Identifier: MIT
#ifndef MINTOW_TYPEDLIST_H
#define MINTOW_TYPEDLIST_H

#include <Mintow/BaseList.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <type_traits>

/// A CBaseList of items of type T, with an item size of sizeof(T) and a bidirectional iterator
/// over the items.
///
/// Header-only: nothing here is exported from the module. The typed calls forward to the base's
/// operations with the base's results, out-of-memory states and caller's obligations (see
/// BaseList.h); they hide the base's void* forms on purpose. The iterator walks the nodes
/// through CListItem::GetNext and GetPrev and reaches payloads through CBaseList::GetItemData:
/// each step and each dereference is a call into the module, since a node's fields are the
/// list's alone.
///
/// T must be trivially copyable: items are copied as raw bytes and no constructor or destructor
/// ever runs on them. Every payload comes from the global operator new on its own, aligned to
/// its default alignment, which T must not exceed.
///
/// Invalidation: insertions invalidate nothing. A node, its payload address and an iterator at
/// it stay valid until that node is removed (RemoveItem, RemoveHeader, RemoveTail, RemoveAll,
/// assignment to the list, destruction). end() stays valid as long as the list object lives.
///
/// Copies: copying or assigning a CTypedList<T> is the base's copy or assignment.
template <class T>
class CTypedList : public CBaseList {
    static_assert(std::is_trivially_copyable<T>::value,
                  "CTypedList<T> needs a trivially copyable T: items are copied as raw bytes "
                  "and no constructor or destructor runs on them");
    static_assert(sizeof(T) <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()),
                  "CTypedList<T> needs sizeof(T) to fit the 32-bit item size");
#ifdef __STDCPP_DEFAULT_NEW_ALIGNMENT__
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "CTypedList<T> needs a T aligned no stricter than operator new's default");
#else
    // Before C++17, operator new promises the fundamental alignment.
    static_assert(alignof(T) <= alignof(std::max_align_t),
                  "CTypedList<T> needs a T aligned no stricter than operator new's default");
#endif

    template <class Item>
    class Iterator;

public:
    using value_type = T;
    using iterator = Iterator<T>;
    using const_iterator = Iterator<const T>;

    /// An empty list of items of sizeof(T) bytes. Allocates nothing.
    CTypedList() : CBaseList(static_cast<std::int32_t>(sizeof(T))) {}

    /// Appends a node holding a copy of `item` and returns it.
    CListItem* AddItem(const T& item) {
        return CBaseList::AddItem(std::addressof(item));
    }
    /// Makes a node holding a copy of `item` the first node and returns it.
    CListItem* InsertHeaderItem(const T& item) {
        return CBaseList::InsertHeaderItem(std::addressof(item));
    }
    /// Links a node holding a copy of `item` just before `node` and returns it.
    CListItem* InsertItemBefore(CListItem* node, const T& item) {
        return CBaseList::InsertItemBefore(node, std::addressof(item));
    }
    /// Links a node holding a copy of `item` just after `node` and returns it.
    CListItem* InsertItemAfter(CListItem* node, const T& item) {
        return CBaseList::InsertItemAfter(node, std::addressof(item));
    }

    /// Overwrites the item of `node` with a copy of `item` and returns `node`.
    CListItem* ReplaceItemData(CListItem* node, const T& item) {
        return CBaseList::ReplaceItemData(node, std::addressof(item));
    }
    /// The item of `node` in place.
    T* GetItemData(CListItem* node) {
        return static_cast<T*>(CBaseList::GetItemData(node));
    }
    /// Copies the item of `node` into `item`.
    void GetItemData(CListItem* node, T& item) {
        CBaseList::GetItemData(node, std::addressof(item));
    }

    /// The items from the header to the tail; end() can be decremented to the tail.
    iterator begin() {
        return iterator(this, header);
    }
    iterator end() {
        return iterator(this, nullptr);
    }
    // The const iterators hold the list as non-const only to call GetItemData, which changes
    // nothing; they hand out const items.
    const_iterator begin() const {
        return const_iterator(const_cast<CTypedList*>(this), header);
    }
    const_iterator end() const {
        return const_iterator(const_cast<CTypedList*>(this), nullptr);
    }

private:
    template <class Item>
    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Item*;
        using reference = Item&;

        /// A singular iterator, for assigning to only.
        Iterator() : list_(nullptr), node_(nullptr) {}

        /// An iterator converts to a const_iterator at the same place.
        template <class Other,
                  class = typename std::enable_if<std::is_same<const Other, Item>::value &&
                                                  !std::is_same<Other, Item>::value>::type>
        Iterator(const Iterator<Other>& other) : list_(other.list_), node_(other.node_) {}

        /// The node the iterator stands at, null at end(): for the list's node operations.
        CListItem* GetNode() const { return node_; }

        Item& operator*() const { return *list_->GetItemData(node_); }
        Item* operator->() const { return list_->GetItemData(node_); }

        Iterator& operator++() {
            node_ = node_->GetNext();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        /// From end(), steps to the tail. Not from begin().
        Iterator& operator--() {
            node_ = node_ != nullptr ? node_->GetPrev() : list_->tail;
            return *this;
        }
        Iterator operator--(int) {
            Iterator before = *this;
            --*this;
            return before;
        }

        friend bool operator==(const Iterator& a, const Iterator& b) { return a.node_ == b.node_; }
        friend bool operator!=(const Iterator& a, const Iterator& b) { return a.node_ != b.node_; }

    private:
        friend class CTypedList;
        friend class Iterator<const T>;

        Iterator(CTypedList* list, CListItem* node) : list_(list), node_(node) {}

        CTypedList* list_;
        CListItem* node_;
    };
};

#endif
