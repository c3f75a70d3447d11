# SPDX-License-Identifier: MIT
# Compiler options for the project's own targets, kept on the targets rather than global flags.
# Included by the top-level build, and by tests/ when it builds on its own against a package.
include_guard(GLOBAL)
option(MINTOW_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
set(MINTOW_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined")

# The warnings of every target, and the stricter set that the library's sources and the check of
# the public headers add to them.
set(MINTOW_WARNINGS -Wall -Wextra -Wpedantic -Wconversion)
set(MINTOW_STRICT_WARNINGS -Wsign-conversion -Wshadow -Wold-style-cast -Wcast-align
    -Wnon-virtual-dtor -Woverloaded-virtual -Wnull-dereference)

# mintow_target_options(<target> [STRICT] [WERROR]): the warnings (STRICT adds the stricter set),
# the checked mode (MINTOW_ASSERTIONS) in Debug builds, -Werror when MINTOW_WARNINGS_AS_ERRORS or WERROR asks for it, and the chosen sanitizers.
function(mintow_target_options target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "STRICT;WERROR" "" "")
    target_compile_options(${target} PRIVATE ${MINTOW_WARNINGS})
    # The typed headers' checked mode in the project's own Debug builds; clients choose their own.
    target_compile_definitions(${target} PRIVATE $<$<CONFIG:Debug>:MINTOW_ASSERTIONS=1>)
    if(arg_STRICT)
        target_compile_options(${target} PRIVATE ${MINTOW_STRICT_WARNINGS})
    endif()
    if(MINTOW_WARNINGS_AS_ERRORS OR arg_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(MINTOW_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=${MINTOW_SANITIZE}
            -fno-sanitize-recover=all -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=${MINTOW_SANITIZE})
    endif()
endfunction()
