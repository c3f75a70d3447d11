# SPDX-License-Identifier: MIT
# The API reference, target `docs`: HTML from the `///` comments of the public headers and the
# main page docs/mainpage.md, with examples taken from examples/, written to <build>/api/html and
# installed under the documentation directory as the Documentation component. Any warning fails the build: an undocumented public
# or protected member, a broken reference or a malformed command. A check afterwards fails it too
# when the main page or a container's page has lost its overview or its example.
find_package(Doxygen REQUIRED)
# The check after the build reads Doxygen's XML with the standard library's parser.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(DOXYGEN_PROJECT_NAME Mintow)
set(DOXYGEN_PROJECT_NUMBER ${PROJECT_VERSION})
set(DOXYGEN_PROJECT_BRIEF "${PROJECT_DESCRIPTION}")
set(DOXYGEN_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/api)
set(DOXYGEN_GENERATE_HTML YES)
set(DOXYGEN_GENERATE_LATEX NO)
# XML beside the HTML, for the check that follows the build (MintowDocsCheck.py); not installed.
set(DOXYGEN_GENERATE_XML YES)
set(DOXYGEN_XML_PROGRAMLISTING NO)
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
# Inherited members are listed once, on the base's page; a derived page links there.
set(DOXYGEN_INLINE_INHERITED_MEMB NO)
# A class page opens with its overview; members stand in their named groups (\name).
set(DOXYGEN_LAYOUT_FILE ${PROJECT_SOURCE_DIR}/docs/DoxygenLayout.xml)
# Internal names stay out of the client pages: the detail namespace of the typed headers, their
# MINTOW_DETAIL_ macros, the include guards (within each header's language-mode test, where
# Doxygen does not see them as guards) and the classes' layout fields (\cond MINTOW_LAYOUT).
set(DOXYGEN_EXCLUDE_SYMBOLS Mintow::detail Mintow::detail::* detail MINTOW_DETAIL_* MINTOW_*_H)
# A class's internal base is dropped from its base list, which the diagrams draw.
find_program(MINTOW_PERL perl REQUIRED)
mark_as_advanced(MINTOW_PERL)
# Doxygen runs in the source tree (WORKING_DIRECTORY below), so the script's path is relative.
set(DOXYGEN_INPUT_FILTER "${MINTOW_PERL} cmake/MintowDoxygenFilter.pl")
set(DOXYGEN_HIDE_FRIEND_COMPOUNDS YES)
set(DOXYGEN_USE_MDFILE_AS_MAINPAGE ${PROJECT_SOURCE_DIR}/docs/mainpage.md)
set(DOXYGEN_EXAMPLE_PATH ${PROJECT_SOURCE_DIR}/examples)
set(DOXYGEN_EXAMPLE_PATTERNS *.cpp)
set(DOXYGEN_HTML_TIMESTAMP NO)
set(DOXYGEN_SORT_MEMBER_DOCS NO)
set(DOXYGEN_FULL_PATH_NAMES YES)
set(DOXYGEN_STRIP_FROM_PATH ${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include)
set(DOXYGEN_STRIP_FROM_INC_PATH ${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include)
# The export macro and the checked mode's tag expand to attributes, which are no part of the
# documented interface. Each header's language-mode test reads __cplusplus, which Doxygen leaves
# undefined: without it the headers would hold their refusal alone.
set(DOXYGEN_ENABLE_PREPROCESSING YES)
set(DOXYGEN_MACRO_EXPANSION YES)
set(DOXYGEN_EXPAND_ONLY_PREDEF YES)
set(DOXYGEN_PREDEFINED "__cplusplus=201703L" "MINTOW_EXPORT=" "MINTOW_DETAIL_MODE_TAG=")
set(DOXYGEN_SEARCHINCLUDES YES)
set(DOXYGEN_INCLUDE_PATH ${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include)

# Every public header, including the generated Version.h; Export.h holds only the export macros.
file(GLOB mintow_public_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/Mintow/*.h)
doxygen_add_docs(docs ${PROJECT_SOURCE_DIR}/docs/mainpage.md ${PROJECT_SOURCE_DIR}/docs/examples.dox
    ${mintow_public_headers} ${PROJECT_BINARY_DIR}/include/Mintow/Version.h
    ALL
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "API reference in ${PROJECT_BINARY_DIR}/api/html")
add_custom_command(TARGET docs POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/MintowDocsCheck.py
        ${PROJECT_BINARY_DIR}/api
    COMMENT "Checking the API reference's pages")
if(MINTOW_INSTALL)
    install(DIRECTORY ${PROJECT_BINARY_DIR}/api/html/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/html
        COMPONENT Documentation)
endif()
