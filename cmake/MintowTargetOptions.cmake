# SPDX-License-Identifier: MIT
# Compiler options for the project's own targets, kept on the targets rather than global flags.
option(MINTOW_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
set(MINTOW_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined")

# mintow_target_options(<target> [STRICT]): warnings (STRICT adds the library's stricter set),
# -Werror when asked, and the chosen sanitizers.
function(mintow_target_options target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "STRICT" "" "")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion)
    if(arg_STRICT)
        target_compile_options(${target} PRIVATE -Wsign-conversion -Wshadow -Wold-style-cast
            -Wcast-align -Wnon-virtual-dtor -Woverloaded-virtual -Wnull-dereference)
    endif()
    if(MINTOW_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(MINTOW_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=${MINTOW_SANITIZE}
            -fno-sanitize-recover=all -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=${MINTOW_SANITIZE})
    endif()
endfunction()
