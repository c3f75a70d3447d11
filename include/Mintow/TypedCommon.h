// SPDX-License-Identifier: MIT
#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201103L
#error "Mintow needs C++11 or later"
#else // the rest of the header: an older mode gets the one line above, nothing after it
#ifndef MINTOW_TYPEDCOMMON_H
#define MINTOW_TYPEDCOMMON_H

#include <Mintow/Assertions.h>
#include <Mintow/BaseArray.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Whether the client compiles as C++20 or later; MSVC reports the language in _MSVC_LANG. Undefined
// at the end of this header: the members that depend on it all stand here.
#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) >= 202002L
#define MINTOW_DETAIL_CPP20 1
#else
#define MINTOW_DETAIL_CPP20 0
#endif
#if MINTOW_DETAIL_CPP20 && defined(__has_include)
#if __has_include(<compare>)
#include <compare>
#endif
#if __has_include(<version>)
#include <version>
#endif
#endif

// The C++23 range members (append_range, insert_range, assign_range, prepend_range) stand
// wherever the standard library has the C++20 range concepts.
#if MINTOW_DETAIL_CPP20 && defined(__cpp_lib_ranges) && __cpp_lib_ranges >= 201911L
#define MINTOW_DETAIL_RANGES 1
#include <ranges>
#else
#define MINTOW_DETAIL_RANGES 0
#endif

// The tag of the constructors from a range: the standard library's std::from_range_t, where it
// has one. It is a macro so that the library's own tests can stand a tag of their own in for it,
// to build those constructors where the standard library lacks the tag; a client leaves it alone.
#if MINTOW_DETAIL_RANGES && !defined(MINTOW_DETAIL_FROM_RANGE_T) &&                                \
    defined(__cpp_lib_containers_ranges) && __cpp_lib_containers_ranges >= 202202L
#define MINTOW_DETAIL_FROM_RANGE_T std::from_range_t
#endif

/// \file
/// What CTypedArray<T> and CTypedList<T> share: the checks on T, everything written against
/// iterators and the public interface (the iterator accessors, the comparisons, swap, the C++20
/// erase and erase_if, the making of an item from emplace's arguments), the 32-bit limit on counts
/// and the failure of a count beyond it. Each container keeps only the code of its storage.
/// Internal: every name here is in Mintow::detail, and nothing here is exported from the module or
/// holds data.
///
/// Clients compiled without exceptions (-fno-exceptions): the two failures that the typed calls
/// themselves report by throwing, at() beyond the count (std::out_of_range) and a count beyond
/// INT32_MAX (std::bad_alloc), print one line to stderr instead and abort, as the checked mode
/// does:
///
///     Mintow: CTypedArray<int>::at: index 5 out of range for size 3
///     Mintow: CTypedList<int>::insert: 4294967296 items requested, room for 2147483645
///
/// The module itself is built with exceptions: when it runs out of memory (or is asked for a
/// block whose bytes do not fit a 32-bit count), its std::bad_alloc passes through the client's
/// code, which has no handler for it, and the program ends in std::terminate.

// Whether the client compiles with exceptions: __cpp_exceptions where the compiler has the
// feature macros, __EXCEPTIONS for g++ before them, _CPPUNWIND for MSVC. The typed calls' own
// failures throw with them and stop the program without them (see above).
#if defined(__cpp_exceptions) ||                                                                   \
    (defined(__GNUC__) && !defined(__clang__) && defined(__EXCEPTIONS)) ||                         \
    (defined(_MSC_VER) && defined(_CPPUNWIND))
#define MINTOW_DETAIL_EXCEPTIONS 1
#else
#define MINTOW_DETAIL_EXCEPTIONS 0
#endif

// MSVC lays out only the first empty base of a class without a byte of its own unless asked.
#if defined(_MSC_VER)
#define MINTOW_DETAIL_EMPTY_BASES __declspec(empty_bases)
#else
#define MINTOW_DETAIL_EMPTY_BASES
#endif

