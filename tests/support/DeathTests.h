// SPDX-License-Identifier: MIT
// How the death tests run their child and read its standard error, natively and under qemu-user
// (MINTOW_TESTS_UNDER_QEMU).
#ifndef MINTOW_TESTS_DEATHTESTS_H
#define MINTOW_TESTS_DEATHTESTS_H

#include <string>

namespace testsupport {

#if defined(MINTOW_TESTS_UNDER_QEMU) && MINTOW_TESTS_UNDER_QEMU
constexpr bool kUnderQemu = true;
#else
constexpr bool kUnderQemu = false;
#endif

/// Matches the end of the child's standard error after its last line: nothing more, or under
/// qemu-user the emulator's own line that reports the signal the program died of ("qemu:
/// uncaught target signal 6 (Aborted) - core dumped"). That line is the emulator's, not the
/// program's: it may follow, nothing else may.
inline std::string EndOfOutput() {
    return kUnderQemu ? "(qemu: uncaught target signal [0-9]+ [^\n]*\n)?$" : "$";
}

/// The "threadsafe" style, which starts the program again for each child, where it can: qemu-user
/// cannot start a program of its target that it was not given itself (the kernel refuses its
/// format), so under it the child is a fork ("fast").
constexpr const char* kSafestStyle = kUnderQemu ? "fast" : "threadsafe";

/// What a child that stops in the checked mode writes: the one line "Mintow: " + `line` (a
/// regular expression), then nothing but EndOfOutput().
inline std::string StopsWith(const std::string& line) {
    return "^Mintow: " + line + "\n" + EndOfOutput();
}

/// A parameterised test's name from a row's: ASCII letters and digits kept, every other
/// character '_' (whatever the locale).
inline std::string TestNameOf(const char* text) {
    std::string name;
    for (const char* p = text; *p != '\0'; ++p) {
        const char c = *p;
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += kept ? c : '_';
    }
    return name;
}

} // namespace testsupport

#endif
