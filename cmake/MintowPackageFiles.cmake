# SPDX-License-Identifier: MIT
# Run by cpack after staging, before the packages are made (CPACK_PRE_BUILD_SCRIPTS), on each
# component's staged tree. The install keeps the project's documents in share/doc/mintow; a
# package keeps its own in share/doc/<package>, and the library loses the compiler's .comment
# and .note sections, as a distribution's build strips them.
#
# DEB: each package's doc directory holds copyright (the licence in Debian's machine-readable
# form), changelog.gz (the upstream changelog) and changelog.Debian.gz, its README compressed as
# dh_compress would; debian/'s lintian overrides and doc-base file go with it. The runtime package gets its control files here: the ldconfig trigger, a
# shlibs file and a symbols file that ask a client for the upstream version alone, and its
# dependencies as dpkg-shlibdeps reads them. CPack's own shlibs and dependency options stay off,
# since either of them has CPack write postinst and postrm scripts that call ldconfig.
# RPM: the licence goes to share/licenses/<package> (marked %license in MintowPackaging.cmake).
string(TOUPPER "${CPACK_GENERATOR}" mintow_generator)
if(mintow_generator STREQUAL "DEB")
    set(mintow_gen DEBIAN)
elseif(mintow_generator STREQUAL "RPM")
    set(mintow_gen RPM)
else()
    return()
endif()

function(mintow_run)
    execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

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
    "Upstream-Name: Mintow\n"
    "Source: ${CPACK_PACKAGE_HOMEPAGE_URL}\n\n"
    "Files: *\n"
    "Copyright: ${CPACK_MINTOW_COPYRIGHT}\n"
    "License: Expat\n"
    " ${mintow_license}\n")

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} upper)
    set(package ${CPACK_${mintow_gen}_${upper}_PACKAGE_NAME})
    set(stage ${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})
    set(docdir ${stage}/share/doc/${package})
    if(EXISTS ${stage}/share/doc/mintow)
        file(RENAME ${stage}/share/doc/mintow ${docdir})
    endif()
    file(GLOB_RECURSE libraries LIST_DIRECTORIES false ${stage}/lib*/libMintow.so.*)
    foreach(library IN LISTS libraries)
        if(NOT IS_SYMLINK ${library})
            mintow_run(${CPACK_MINTOW_STRIP} --remove-section=.comment --remove-section=.note
                --strip-unneeded ${library})
            set(runtime_library ${library})
        endif()
    endforeach()

    if(mintow_gen STREQUAL "RPM")
        if(EXISTS ${docdir}/LICENSE)
            file(MAKE_DIRECTORY ${stage}/share/licenses/${package})
            file(RENAME ${docdir}/LICENSE ${stage}/share/licenses/${package}/LICENSE)
        endif()
        continue()
    endif()

    file(MAKE_DIRECTORY ${docdir})
    file(REMOVE ${docdir}/LICENSE ${docdir}/CHANGELOG.md)
    file(WRITE ${docdir}/copyright "${mintow_copyright}")
    file(COPY_FILE ${CPACK_MINTOW_CHANGELOG} ${docdir}/changelog)
    file(WRITE ${docdir}/changelog.Debian
        "${package} (${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium\n\n"
        "  * Mintow ${CPACK_PACKAGE_VERSION}: the changes are in changelog.gz.\n\n"
        " -- ${CPACK_PACKAGE_CONTACT}  ${mintow_date}\n")
    file(GLOB documents ${docdir}/changelog ${docdir}/changelog.Debian ${docdir}/*.md)
    mintow_run(gzip -9nf ${documents})
    # debian/'s lintian overrides and doc-base registration, as dh installs them.
    set(debian ${CPACK_MINTOW_DEBIAN_DIR}/${package})
    if(EXISTS ${debian}.lintian-overrides)
        file(MAKE_DIRECTORY ${stage}/share/lintian/overrides)
        file(COPY_FILE ${debian}.lintian-overrides ${stage}/share/lintian/overrides/${package})
    endif()
    if(EXISTS ${debian}.doc-base)
        file(MAKE_DIRECTORY ${stage}/share/doc-base)
        file(COPY_FILE ${debian}.doc-base ${stage}/share/doc-base/${package})
    endif()

    if(component STREQUAL "Runtime")
        set(control ${CPACK_TEMPORARY_DIRECTORY}/mintow-control)
        file(REMOVE_RECURSE ${control})
        file(MAKE_DIRECTORY ${control}/debian)
        file(WRITE ${control}/debian/control
            "Source: ${CPACK_DEBIAN_PACKAGE_SOURCE}\n\nPackage: ${package}\nArchitecture: any\n")
        string(REGEX MATCH "[0-9]+$" soversion "${CPACK_MINTOW_SONAME}")
        file(WRITE ${control}/shlibs
            "libMintow ${soversion} ${package} (>= ${CPACK_PACKAGE_VERSION})\n")
        # The source tarball has no debian/: the symbols file is then read from the library alone.
        set(recorded "")
        if(EXISTS ${CPACK_MINTOW_SYMBOLS})
            set(recorded -c4 -I${CPACK_MINTOW_SYMBOLS})
        endif()
        mintow_run(dpkg-gensymbols -p${package} -v${CPACK_PACKAGE_VERSION} ${recorded}
            -e${runtime_library} -O${control}/symbols WORKING_DIRECTORY ${control})
        execute_process(COMMAND dpkg-shlibdeps -O -e${runtime_library}
            WORKING_DIRECTORY ${control} OUTPUT_VARIABLE depends ERROR_QUIET
            COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX REPLACE "^shlibs:Depends=([^\n]*)\n?$" "\\1" depends "${depends}")
        set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${depends}")
        set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
            ${CPACK_MINTOW_TRIGGERS} ${control}/shlibs ${control}/symbols)
    endif()
endforeach()