// Around the definition of each container: g++'s -Wnon-virtual-dtor (in -Weffc++) counts a
// protected destructor as accessible in a class with friends, and TypedCommon's friends are the
// shared operators. Nothing deletes a container through TypedCommon, whose destructor is
// protected for that.
#if defined(__GNUC__) && !defined(__clang__)
#define MINTOW_DETAIL_CONTAINER_BEGIN                                                              \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wnon-virtual-dtor\"")
#define MINTOW_DETAIL_CONTAINER_END _Pragma("GCC diagnostic pop")
#else
#define MINTOW_DETAIL_CONTAINER_BEGIN
#define MINTOW_DETAIL_CONTAINER_END
#endif

namespace Mintow {
namespace detail {

// The most items, slots or bytes that either container holds, and the largest item size: the
// base's counts are signed 32-bit integers.
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// Fails a request for `requested` items where the 32-bit count leaves room for `room`, as the
// module fails exhausted memory, before anything is made or moved. The module throws its own
// std::bad_alloc, whose what() reads "bad allocation"; a header cannot make one, so this asks the
// module for what it refuses before allocating anything: a plain array of kMaxCount items needs
// kMaxCount + GROWTH_SLACK slots. Without exceptions in the client that exception would end the
// program in std::terminate without a word of the call: the client gets the failure line naming
// Container::call and the two counts instead.
template <class Container>
[[noreturn]] MINTOW_DETAIL_COLD inline void
ThrowCountTooLarge(const char* call, std::uint64_t requested, std::int32_t room) {
#if MINTOW_DETAIL_EXCEPTIONS
    static_cast<void>(call);
    static_cast<void>(requested);
    static_cast<void>(room);
    CBaseArray().SetSize(kMaxCount);
    throw std::bad_alloc(); // not reached: the module has thrown
#else
    CheckFailed(Signature<Container>(), call, "%1 items requested, room for %2",
                NumberOf(requested), NumberOf(room));
#endif
}

// The constraint of the constructors and members that take an iterator range: It is an input
// iterator (or better), so that a call with two counts or a count and a value does not take them.
template <class It>
using RequireInputIterator = typename std::enable_if<std::is_convertible<
    typename std::iterator_traits<It>::iterator_category, std::input_iterator_tag>::value>::type;

// An item made from emplace's arguments, or from a range's value: T's constructor, explicit ones
// included, as the standard containers construct their items; braces for an aggregate.
template <class T, class... Args>
MINTOW_DETAIL_MODE_TAG T MakeItemFrom(std::true_type, Args&&... args) {
    return T(std::forward<Args>(args)...);
}
#if defined(__clang__)
#pragma clang diagnostic push
// An aggregate's members given one by one, as emplace takes them, fill its nested arrays and
// members by brace elision, as an aggregate's parenthesised initialisation does in C++20.
#pragma clang diagnostic ignored "-Wmissing-braces"
#endif
template <class T, class... Args>
MINTOW_DETAIL_MODE_TAG T MakeItemFrom(std::false_type, Args&&... args) {
    return T{std::forward<Args>(args)...};
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
template <class T, class... Args>
MINTOW_DETAIL_MODE_TAG T MakeItem(Args&&... args) {
    return MakeItemFrom<T>(typename std::is_constructible<T, Args&&...>::type(),
                           std::forward<Args>(args)...);
}

// Whether a range of It is contiguous memory holding T items, so that it can be copied as one
// block of bytes: a pointer, std::vector<T>'s iterators, or under C++20 any contiguous iterator,
// whose value type is T.
template <class It, class T>
struct IsContiguousOf
    : std::integral_constant<
          bool, (std::is_pointer<It>::value ||
                 std::is_same<It, typename std::vector<T>::iterator>::value ||
                 std::is_same<It, typename std::vector<T>::const_iterator>::value
#if defined(__cpp_lib_concepts) && __cpp_lib_concepts >= 202002L
                 || std::contiguous_iterator<It>
#endif
                 )&&std::is_same<typename std::
                                     remove_cv<typename std::iterator_traits<It>::value_type>::type,
                                 T>::value> {
};

// The address of the first item of a contiguous range of at least one item.
template <class T>
MINTOW_DETAIL_MODE_TAG const T* FirstAddress(const T* first) noexcept {
    return first;
}
template <class It>
MINTOW_DETAIL_MODE_TAG auto FirstAddress(const It& first) noexcept
    -> decltype(std::addressof(*first)) {
    return std::addressof(*first);
}

// Whether an iterator range can be read twice (a forward iterator or better).
template <class It>
using IsMultiPass = std::is_convertible<typename std::iterator_traits<It>::iterator_category,
                                        std::forward_iterator_tag>;

#if MINTOW_DETAIL_RANGES
// The standard's container-compatible-range: the ranges whose items the range members take, read
// as input ranges whose references convert to T.
template <class R, class T>
concept CompatibleRange =
    std::ranges::input_range<R> && std::convertible_to<std::ranges::range_reference_t<R>, T>;
#endif

#if defined(__cpp_lib_three_way_comparison) && __cpp_lib_three_way_comparison >= 201907L
// The standard containers' ordering of items: T's own <=> where it has one, else from its <.
struct SynthThreeWay {
    template <class U>
    MINTOW_DETAIL_MODE_TAG constexpr auto operator()(const U& a, const U& b) const {
        if constexpr (std::three_way_comparable<U>) {
            return a <=> b;
        } else {
            return a < b ? std::weak_ordering::less
                         : (b < a ? std::weak_ordering::greater : std::weak_ordering::equivalent);
        }
    }
};
#endif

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
    // <shared members>
    /// \name Iterator accessors
    /// @{

    /// The first item; equal to end() when the container is empty.
    MINTOW_DETAIL_MODE_TAG Iterator begin() noexcept {
        return Self().BeginPosition();
    }
    /// Past the last item.
    MINTOW_DETAIL_MODE_TAG Iterator end() noexcept {
        return Self().EndPosition();
    }
    /// The first read-only item.
    MINTOW_DETAIL_MODE_TAG ConstIterator begin() const noexcept {
        return Self().BeginPosition();
    }
    /// Past the last read-only item.
    MINTOW_DETAIL_MODE_TAG ConstIterator end() const noexcept {
        return Self().EndPosition();
    }
    /// The first read-only item.
    MINTOW_DETAIL_MODE_TAG ConstIterator cbegin() const noexcept {
        return begin();
    }
    /// Past the last read-only item.
    MINTOW_DETAIL_MODE_TAG ConstIterator cend() const noexcept {
        return end();
    }
    /// The last item, walking backwards.
    MINTOW_DETAIL_MODE_TAG std::reverse_iterator<Iterator> rbegin() noexcept {
        return std::reverse_iterator<Iterator>(end());
    }
    /// Before the first item, walking backwards.
    MINTOW_DETAIL_MODE_TAG std::reverse_iterator<Iterator> rend() noexcept {
        return std::reverse_iterator<Iterator>(begin());
    }
    /// The last read-only item, walking backwards.
    MINTOW_DETAIL_MODE_TAG std::reverse_iterator<ConstIterator> rbegin() const noexcept {
        return std::reverse_iterator<ConstIterator>(end());
    }
    /// Before the first read-only item, walking backwards.
    MINTOW_DETAIL_MODE_TAG std::reverse_iterator<ConstIterator> rend() const noexcept {
        return std::reverse_iterator<ConstIterator>(begin());
    }
    /// The last read-only item, walking backwards.
    MINTOW_DETAIL_MODE_TAG std::reverse_iterator<ConstIterator> crbegin() const noexcept {
        return rbegin();
    }
    /// Before the first read-only item, walking backwards.
    MINTOW_DETAIL_MODE_TAG std::reverse_iterator<ConstIterator> crend() const noexcept {
        return rend();
    }
    /// @}

    /// \name Comparison
    /// With T's own == and < (not the bytes: padding and floating-point values may differ).
    /// O(count).
    /// @{

    /// Whether both hold equal items in the same order.
    MINTOW_DETAIL_MODE_TAG friend bool operator==(const Derived& a, const Derived& b) {
        return a.GetCount() == b.GetCount() && std::equal(a.begin(), a.end(), b.begin());
    }
    /// The negation of ==.
    MINTOW_DETAIL_MODE_TAG friend bool operator!=(const Derived& a, const Derived& b) {
        return !(a == b);
    }
    /// Whether a's items come before b's in lexicographic order of T's <.
    MINTOW_DETAIL_MODE_TAG friend bool operator<(const Derived& a, const Derived& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }
    /// b < a.
    MINTOW_DETAIL_MODE_TAG friend bool operator>(const Derived& a, const Derived& b) {
        return b < a;
    }
    /// !(b < a).
    MINTOW_DETAIL_MODE_TAG friend bool operator<=(const Derived& a, const Derived& b) {
        return !(b < a);
    }
    /// !(a < b).
    MINTOW_DETAIL_MODE_TAG friend bool operator>=(const Derived& a, const Derived& b) {
        return !(a < b);
    }
#if defined(__cpp_lib_three_way_comparison) && __cpp_lib_three_way_comparison >= 201907L
    /// The lexicographic three-way comparison of the items, with T's own <=> where T has one
    /// and from its < otherwise, as the standard containers'. C++20 only.
    MINTOW_DETAIL_MODE_TAG friend auto operator<=>(const Derived& a, const Derived& b) {
        return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end(),
                                                      SynthThreeWay());
    }
#endif
    /// @}

