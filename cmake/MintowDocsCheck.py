# SPDX-License-Identifier: MIT
"""Run after Doxygen: python3 MintowDocsCheck.py <output directory>, which holds html/ and xml/.

Reads what Doxygen wrote into xml/. Fails when the main page or the page of a container has
lost its overview (the detailed description, which the layout puts above the member tables),
its example (a code fragment within it) or the prose around the example, which no Doxygen
warning reports. Before that, it titles each unnamed enumeration of one enumerator by that
enumerator, as the named constant it is (GROWTH_SLACK), where Doxygen writes "anonymous enum":
the XML names the enumeration's anchor, its base and its enumerator, and the page's two texts
that say "anonymous enum" there are replaced as they stand; a page that does not hold them fails
the check, rather than staying as Doxygen left it.
"""

import sys
import xml.etree.ElementTree as ET
from pathlib import Path

# Each page checked: the XML compound it is made from, its HTML file, the name in a failure.
PAGES = (
    ("indexpage", "index.html", "main page"),
    ("classCBaseArray", "classCBaseArray.html", "CBaseArray"),
    ("classCBaseList", "classCBaseList.html", "CBaseList"),
    ("classCListItem", "classCListItem.html", "CListItem"),
    ("classCTypedArray", "classCTypedArray.html", "CTypedArray"),
    ("classCTypedList", "classCTypedList.html", "CTypedList"),
)
# An overview shorter than this, without its examples, has lost its prose.
LEAST_PROSE = 200


def compound(xml, refid):
    """The compounddef of xml/<refid>.xml, or None where Doxygen wrote no such file."""
    path = xml / f"{refid}.xml"
    return ET.parse(path).getroot().find("compounddef") if path.is_file() else None


def text_without_code(element):
    """The element's text with every code fragment left out, its white space collapsed."""
    parts = []

    def walk(e):
        if e.tag == "programlisting":
            return
        parts.append(e.text or "")
        for child in e:
            walk(child)
            parts.append(child.tail or "")
    walk(element)
    return " ".join("".join(parts).split())


def title_enumerations(xml, html):
    """Titles every unnamed enumeration of one enumerator on its class's page; returns the
    failures."""
    failures = []
    for path in sorted(xml.glob("class*.xml")):
        definition = ET.parse(path).getroot().find("compounddef")
        enumerations = [m for m in definition.iter("memberdef") if m.get("kind") == "enum" and
                        m.findtext("name").startswith("@") and len(m.findall("enumvalue")) == 1]
        page_path = html / f"{definition.get('id')}.html"
        if not enumerations:
            continue
        if not page_path.is_file():
            failures.append(f"{page_path.name} was not written")
            continue
        page = before = page_path.read_text(encoding="utf-8")
        for member in enumerations:
            values = member.findall("enumvalue")
            name = values[0].findtext("name")
            value = (values[0].findtext("initializer") or "").strip()
            base = (member.findtext("type") or "").strip()
            base = f" : {base}" if base else ""
            enumerator = " ".join(t for t in (name, value) if t)
            anchor = member.get("id").rsplit("_1", 1)[1]
            link = f'<a href="#{anchor}">&#9670;&nbsp;</a></span>'
            replacements = ((f"{link}anonymous enum</h2>", f"{link}{name}</h2>"),
                            (f'<td class="memname">anonymous enum{base}</td>',
                             f'<td class="memname">enum{base} {{ {enumerator} }}</td>'))
            for doxygen, titled in replacements:
                if doxygen in page:
                    page = page.replace(doxygen, titled, 1)
                elif titled not in page:
                    failures.append(f"{page_path.name}: the enumeration of {name} is not where "
                                    f"the XML puts it (no {doxygen!r})")
        if page != before:
            page_path.write_text(page, encoding="utf-8")
    return failures


def check_pages(xml, html):
    """The failures of the main page and the containers' pages."""
    failures = []
    for refid, file, name in PAGES:
        definition = compound(xml, refid)
        if definition is None or not (html / file).is_file():
            failures.append(f"{name}: {file} was not written")
            continue
        overview = definition.find("detaileddescription")
        if overview is None or not list(overview):
            failures.append(f"{name}: no overview at the top of {file}")
            continue
        if overview.find(".//programlisting") is None:
            failures.append(f"{name}: no example in the overview of {file}")
        length = len(text_without_code(overview))
        if length < LEAST_PROSE:
            failures.append(f"{name}: the overview of {file} is {length} characters long")
    return failures


def main():
    out = Path(sys.argv[1])
    failures = title_enumerations(out / "xml", out / "html") + check_pages(out / "xml",
                                                                         out / "html")
    if failures:
        sys.exit("The API reference is incomplete:\n" + "\n".join(f"  {f}" for f in failures))


if __name__ == "__main__":
    main()
