# SPDX-License-Identifier: MIT
# Run by cpack after staging, before the packages are made (CPACK_PRE_BUILD_SCRIPTS): a Debian
# package carries its licence as usr/share/doc/<package>/copyright and a Debian changelog
# beside it. The install itself keeps the project's documents in share/doc/mintow alone.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
string(TIMESTAMP mintow_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
# The licence in Debian's machine-readable form: MIT is "Expat" there, and its text is indented
# with an empty line written as " .".
file(READ ${CPACK_MINTOW_LICENSE} mintow_license)
string(REGEX REPLACE "^MIT License\n\n(Copyright \\(c\\) )?[^\n]*\n\n" "" mintow_license
    "${mintow_license}")
string(STRIP "${mintow_license}" mintow_license)
string(REPLACE "\n\n" "\n.\n" mintow_license "${mintow_license}")
string(REPLACE "\n" "\n " mintow_license "${mintow_license}")
string(CONCAT mintow_copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Mintow\n\n"
    "Files: *\n"
    "Copyright: ${CPACK_MINTOW_COPYRIGHT}\n"
    "License: Expat\n"
    " ${mintow_license}\n")
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    set(docdir ${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${package})
    file(MAKE_DIRECTORY ${docdir})
    file(WRITE ${docdir}/copyright "${mintow_copyright}")
    file(WRITE ${docdir}/changelog.Debian
        "${package} (${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium\n\n"
        "  * Mintow ${CPACK_PACKAGE_VERSION}: the changes are in\n"
        "    ${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/mintow/CHANGELOG.md (package libmintow-dev).\n\n"
        " -- ${CPACK_PACKAGE_CONTACT}  ${mintow_date}\n")
    execute_process(COMMAND gzip -9nf ${docdir}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
endforeach()
