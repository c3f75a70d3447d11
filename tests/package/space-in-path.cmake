# SPDX-License-Identifier: MIT
# Copies the project to a path with blanks in it, builds the library there and runs the package
# tests labelled "path" from that copy: installing, and building and running clients with CMake
# (against the installed package and against the build tree) and with pkg-config.
#   cmake -DSOURCE_DIR=<src> -DWORK_DIR=<dir> -DGENERATOR=<generator> -DCXX=<compiler>
#         -DCONFIG=<build type> -DWARNINGS_AS_ERRORS=<ON|OFF> -P space-in-path.cmake
set(root "${WORK_DIR}/with space/Mintow src")
set(build "${WORK_DIR}/with space/build dir")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${root}")
foreach(entry IN ITEMS CMakeLists.txt LICENSE CHANGELOG.md README.md cmake docs include src examples
        tests abi debugger)
    file(COPY "${SOURCE_DIR}/${entry}" DESTINATION "${root}")
endforeach()

function(run what)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE output
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed:\n${output}")
    endif()
endfunction()

# The nested tree leaves this test out, or it would copy itself without end.
run(configure ${CMAKE_COMMAND} -S "${root}" -B "${build}" -G "${GENERATOR}"
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG} -DMINTOW_BUILD_TESTS=ON
    -DMINTOW_BUILD_EXAMPLES=OFF -DMINTOW_WARNINGS_AS_ERRORS=${WARNINGS_AS_ERRORS}
    -DMINTOW_NESTED_PACKAGE_TEST=ON)
run(build ${CMAKE_COMMAND} --build "${build}" --target Mintow)
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -L "^path$" -C ${CONFIG} --no-tests=error
    --output-on-failure
    WORKING_DIRECTORY "${build}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the package tests failed from \"${root}\"")
endif()
