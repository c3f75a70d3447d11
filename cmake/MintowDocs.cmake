# SPDX-License-Identifier: MIT
# The API reference, target `docs`: HTML from the `///` comments of the public headers, written to
# <build>/api/html. Any warning fails the build: an undocumented public or protected member, a
# broken reference or a malformed command.
find_package(Doxygen REQUIRED)

set(DOXYGEN_PROJECT_NAME Mintow)
set(DOXYGEN_PROJECT_NUMBER ${PROJECT_VERSION})
set(DOXYGEN_PROJECT_BRIEF "${PROJECT_DESCRIPTION}")
set(DOXYGEN_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/api)
set(DOXYGEN_GENERATE_HTML YES)
set(DOXYGEN_GENERATE_LATEX NO)
set(DOXYGEN_QUIET YES)
set(DOXYGEN_WARN_IF_UNDOCUMENTED YES)
set(DOXYGEN_WARN_IF_DOC_ERROR YES)
set(DOXYGEN_WARN_NO_PARAMDOC NO)
set(DOXYGEN_WARN_AS_ERROR FAIL_ON_WARNINGS)
# The contract is the public and protected interface; private members and src/ stay out.
set(DOXYGEN_EXTRACT_ALL NO)
set(DOXYGEN_EXTRACT_PRIVATE NO)
set(DOXYGEN_EXTRACT_LOCAL_CLASSES NO)
set(DOXYGEN_HIDE_UNDOC_RELATIONS YES)
# The whole comment of a member on its entry, first sentence included.
set(DOXYGEN_JAVADOC_AUTOBRIEF YES)
set(DOXYGEN_REPEAT_BRIEF YES)
set(DOXYGEN_ALWAYS_DETAILED_SEC YES)
set(DOXYGEN_INLINE_INHERITED_MEMB YES)
set(DOXYGEN_SORT_MEMBER_DOCS NO)
set(DOXYGEN_FULL_PATH_NAMES YES)
set(DOXYGEN_STRIP_FROM_PATH ${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include)
set(DOXYGEN_STRIP_FROM_INC_PATH ${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include)
# The export macro expands to a visibility attribute, which is no part of the documented interface.
set(DOXYGEN_ENABLE_PREPROCESSING YES)
set(DOXYGEN_MACRO_EXPANSION YES)
set(DOXYGEN_EXPAND_ONLY_PREDEF YES)
set(DOXYGEN_PREDEFINED "MINTOW_EXPORT=")
set(DOXYGEN_SEARCHINCLUDES YES)
set(DOXYGEN_INCLUDE_PATH ${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include)

# Every public header, including the generated Version.h; Export.h holds only the export macros.
file(GLOB mintow_public_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/Mintow/*.h)
doxygen_add_docs(docs ${mintow_public_headers} ${PROJECT_BINARY_DIR}/include/Mintow/Version.h
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "API reference in ${PROJECT_BINARY_DIR}/api/html")
