# SPDX-License-Identifier: MIT
# Fails unless README (-DREADME=...) holds, as a ```cpp block, exactly the lines of EXAMPLE
# (-DEXAMPLE=...) between its two "// [quickstart]" marker lines.
file(READ "${EXAMPLE}" example)
string(REGEX MATCH "// \\[quickstart\\]\n(.*)// \\[quickstart\\]\n" found "${example}")
if(NOT found)
    message(FATAL_ERROR "${EXAMPLE}: no lines between two \"// [quickstart]\" markers")
endif()
set(lines "${CMAKE_MATCH_1}")
file(READ "${README}" readme)
string(FIND "${readme}" "```cpp\n${lines}```\n" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${README} does not show ${EXAMPLE} as it is: copy the lines between "
        "its \"// [quickstart]\" markers into the README's ```cpp block")
endif()