    /// \name Exchange and removal by value
    /// @{

    /// Exchanges the two containers' contents, as a.swap(b): allocates nothing, cannot throw.
    MINTOW_DETAIL_MODE_TAG friend void swap(Derived& a, Derived& b) noexcept {
        a.swap(b);
    }
#if MINTOW_DETAIL_CPP20
    /// Removes every item equal to `value` (T's ==) and returns how many went, keeping the order
    /// of the others; allocates nothing (an array zeroes the slots that fall free). Found by
    /// argument-dependent lookup, as `using std::erase; erase(items, value);` (a program may not
    /// add overloads to namespace std, so `std::erase(items, value)` itself does not name it).
    /// `value` may be an item of the container. C++20 only.
    template <class U>
    MINTOW_DETAIL_MODE_TAG friend std::size_t erase(Derived& items, const U& value) {
        // An item of the container goes on the way (the list releases its node, the array moves
        // others over it): a T is compared as a copy.
        const std::conditional_t<std::is_same_v<U, T>, T, const U&> held = value;
        return RemoveWhere(items, [&held](const T& item) { return item == held; });
    }
    /// Removes every item for which `pred` holds and returns how many went, as erase does.
    /// Should `pred` throw, a list keeps the items not yet removed; an array holds its count of
    /// items, some of them perhaps twice, and every free slot is still zero. C++20 only.
    template <class Pred>
    MINTOW_DETAIL_MODE_TAG friend std::size_t erase_if(Derived& items, Pred pred) {
        return RemoveWhere(items, pred);
    }
#endif
    /// @}
#if MINTOW_DETAIL_RANGES
    /// \name Range members
    /// The C++23 members that take a whole range (any input range whose items convert to T),
    /// each as its iterator-pair sibling with the range's begin and end: the same growth, the
    /// same out-of-memory state (nothing changed) and the same zeroed free slots. A sized or
    /// forward range is measured first and allocates once (an array: one block at most; a
    /// list: its nodes, all made before any is linked in); another input range is read once,
    /// as a single-pass iterator range is (its iterator may be move-only). The range may hold
    /// this container's own items where the sibling allows it: the array's through a contiguous
    /// range, the list's in the insertions. C++20 only (with the standard library's range
    /// concepts).
    /// @{

