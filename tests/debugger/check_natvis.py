# SPDX-License-Identifier: MIT
"""Checks Mintow.natvis without Visual Studio: it is well-formed XML in the natvis namespace, every
type name it matches (a view's name and its alternative ones) is a class of the public headers,
inside the classes and namespaces the name gives, and every field its expressions name is a data
member declared in those headers (or a variable of the view's own).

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


def defines_class(body, name):
    """Whether body defines class name (a forward declaration does not count); macros such as
    the export one may stand before the name."""
    return re.search(r"^\s*class (\w+ )*%s\b[^;{]*\{" % name, body, re.M) is not None


def class_problem(headers, name):
    """What is wrong with a view's type name, or None when the headers define it.

    Mintow::detail::ListIterator<*,*> names class ListIterator in namespace detail in namespace
    Mintow; A<*>::B<*> names class B inside class A: all in the one header that defines the last
    class."""
    parts = [re.sub(r"<.*", "", part) for part in re.split(r"::(?![^<]*>)", name)]
    defining = [body for body in headers.values() if defines_class(body, parts[-1])]
    if not defining:
        return "%s: no class %s in the headers" % (name, parts[-1])
    for scope in parts[:-1]:
        if not (defines_class(defining[0], scope) or
                re.search(r"^\s*namespace %s\b" % scope, defining[0], re.M)):
            return "%s: no class or namespace %s around %s" % (name, scope, parts[-1])
    return None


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
        names = [name] + [alternative.get("Name")
                          for alternative in element.findall(NAMESPACE + "AlternativeType")]
        problems = [problem for problem in (class_problem(headers, n) for n in names) if problem]
        if problems:
            failures.extend(problems)
            continue
        # The variables of a CustomListItems are names of the view's own.
        own = {variable.get("Name") for variable in element.iter(NAMESPACE + "Variable")}
        for node in element.iter():
            expressions = [node.text or "", node.get("Condition") or "",
                           node.get("InitialValue") or ""]
            if node.tag == NAMESPACE + "DisplayString":
                expressions = re.findall(r"\{([^{}]*)\}", node.text or "") + expressions[1:]
            for expression in expressions:
                for word in re.findall(r"(?<![$\w])[A-Za-z_]\w*", expression):
                    if word not in members and word not in NOT_FIELDS and word not in own:
                        failures.append("%s: %r names no data member of the headers"
                                        % (name, word))
    if failures:
        print("\n".join(failures))
        return 1
    print("%s: %d views, each of a class and fields of the headers" % (natvis, len(types)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
