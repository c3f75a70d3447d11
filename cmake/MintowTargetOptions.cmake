# SPDX-License-Identifier: MIT
# Compiler options for the project's own targets, kept on the targets rather than global flags.
# Included by the top-level build, and by tests/ when it builds on its own against a package.
include_guard(GLOBAL)
option(MINTOW_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
set(MINTOW_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined (g++, clang)")

# The warnings of every target (MINTOW_WARNINGS), the stricter set that the library's sources and
# the check of the public headers add to them (MINTOW_STRICT_WARNINGS), and the option that makes
# warnings errors (MINTOW_WARNINGS_ERROR), in the spelling of the compiler's command line: g++'s
# and clang's, or MSVC's, which clang-cl shares. Any other compiler gets none of them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC" OR CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    # /W4 holds the conversion and shadowing warnings that the GCC set asks for by name.
    set(MINTOW_WARNINGS /W4)
    set(MINTOW_STRICT_WARNINGS "")
    set(MINTOW_WARNINGS_ERROR /WX)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
    set(MINTOW_WARNINGS -Wall -Wextra -Wpedantic -Wconversion)
    set(MINTOW_STRICT_WARNINGS -Wsign-conversion -Wshadow -Wold-style-cast -Wcast-align
        -Wnon-virtual-dtor -Woverloaded-virtual -Wnull-dereference)
    set(MINTOW_WARNINGS_ERROR -Werror)
else()
    set(MINTOW_WARNINGS "")
    set(MINTOW_STRICT_WARNINGS "")
    set(MINTOW_WARNINGS_ERROR "")
endif()
if(MINTOW_SANITIZE AND NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
    message(FATAL_ERROR "MINTOW_SANITIZE is for g++ and clang, not ${CMAKE_CXX_COMPILER_ID}")
endif()

# mintow_target_options(<target> [STRICT] [WERROR]): the warnings (STRICT adds the stricter set),
# the checked mode (MINTOW_ASSERTIONS) in Debug builds, warnings as errors when
# MINTOW_WARNINGS_AS_ERRORS or WERROR asks for it, and the chosen sanitizers.
function(mintow_target_options target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "STRICT;WERROR" "" "")
    target_compile_options(${target} PRIVATE ${MINTOW_WARNINGS})
    # The typed headers' checked mode in the project's own Debug builds; clients choose their own.
    target_compile_definitions(${target} PRIVATE $<$<CONFIG:Debug>:MINTOW_ASSERTIONS=1>)
    if(arg_STRICT)
        target_compile_options(${target} PRIVATE ${MINTOW_STRICT_WARNINGS})
    endif()
    if(MINTOW_WARNINGS_AS_ERRORS OR arg_WERROR)
        target_compile_options(${target} PRIVATE ${MINTOW_WARNINGS_ERROR})
    endif()
    if(MINTOW_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=${MINTOW_SANITIZE}
            -fno-sanitize-recover=all -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=${MINTOW_SANITIZE})
    endif()
endfunction()