    /// Appends copies of the items of `range`, as insert(end(), first, last).
    template <CompatibleRange<T> R>
    MINTOW_DETAIL_MODE_TAG void append_range(R&& range) {
        Self().InsertValues(Self().cend(), ValuesOf(range), "append_range");
    }
    /// Inserts copies of the items of `range` before `pos` and returns an iterator at the first
    /// (pos for an empty range), as insert(pos, first, last).
    template <CompatibleRange<T> R>
    MINTOW_DETAIL_MODE_TAG Iterator insert_range(ConstIterator pos, R&& range) {
        return Self().InsertValues(pos, ValuesOf(range), "insert_range");
    }
    /// Makes the items copies of those of `range`, as assign(first, last) (of this container's
    /// own items, only the array's through a contiguous range).
    template <CompatibleRange<T> R>
    MINTOW_DETAIL_MODE_TAG void assign_range(R&& range) {
        Self().AssignValues(ValuesOf(range), "assign_range");
    }
    /// @}
#endif
    // </shared members>

protected:
    TypedCommon() = default;
    ~TypedCommon() = default;

    // Where a construction, an assignment or an insertion takes its items from. Each container
    // has one path for each of the three, fed by one of these adapters: a range, n copies of a
    // value, n zero items. An adapter yields its items one at a time, Next() until Done(), each
    // a T made as MakeItem makes one from a range's value (T's constructor, explicit ones
    // included); Skip() passes one by. What it promises beyond that, as constants:
    // - kMultiPass: a copy of the adapter yields the same items again (a list's assignment
    //   looks ahead with one to find the nodes it must make);
    // - kCounted: Count(call) gives how many items it holds before the first is read, failing
    //   a count beyond the 32-bit limit for `call` as RequireRoom does;
    // - kContiguous: the items are T items in contiguous memory from Address(), to be copied as
    //   one block of bytes (only with kCounted, and at least one item);
    // - kZeroBytes: every item is zero bytes, which an array's new free slots already hold.

