// SPDX-License-Identifier: MIT
#ifndef MINTOW_TYPEDCOMMON_H
#define MINTOW_TYPEDCOMMON_H

#include <Mintow/Assertions.h>
#include <Mintow/BaseArray.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <type_traits>
#if __cplusplus >= 202002L && defined(__has_include)
#if __has_include(<compare>)
#include <compare>
#endif
#endif

/// \file
/// What CTypedArray<T> and CTypedList<T> share: the checks on T, the iterator accessors, the
/// 32-bit limit on counts and the failure of a count beyond it. Internal: every name here is in
/// Mintow::detail, and nothing here is exported from the module or holds data.

// MSVC lays out only the first empty base of a class without a byte of its own unless asked.
#if defined(_MSC_VER)
#define MINTOW_DETAIL_EMPTY_BASES __declspec(empty_bases)
#else
#define MINTOW_DETAIL_EMPTY_BASES
#endif

namespace Mintow {
namespace detail {

// The most items, slots or bytes that either container holds, and the largest item size: the
// base's counts are signed 32-bit integers.
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// Fails a request whose count does not fit kMaxCount, as the module fails exhausted memory.
// The module throws its own std::bad_alloc, whose what() reads "bad allocation"; a header cannot
// make one, so this asks the module for what it refuses before allocating anything: a plain
// array of kMaxCount items needs kMaxCount + GROWTH_SLACK slots.
[[noreturn]] MINTOW_DETAIL_COLD inline void ThrowCountTooLarge() {
    CBaseArray().SetSize(kMaxCount);
    throw std::bad_alloc(); // not reached: the module has thrown
}

// The base of CTypedArray<T> (Base CBaseArray) and CTypedList<T> (Base CBaseList), beside the
// module's class: it checks T, and gives the twelve iterator accessors from two that Derived
// declares, `Iterator BeginPosition() const noexcept` and `Iterator EndPosition() const
// noexcept`, befriending this class. It holds no data, so the typed class has its module base's
// size and layout.
template <class Derived, class Base, class T, class Iterator, class ConstIterator>
class TypedCommon {
    static_assert(std::is_trivially_copyable<T>::value,
                  "Mintow's typed containers need a trivially copyable T: items are copied as raw "
                  "bytes and no constructor or destructor runs on them");
    static_assert(sizeof(T) <= static_cast<std::size_t>(kMaxCount),
                  "Mintow's typed containers need sizeof(T) to fit the 32-bit item size");
#ifdef __STDCPP_DEFAULT_NEW_ALIGNMENT__
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "Mintow's typed containers need a T aligned no stricter than operator new's "
                  "default");
#else
    // Before C++17, operator new promises the fundamental alignment.
    static_assert(alignof(T) <= alignof(std::max_align_t),
                  "Mintow's typed containers need a T aligned no stricter than operator new's "
                  "default");
#endif

public:
    /// The first item; equal to end() when the container is empty.
    Iterator begin() noexcept {
        return Self().BeginPosition();
    }
    /// Past the last item.
    Iterator end() noexcept {
        return Self().EndPosition();
    }
    /// The first read-only item.
    ConstIterator begin() const noexcept {
        return Self().BeginPosition();
    }
    /// Past the last read-only item.
    ConstIterator end() const noexcept {
        return Self().EndPosition();
    }
    /// The first read-only item.
    ConstIterator cbegin() const noexcept {
        return begin();
    }
    /// Past the last read-only item.
    ConstIterator cend() const noexcept {
        return end();
    }
    /// The last item, walking backwards.
    std::reverse_iterator<Iterator> rbegin() noexcept {
        return std::reverse_iterator<Iterator>(end());
    }
    /// Before the first item, walking backwards.
    std::reverse_iterator<Iterator> rend() noexcept {
        return std::reverse_iterator<Iterator>(begin());
    }
    /// The last read-only item, walking backwards.
    std::reverse_iterator<ConstIterator> rbegin() const noexcept {
        return std::reverse_iterator<ConstIterator>(end());
    }
    /// Before the first read-only item, walking backwards.
    std::reverse_iterator<ConstIterator> rend() const noexcept {
        return std::reverse_iterator<ConstIterator>(begin());
    }
    /// The last read-only item, walking backwards.
    std::reverse_iterator<ConstIterator> crbegin() const noexcept {
        return rbegin();
    }
    /// Before the first read-only item, walking backwards.
    std::reverse_iterator<ConstIterator> crend() const noexcept {
        return rend();
    }

protected:
    TypedCommon() = default;
    ~TypedCommon() = default;

private:
    const Derived& Self() const noexcept {
        static_assert(std::is_base_of<Base, Derived>::value &&
                          std::is_base_of<TypedCommon, Derived>::value,
                      "Derived derives from the module's class and from TypedCommon");
        static_assert(sizeof(Derived) == sizeof(Base),
                      "a typed container has its module base's size and layout");
        return static_cast<const Derived&>(*this);
    }
};

#if defined(__cpp_lib_three_way_comparison) && __cpp_lib_three_way_comparison >= 201907L
// The standard containers' ordering of items: T's own <=> where it has one, else from its <.
struct SynthThreeWay {
    template <class U>
    constexpr auto operator()(const U& a, const U& b) const {
        if constexpr (std::three_way_comparable<U>) {
            return a <=> b;
        } else {
            return a < b ? std::weak_ordering::less
                         : (b < a ? std::weak_ordering::greater : std::weak_ordering::equivalent);
        }
    }
};
#endif

} // namespace detail
} // namespace Mintow

#endif
