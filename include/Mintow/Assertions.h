// SPDX-License-Identifier: MIT
#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201103L
#error "Mintow needs C++11 or later"
#else // the rest of the header: an older mode gets the one line above, nothing after it
#ifndef MINTOW_ASSERTIONS_H
#define MINTOW_ASSERTIONS_H

// Any standard header brings in the standard library's configuration, which defines the
// hardening macros tested below.
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

/// \file
/// The checked mode of the typed containers.
///
/// MINTOW_ASSERTIONS is 1 or 0. A client may define it to either value before including a Mintow
/// header; otherwise it is 1 when the standard library is asked for checks (libstdc++'s
/// _GLIBCXX_ASSERTIONS defined; libc++'s _LIBCPP_HARDENING_MODE other than
/// _LIBCPP_HARDENING_MODE_NONE, or its older switch, _LIBCPP_ENABLE_ASSERTIONS, defined non-zero)
/// and 0 otherwise.
/// Mintow's own Debug builds (its tests and examples) define it to 1 through CMake; the package
/// exports no such definition to its clients.
///
/// With the mode on, every unchecked typed call (operator[], front, back, pop_back, iterator and
/// range arguments, ...) tests its precondition first; a violation prints one line to stderr,
/// naming the call, the container type with its item type and the values concerned, then aborts:
///
///     Mintow: CTypedArray<Point>::operator[]: index 3 out of range for size 3
///
/// The line holds at most 510 bytes before its newline: a longer one (a type of a very long
/// name) is cut there and still ends with the newline. Type names are printed as the compiler
/// spells them, letters beyond ASCII included.
///
/// The checked calls (GetItemAt, GetItemDataAddress, the base operations with index results)
/// answer as they always do: the mode never changes the result of a valid call. With the mode
/// off, every check compiles to nothing and its arguments are not evaluated.
///
/// Units of one program may differ in the mode with g++ and clang: the checked mode's inline
/// functions carry the ABI tag mintow_checked, so that each unit runs its own mode's bodies
/// (MINTOW_DETAIL_MODE_TAG below). Templates of other libraries instantiated on the containers or
/// the list's iterator (std::reverse_iterator of a list, std::next, the algorithms) have one
/// name in both modes, and their copy may come from either mode. With MSVC, linking units of
/// both modes fails (LNK2038).
///
/// For the typed containers' own use:
///
///     MINTOW_CHECK(condition, Container, "call", "message with %1 and %2", first, second);
///
/// where Container is the container type (CTypedArray<T>), "call" the member's name, and %1
/// and %2 in the message stand for first and second, two integers of any type, printed exactly
/// as they are (pass 0 for one the message does not show).

/// \def MINTOW_ASSERTIONS
/// 1 for the checked mode of the typed containers, 0 without it (see above).

/// \def MINTOW_CHECK(condition, Container, call, message, first, second)
/// Stops the program with one line naming Container::call and the message when `condition` does
/// not hold; nothing at all, its arguments unevaluated, without the checked mode (see above).

#ifndef MINTOW_ASSERTIONS
// libc++ 14 and 15 have no hardening modes: their checks are _LIBCPP_ENABLE_ASSERTIONS=1, and the
// library may define the macro to 0 itself, so only a non-zero value counts.
#if defined(_GLIBCXX_ASSERTIONS) ||                                                                \
    (defined(_LIBCPP_HARDENING_MODE) && defined(_LIBCPP_HARDENING_MODE_NONE) &&                    \
     _LIBCPP_HARDENING_MODE != _LIBCPP_HARDENING_MODE_NONE) ||                                     \
    (defined(_LIBCPP_ENABLE_ASSERTIONS) && _LIBCPP_ENABLE_ASSERTIONS != 0)
#define MINTOW_ASSERTIONS 1
#else
#define MINTOW_ASSERTIONS 0
#endif
#endif