    // The items of an iterator range, or of a C++20 range's iterator and sentinel. A counted
    // range is measured when first counted, or at once from the size it is made with.
    template <class It, class Sentinel, bool MultiPass, bool Counted, bool Contiguous>
    class RangeValues {
    public:
        static constexpr bool kMultiPass = MultiPass;
        static constexpr bool kCounted = Counted;
        static constexpr bool kContiguous = Contiguous;
        static constexpr bool kZeroBytes = false;

        // The iterators are moved in: a C++20 single-pass range's may be move-only.
        MINTOW_DETAIL_MODE_TAG RangeValues(It first, Sentinel last)
            : first_(std::move(first)), last_(std::move(last)), size_(0), measured_(false) {}
        MINTOW_DETAIL_MODE_TAG RangeValues(It first, Sentinel last, std::int64_t size)
            : first_(std::move(first)), last_(std::move(last)), size_(size), measured_(true) {}

        MINTOW_DETAIL_MODE_TAG bool Done() const { return first_ == last_; }
        MINTOW_DETAIL_MODE_TAG T Next() {
            T item = MakeItem<T>(*first_);
            ++first_;
            return item;
        }
        MINTOW_DETAIL_MODE_TAG void Skip() { ++first_; }
        // The checked mode tests that the range is ordered, which the caller keeps.
        MINTOW_DETAIL_MODE_TAG std::int32_t Count(const char* call) const {
            const std::int64_t n = measured_ ? size_ : Distance(first_, last_);
            MINTOW_CHECK(n >= 0, Derived, call, "range of %1 items, last before first", n, 0);
            return RequireRoom(0, n, call);
        }
        MINTOW_DETAIL_MODE_TAG const T* Address() const noexcept { return FirstAddress(first_); }

    private:
        MINTOW_DETAIL_MODE_TAG static std::int64_t Distance(const It& first, const It& last) {
            return static_cast<std::int64_t>(std::distance(first, last));
        }
#if MINTOW_DETAIL_RANGES
        template <class S>
        MINTOW_DETAIL_MODE_TAG static std::int64_t Distance(const It& first, const S& last) {
            return static_cast<std::int64_t>(std::ranges::distance(first, last));
        }
#endif

        It first_;
        Sentinel last_;
        std::int64_t size_;
        bool measured_;
    };

    // The items from `first` to `last`, two iterators of a type: a forward range is read twice
    // where needed (measured, then stored), a single-pass range once.
    template <class It>
    using IteratorValues = RangeValues<It, It, IsMultiPass<It>::value, IsMultiPass<It>::value,
                                       IsMultiPass<It>::value && IsContiguousOf<It, T>::value>;

    // n items of one value: what does not depend on the value, how many are left.
    class CountedValues {
    public:
        static constexpr bool kMultiPass = true;
        static constexpr bool kCounted = true;
        static constexpr bool kContiguous = false;
        static constexpr bool kZeroBytes = false;

        MINTOW_DETAIL_MODE_TAG explicit CountedValues(std::size_t n) noexcept : left_(n) {}

        MINTOW_DETAIL_MODE_TAG bool Done() const noexcept { return left_ == 0; }
        MINTOW_DETAIL_MODE_TAG void Skip() noexcept { --left_; }
        MINTOW_DETAIL_MODE_TAG std::int32_t Count(const char* call) const {
            return RequireRoom(0, left_, call);
        }

    private:
        std::size_t left_;
    };

