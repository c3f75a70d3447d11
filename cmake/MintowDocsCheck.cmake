# SPDX-License-Identifier: MIT
# Run after Doxygen (-DHTML=<html directory>). It titles each unnamed enumeration of one
# enumerator by that enumerator, as the named constant it is (GROWTH_SLACK), where Doxygen writes
# "anonymous enum"; then it fails when the main page or the page of a container has lost its
# overview or its example, which no Doxygen warning reports.
file(GLOB class_pages "${HTML}/class*.html")
foreach(file IN LISTS class_pages)
    file(READ "${file}" page)
    # Semicolons (of entities such as &#160;) would split the matches into list elements.
    string(REPLACE ";" "@semicolon@" page "${page}")
    # The summary row of an unnamed enumeration with one enumerator: its anchor, its base and
    # the enumerator's name and initialiser.
    string(REGEX MATCHALL "<tr class=\"memitem:[0-9a-f]+\"><td class=\"memItemLeft\" align=\"right\" valign=\"top\">enum &#160@semicolon@</td><td class=\"memItemRight\" valign=\"bottom\">[^{<]*{ (<a [^>]*>|<b>)[A-Za-z_0-9]+(</a>|</b>)[^<}]*}"
        rows "${page}")
    foreach(row IN LISTS rows)
        string(REGEX MATCH "memitem:([0-9a-f]+)\".*valign=\"bottom\">([^{<]*){ (<a [^>]*>|<b>)([A-Za-z_0-9]+)(</a>|</b>)([^<}]*)}"
            row "${row}")
        set(id "${CMAKE_MATCH_1}")
        string(STRIP "${CMAKE_MATCH_2}" base)
        set(name "${CMAKE_MATCH_4}")
        string(STRIP "${CMAKE_MATCH_6}" value)
        set(title "<a href=\"#${id}\">&#9670@semicolon@&nbsp@semicolon@</a></span>anonymous enum</h2>")
        string(FIND "${page}" "${title}" at)
        if(at EQUAL -1)
            continue()
        endif()
        string(SUBSTRING "${page}" 0 ${at} before)
        string(LENGTH "${title}" length)
        math(EXPR at "${at} + ${length}")
        string(SUBSTRING "${page}" ${at} -1 after)
        string(REPLACE "anonymous enum</h2>" "${name}</h2>" title "${title}")
        string(PREPEND after "${title}")
        set(proto "<td class=\"memname\">anonymous enum ${base}</td>")
        string(FIND "${after}" "${proto}" at)
        if(NOT at EQUAL -1)
            string(SUBSTRING "${after}" 0 ${at} head)
            string(LENGTH "${proto}" length)
            math(EXPR at "${at} + ${length}")
            string(SUBSTRING "${after}" ${at} -1 tail)
            set(after "${head}<td class=\"memname\">enum ${base} { ${name} ${value} }</td>${tail}")
        endif()
        set(page "${before}${after}")
    endforeach()
    string(REPLACE "@semicolon@" ";" page "${page}")
    file(WRITE "${file}" "${page}")
endforeach()

set(pages
    "index.html|main page"
    "classCBaseArray.html|CBaseArray"
    "classCBaseList.html|CBaseList"
    "classCListItem.html|CListItem"
    "classCTypedArray.html|CTypedArray"
    "classCTypedList.html|CTypedList")
set(failures "")
foreach(entry IN LISTS pages)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 file)
    list(GET entry 1 name)
    if(NOT EXISTS "${HTML}/${file}")
        string(APPEND failures "\n  ${name}: ${file} was not written")
        continue()
    endif()
    file(READ "${HTML}/${file}" page)
    # The overview is the main page's text, or a class's detailed description, which the layout
    # puts above the member tables under the heading "Overview"; an example is a code fragment
    # within it.
    if(file STREQUAL "index.html")
        set(heading "<div class=\"contents\">")
    else()
        set(heading "<h2 class=\"groupheader\">Overview</h2>")
    endif()
    string(FIND "${page}" "${heading}" at)
    if(at EQUAL -1)
        string(APPEND failures "\n  ${name}: no overview at the top of ${file}")
        continue()
    endif()
    string(SUBSTRING "${page}" ${at} -1 overview)
    string(FIND "${overview}" "<table class=\"memberdecls\">" members)
    string(SUBSTRING "${overview}" 0 ${members} overview)
    if(NOT overview MATCHES "<div class=\"fragment\">")
        string(APPEND failures "\n  ${name}: no example in the overview of ${file}")
    endif()
    string(REGEX REPLACE "<div class=\"fragment\">.*" "" prose "${overview}")
    string(REGEX REPLACE "<[^>]*>" "" prose "${prose}")
    string(REGEX REPLACE "[ \t\r\n]+" " " prose "${prose}")
    string(LENGTH "${prose}" length)
    if(length LESS 200)
        string(APPEND failures "\n  ${name}: the overview of ${file} is ${length} characters long")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "The API reference is incomplete:${failures}")
endif()