// Translation units of one program may differ in the mode. The typed containers' inline
// functions then have two bodies under one name, and the linker keeps one of them for the whole
// program: an unchecked unit would run checks, a checked one lose them. Where the Itanium C++
// ABI is used (g++ and clang, MinGW-w64 included), every non-virtual inline function of the typed
// containers, their iterators and TypedCommon carries an ABI tag in the checked mode, which gives
// it a name of its own: the two bodies stay apart. Every one, not only those holding a check: a
// function that calls a tagged one, or inlines a check, differs as well. A new function there
// takes the tag too. The unchecked mode carries none, so its names are the ones built before the
// tag came, and objects built without the checks link as they did. The classes are not tagged,
// so that both modes share one type and one layout, and neither are virtual functions, which
// one virtual table serves. MSVC has no ABI tags: there, linking units of both modes fails with
// a mismatch of the MINTOW_ASSERTIONS record (LNK2038) rather than mixing them.
#if defined(_MSC_VER)
#if MINTOW_ASSERTIONS
#pragma detect_mismatch("MINTOW_ASSERTIONS", "1")
#else
#pragma detect_mismatch("MINTOW_ASSERTIONS", "0")
#endif
#define MINTOW_DETAIL_MODE_TAG
#elif MINTOW_ASSERTIONS && (defined(__GNUC__) || defined(__clang__))
#define MINTOW_DETAIL_MODE_TAG __attribute__((abi_tag("mintow_checked")))
#else
#define MINTOW_DETAIL_MODE_TAG
#endif

#if defined(__GNUC__) || defined(__clang__)
#define MINTOW_DETAIL_COLD __attribute__((noinline, cold))
#define MINTOW_DETAIL_NOINLINE __attribute__((noinline))
#define MINTOW_DETAIL_LIKELY(condition) __builtin_expect(static_cast<bool>(condition), 1)
#elif defined(_MSC_VER)
#define MINTOW_DETAIL_COLD __declspec(noinline)
#define MINTOW_DETAIL_NOINLINE __declspec(noinline)
#define MINTOW_DETAIL_LIKELY(condition) static_cast<bool>(condition)
#else
#define MINTOW_DETAIL_COLD
#define MINTOW_DETAIL_NOINLINE
#define MINTOW_DETAIL_LIKELY(condition) static_cast<bool>(condition)
#endif

namespace Mintow {
namespace detail {

// The compiler's spelling of Signature<C>(), which names C: the one portable way to have a
// type's name without run-time type information. A type of its own, so that it cannot be passed
// where the failure routine takes the call's name or its message.
struct TypeSignature {
    const char* text;
};

template <class C>
TypeSignature Signature() noexcept {
#if defined(_MSC_VER) && !defined(__clang__)
    return TypeSignature{static_cast<const char*>(__FUNCSIG__)};
#else
    return TypeSignature{static_cast<const char*>(__PRETTY_FUNCTION__)};
#endif
}

// Whether an integer of any type is negative, without a comparison that is always false for an
// unsigned type (and so a warning).
template <class Integer>
constexpr bool IsNegative(Integer value, std::true_type) noexcept {
    return value < 0;
}
template <class Integer>
constexpr bool IsNegative(Integer, std::false_type) noexcept {
    return false;
}

// An integer of any type as the failure line prints it, sign and magnitude apart: a std::size_t
// beyond the signed range prints as itself, the most negative value as itself.
struct Number {
    bool negative;
    unsigned long long magnitude;
};
template <class Integer>
constexpr Number NumberOf(Integer value) noexcept {
    return IsNegative(value, std::is_signed<Integer>())
               ? Number{true, 0ULL - static_cast<unsigned long long>(value)}
               : Number{false, static_cast<unsigned long long>(value)};
}

// Where `text` starts with `prefix`, the character after it; otherwise null.
inline const char* After(const char* text, const char* prefix) noexcept {
    const std::size_t length = std::strlen(prefix);
    return std::strncmp(text, prefix, length) == 0 ? text + length : nullptr;
}

// The failure line, built in place: the failure routine allocates nothing. Text beyond kText
// bytes is dropped, but the room for the newline and the terminator is kept, so that a cut line
// still ends as every other line does.
struct FailureLine {
    static constexpr std::size_t kCapacity = 512;
    static constexpr std::size_t kText = kCapacity - 2;