    // n copies of a value, copied when the adapter is made: the value may be an item of the
    // container that the path changes.
    class CopyValues : public CountedValues {
    public:
        MINTOW_DETAIL_MODE_TAG CopyValues(std::size_t n, const T& value)
            : CountedValues(n), value_(value) {}

        MINTOW_DETAIL_MODE_TAG T Next() noexcept {
            CountedValues::Skip();
            return value_;
        }

    private:
        T value_;
    };

    // n items of zero bytes: an array's value-initialised items (see TypedArray.h).
    class ZeroValues : public CountedValues {
    public:
        static constexpr bool kZeroBytes = true;

        MINTOW_DETAIL_MODE_TAG explicit ZeroValues(std::size_t n) noexcept : CountedValues(n) {}

        MINTOW_DETAIL_MODE_TAG T Next() noexcept {
            CountedValues::Skip();
            T item{};
            std::memset(static_cast<void*>(std::addressof(item)), 0, sizeof(T));
            return item;
        }
    };

#if MINTOW_DETAIL_RANGES
    // The items of a C++20 range: a sized one measured at once, a forward one when first
    // counted, any other read once.
    template <class R>
    MINTOW_DETAIL_MODE_TAG static auto ValuesOf(R& range) {
        using It = std::ranges::iterator_t<R&>;
        using Sentinel = std::ranges::sentinel_t<R&>;
        constexpr bool multiPass = std::ranges::forward_range<R&>;
        constexpr bool contiguous =
            std::ranges::contiguous_range<R&> &&
            std::is_same_v<std::remove_cv_t<std::ranges::range_value_t<R&>>, T>;
        if constexpr (std::ranges::sized_range<R&>) {
            return RangeValues<It, Sentinel, multiPass, true, contiguous>(
                std::ranges::begin(range), std::ranges::end(range),
                static_cast<std::int64_t>(std::ranges::distance(range)));
        } else {
            return RangeValues<It, Sentinel, multiPass, multiPass, contiguous>(
                std::ranges::begin(range), std::ranges::end(range));
        }
    }
#endif

    // The move assignment of both containers: releases this container's items and takes over
    // other's, leaving other empty; moving a container into itself changes nothing.
    MINTOW_DETAIL_MODE_TAG void TakeOver(Derived& other) noexcept {
        Derived& self = static_cast<Derived&>(*this);
        if (&self != &other) {
            self.RemoveAll();
            self.Exchange(other);
        }
    }

    // Makes sure that `more` items fit beside the `have` that the container holds, failing the
    // request from `call` otherwise, and returns the count they make together. A negative `more`
    // (of a signed type) is a request beyond the limit.
    template <class Count>
    MINTOW_DETAIL_MODE_TAG static std::int32_t RequireRoom(std::int32_t have, Count more,
                                                           const char* call) {
        const std::uint64_t wide = static_cast<std::uint64_t>(more);
        if (wide > static_cast<std::uint64_t>(kMaxCount - have)) {
            ThrowCountTooLarge<Derived>(call, wide, kMaxCount - have);
        }
        return have + static_cast<std::int32_t>(wide);
    }

    // The checked mode's test that the container holds an item, for `call`.
    MINTOW_DETAIL_MODE_TAG void CheckNotEmpty(const char* call) const noexcept {
        MINTOW_CHECK(Self().GetCount() > 0, Derived, call, Derived::EmptyMessage(),
                     Self().GetCount(), 0);
        static_cast<void>(call);
    }

private:
    template <class Pred>
    MINTOW_DETAIL_MODE_TAG static std::size_t RemoveWhere(Derived& items, Pred pred) {
        return items.RemoveMatching(pred);
    }

    MINTOW_DETAIL_MODE_TAG Derived& Self() noexcept {
        return static_cast<Derived&>(*this);
    }
    MINTOW_DETAIL_MODE_TAG const Derived& Self() const noexcept {
        static_assert(std::is_base_of<Base, Derived>::value &&
                          std::is_base_of<TypedCommon, Derived>::value,
                      "Derived derives from the module's class and from TypedCommon");
        static_assert(sizeof(Derived) == sizeof(Base),
                      "a typed container has its module base's size and layout");
        return static_cast<const Derived&>(*this);
    }
};

} // namespace detail
} // namespace Mintow

#undef MINTOW_DETAIL_CPP20

#endif
#endif
