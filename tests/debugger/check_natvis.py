# SPDX-License-Identifier: MIT
"""Checks Mintow.natvis without Visual Studio: it is well-formed XML in the natvis namespace, every
type it matches is a class of the public headers (nested classes inside their outer class's
header), and every field its expressions name is a data member declared in those headers.

    check_natvis.py <Mintow.natvis> <include/Mintow directory>
"""

import glob
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

NAMESPACE = "{http://schemas.microsoft.com/vstudio/debugger/natvis/2010}"
# Words of the expressions that are not fields: types, casts and format specifiers.
NOT_FIELDS = {"unsigned", "char", "x"}


def main():
    natvis, include = sys.argv[1:3]
    headers = {}
    for path in glob.glob(os.path.join(include, "*.h")):
        with open(path) as file:
            headers[os.path.basename(path)] = file.read()
    text = "\n".join(headers.values())
    members = set(re.findall(r"^\s+[\w:<>*& ]+?[\s*&](\w+);", text, re.M))
    failures = []
    try:
        root = ElementTree.parse(natvis).getroot()
    except ElementTree.ParseError as error:
        print("%s is not well-formed XML: %s" % (natvis, error))
        return 1
    if root.tag != NAMESPACE + "AutoVisualizer":
        failures.append("the root is %s, not AutoVisualizer in the natvis namespace" % root.tag)
    types = root.findall(NAMESPACE + "Type")
    if not types:
        failures.append("no Type element")
    for element in types:
        name = element.get("Name")
        # CTypedList<*>::Iterator<*> names class Iterator inside class CTypedList's header.
        classes = [re.sub(r"<.*", "", part) for part in re.split(r"::(?![^<]*>)", name)]
        outer = [body for body in headers.values()
                 if re.search(r"^class (MINTOW_EXPORT )?%s\b[^;{]*\{" % classes[0], body, re.M)]
        if not outer:
            failures.append("%s: no class %s in the headers" % (name, classes[0]))
            continue
        for nested in classes[1:]:
            if not re.search(r"^\s+class %s\b" % nested, outer[0], re.M):
                failures.append("%s: no class %s inside %s" % (name, nested, classes[0]))
        for node in element.iter():
            expressions = [node.text or ""] + [node.get("Condition") or ""]
            if node.tag == NAMESPACE + "DisplayString":
                expressions = re.findall(r"\{([^{}]*)\}", node.text or "") + expressions[1:]
            for expression in expressions:
                for word in re.findall(r"(?<![$\w])[A-Za-z_]\w*", expression):
                    if word not in members and word not in NOT_FIELDS:
                        failures.append("%s: %r names no data member of the headers"
                                        % (name, word))
    if failures:
        print("\n".join(failures))
        return 1
    print("%s: %d views, each of a class and fields of the headers" % (natvis, len(types)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
