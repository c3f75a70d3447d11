// SPDX-License-Identifier: MIT
#ifndef MINTOW_ASSERTIONS_H
#define MINTOW_ASSERTIONS_H

// Any standard header brings in the standard library's configuration, which defines the
// hardening macros tested below.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

/// \file
/// The checked mode of the typed containers.
///
/// MINTOW_ASSERTIONS is 1 or 0. A client may define it to either value before including a Mintow
/// header; otherwise it is 1 when the standard library is asked for checks (_GLIBCXX_ASSERTIONS
/// defined, or _LIBCPP_HARDENING_MODE other than _LIBCPP_HARDENING_MODE_NONE) and 0 otherwise.
/// Mintow's own Debug builds (its tests and examples) define it to 1 through CMake; the package
/// exports no such definition to its clients.
///
/// With the mode on, every unchecked typed call (operator[], front, back, pop_back, iterator and
/// range arguments, ...) tests its precondition first; a violation prints one line to stderr,
/// naming the call, the container type with its item type and the values concerned, then aborts:
///
///     Mintow: CTypedArray<Point>::operator[]: index 3 out of range for size 3
///
/// The checked calls (GetItemAt, GetItemDataAddress, the base operations with index results)
/// answer as they always do: the mode never changes the result of a valid call. With the mode
/// off, every check compiles to nothing and its arguments are not evaluated.
///
/// For the typed containers' own use:
///
///     MINTOW_CHECK(condition, Container, "call", "message with %1 and %2", first, second);
///
/// where Container is the container type (CTypedArray<T>), "call" the member's name, and %1
/// and %2 in the message stand for first and second, two integers of any type (pass 0 for one
/// the message does not show).

/// \def MINTOW_ASSERTIONS
/// 1 for the checked mode of the typed containers, 0 without it (see above).

/// \def MINTOW_CHECK(condition, Container, call, message, first, second)
/// Stops the program with one line naming Container::call and the message when `condition` does
/// not hold; nothing at all, its arguments unevaluated, without the checked mode (see above).

#ifndef MINTOW_ASSERTIONS
#if defined(_GLIBCXX_ASSERTIONS) ||                                                                \
    (defined(_LIBCPP_HARDENING_MODE) && defined(_LIBCPP_HARDENING_MODE_NONE) &&                    \
     _LIBCPP_HARDENING_MODE != _LIBCPP_HARDENING_MODE_NONE)
#define MINTOW_ASSERTIONS 1
#else
#define MINTOW_ASSERTIONS 0
#endif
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

// The compiler's spelling of this function, which names C: the one portable way to have a type's
// name without run-time type information.
template <class C>
const char* Signature() noexcept {
#if defined(_MSC_VER) && !defined(__clang__)
    return __FUNCSIG__;
#else
    return __PRETTY_FUNCTION__;
#endif
}

// Appends text to a line of `size` bytes filled up to `used`, dropping what does not fit.
inline void AppendText(char* line, std::size_t size, std::size_t& used, const char* text,
                       std::size_t length) noexcept {
    for (std::size_t i = 0; i < length && used + 1 < size; ++i) {
        line[used++] = text[i];
    }
    line[used] = '\0';
}

inline void AppendNumber(char* line, std::size_t size, std::size_t& used,
                         long long value) noexcept {
    char digits[24];
    std::size_t n = 0;
    // Negated as unsigned, so that the most negative value survives.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    do {
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        digits[sizeof digits - 1 - n++] = '-';
    }
    AppendText(line, size, used, digits + sizeof digits - n, n);
}

// The type that Signature<C>() names, as g++, clang and MSVC spell it: after "C = " up to the
// closing bracket or the next parameter, or between "Signature<" and ">(void)".
inline void AppendTypeName(char* line, std::size_t size, std::size_t& used,
                           const char* signature) noexcept {
    const char* start = signature;
    const char* end = nullptr;
    for (const char* p = signature; *p != '\0'; ++p) {
        if (p[0] == 'C' && p[1] == ' ' && p[2] == '=' && p[3] == ' ') {
            start = p + 4;
            int depth = 0;
            for (end = start; *end != '\0'; ++end) {
                if (*end == '<' || *end == '(' || *end == '[') {
                    ++depth;
                } else if ((*end == '>' || *end == ')' || *end == ']') && depth-- == 0) {
                    break;
                } else if (*end == ';' && depth == 0) {
                    break;
                }
            }
            break;
        }
        if (std::strncmp(p, "Signature<", 10) == 0) {
            start = p + 10;
            for (end = start; *end != '\0' && std::strncmp(end, ">(void)", 7) != 0; ++end) {
            }
            break;
        }
    }
    if (end == nullptr) {
        end = start + std::strlen(start);
    }
    AppendText(line, size, used, start, static_cast<std::size_t>(end - start));
}

// Prints "Mintow: <container>::<call>: <message>" as one line to stderr, %1 and %2 in the message
// replaced by the two values, and aborts. Out of line and cold: the checked calls keep only a
// test and a call on their path.
[[noreturn]] MINTOW_DETAIL_COLD inline void CheckFailed(const char* signature, const char* call,
                                                        const char* message, long long first,
                                                        long long second) noexcept {
    char line[512];
    std::size_t used = 0;
    AppendText(line, sizeof line, used, "Mintow: ", 8);
    AppendTypeName(line, sizeof line, used, signature);
    AppendText(line, sizeof line, used, "::", 2);
    AppendText(line, sizeof line, used, call, std::strlen(call));
    AppendText(line, sizeof line, used, ": ", 2);
    for (const char* p = message; *p != '\0'; ++p) {
        if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
            AppendNumber(line, sizeof line, used, p[1] == '1' ? first : second);
            ++p;
        } else {
            AppendText(line, sizeof line, used, p, 1);
        }
    }
    AppendText(line, sizeof line, used, "\n", 1);
    std::fputs(line, stderr);
    std::fflush(stderr);
    std::abort();
}

} // namespace detail
} // namespace Mintow

#if MINTOW_ASSERTIONS
#define MINTOW_CHECK(condition, Container, call, message, first, second)                           \
    (MINTOW_DETAIL_LIKELY(condition)                                                               \
         ? static_cast<void>(0)                                                                    \
         : ::Mintow::detail::CheckFailed(::Mintow::detail::Signature<Container>(), call, message,  \
                                         static_cast<long long>(first),                            \
                                         static_cast<long long>(second)))
#else
#define MINTOW_CHECK(condition, Container, call, message, first, second) static_cast<void>(0)
#endif

#endif