    void Append(const char* text, std::size_t length) noexcept {
        // Through the pointer: `used` stays at most kText, which the loop tests.
        char* const out = buffer.data();
        for (std::size_t i = 0; i < length && used < kText; ++i) {
            out[used++] = text[i];
        }
        out[used] = '\0';
    }
    void Append(const char* text) noexcept { Append(text, std::strlen(text)); }

    // Ends the line, cut or not, with its newline.
    void EndLine() noexcept {
        char* const out = buffer.data();
        out[used++] = '\n';
        out[used] = '\0';
    }

    void AppendNumber(Number value) noexcept {
        constexpr unsigned long long kBase = 10;
        if (value.negative) {
            Append("-", 1);
        }
        // The place of the leading digit, then each digit from there down.
        unsigned long long place = 1;
        while (value.magnitude / place >= kBase) {
            place *= kBase;
        }
        for (; place != 0; place /= kBase) {
            const char digit = static_cast<char>('0' + value.magnitude / place % kBase);
            Append(&digit, 1);
        }
    }

    // The type that a signature names, as g++, clang and MSVC spell it: after "C = " up to the
    // closing bracket or the next parameter, or between "Signature<" and ">(void)".
    void AppendTypeName(TypeSignature signature) noexcept {
        const char* start = signature.text;
        const char* end = nullptr;
        for (const char* p = signature.text; *p != '\0'; ++p) {
            if (const char* name = After(p, "C = ")) {
                start = name;
                int depth = 0;
                for (end = start; *end != '\0'; ++end) {
                    const bool closing = *end == '>' || *end == ')' || *end == ']';
                    if (depth == 0 && (closing || *end == ';')) {
                        break;
                    }
                    if (*end == '<' || *end == '(' || *end == '[') {
                        ++depth;
                    } else if (closing) {
                        --depth;
                    }
                }
                break;
            }
            if (const char* name = After(p, "Signature<")) {
                start = name;
                for (end = start; *end != '\0' && After(end, ">(void)") == nullptr; ++end) {
                }
                break;
            }
        }
        if (end == nullptr) {
            end = start + std::strlen(start);
        }
        Append(start, static_cast<std::size_t>(end - start));
    }

    std::array<char, kCapacity> buffer{};
    std::size_t used = 0;
};

// Prints "Mintow: <container>::<call>: <message>" as one line to stderr, %1 and %2 in the message
// replaced by the two values, and aborts. Out of line and cold: the checked calls keep only a
// test and a call on their path.
[[noreturn]] MINTOW_DETAIL_COLD inline void CheckFailed(TypeSignature container, const char* call,
                                                        const char* message, Number first,
                                                        Number second) noexcept {
    FailureLine line;
    line.Append("Mintow: ");
    line.AppendTypeName(container);
    line.Append("::");
    line.Append(call);
    line.Append(": ");
    for (const char* p = message; *p != '\0'; ++p) {
        if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
            line.AppendNumber(p[1] == '1' ? first : second);
            ++p;
        } else {
            line.Append(p, 1);
        }
    }
    line.EndLine();
    // Nothing is left to do when stderr fails: the program stops either way.
    static_cast<void>(std::fputs(line.buffer.data(), stderr));
    static_cast<void>(std::fflush(stderr));
    std::abort();
}

} // namespace detail
} // namespace Mintow

#if MINTOW_ASSERTIONS
#define MINTOW_CHECK(condition, Container, call, message, first, second)                           \
    (MINTOW_DETAIL_LIKELY(condition)                                                               \
         ? static_cast<void>(0)                                                                    \
         : ::Mintow::detail::CheckFailed(::Mintow::detail::Signature<Container>(), call, message,  \
                                         ::Mintow::detail::NumberOf(first),                        \
                                         ::Mintow::detail::NumberOf(second)))
#else
#define MINTOW_CHECK(condition, Container, call, message, first, second) static_cast<void>(0)
#endif

#endif
#endif
