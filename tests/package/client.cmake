# SPDX-License-Identifier: MIT
# A client project of the package, as a test: configures it, builds it with JOBS processes and
# runs a command, stopping at the first step that fails.
#   cmake -DSOURCE=<dir> -DBUILD=<dir> -DGENERATOR=<generator> -DCONFIG=<build type> -DJOBS=<n>
#         -P client.cmake -- [<cmake option>...] RUN <command> [<argument>...]
# The command runs in the build directory.
cmake_minimum_required(VERSION 3.25)
set(options "")
set(command "")
set(seen_separator FALSE)
set(seen_run FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    set(argument "${CMAKE_ARGV${i}}")
    if(NOT seen_separator)
        if(argument STREQUAL "--")
            set(seen_separator TRUE)
        endif()
    elseif(seen_run)
        list(APPEND command "${argument}")
    elseif(argument STREQUAL "RUN")
        set(seen_run TRUE)
    else()
        list(APPEND options "${argument}")
    endif()
endforeach()
if(NOT command)
    message(FATAL_ERROR "client.cmake: no RUN command")
endif()

function(step what)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${BUILD}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}) in \"${BUILD}\"")
    endif()
endfunction()

file(MAKE_DIRECTORY "${BUILD}")
step(configure ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BUILD}" -G "${GENERATOR}"
    -DCMAKE_BUILD_TYPE=${CONFIG} ${options})
step(build ${CMAKE_COMMAND} --build "${BUILD}" --config ${CONFIG} --parallel ${JOBS})
step(run ${command})
