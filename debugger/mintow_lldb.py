# SPDX-License-Identifier: MIT
"""LLDB data formatters for Mintow's containers.

    (lldb) command script import "<dir>/mintow_lldb.py"

Views, in the category "mintow": CBaseArray and CBaseList (counts, item size, each item's bytes
in hex), CTypedArray<T> and CTypedList<T> (the items as T, as [i] children), and the typed list's
iterators (the item they stand at, or end()). LLDB matches formatters by type name only: a
client's class derived from a container takes its base's view once named with the command this
module adds, `mintow-view <class>...`. The fields are read by the published layout where a
client's debug information holds no members for the two base classes (always so with LLDB 14,
which does not complete them from the library's own debug information).

`script mintow_lldb.call_item_size = False` stops the CBaseArray view from calling GetItemSize in
the process (only done for a class derived from CBaseArray directly, whose item size no type
tells).
"""

import glob
import os
import sys


def _repair_lldb_module():
    """Makes LLDB's own Python module importable where the distribution's install hides it.

    Debian 12's LLDB 14 puts no real lldb package on its Python's path: an empty directory of
    that name in the system's dist-packages stands in for it, so LLDB's start-up fails ("No
    module named 'lldb.embedded_interpreter'", then "name 'run_one_line' is not defined") and
    every script command after it. The package itself is installed beside the lldb program, in
    <llvm>/lib/python3.X/*-packages: put there on the path, imported, and the names LLDB's
    start-up failed to define given to its __main__, LLDB's scripting works from here on, as
    with PYTHONPATH set. Raises ImportError, which LLDB reports, when no such package is found."""
    found = sys.modules.get("lldb")
    if found is not None and hasattr(found, "SBDebugger"):
        return
    version = "python%d.%d" % sys.version_info[:2]
    roots = []
    for program in ("/proc/self/exe", sys.executable or ""):
        root = os.path.join(os.path.dirname(os.path.realpath(program)), "..", "lib")
        if os.path.isdir(root) and root not in roots:
            roots.append(root)
    for root in roots:
        for directory in (version, "python3"):
            inits = sorted(glob.glob(os.path.join(root, directory, "*-packages", "lldb",
                                                  "__init__.py")))
            if inits:
                break
        if inits:
            break
    else:
        raise ImportError("Mintow's LLDB views: LLDB's Python module is not importable (%s) "
                          "and no lldb package was found beside the lldb program; run LLDB "
                          "with PYTHONPATH naming the directory that holds lldb/__init__.py"
                          % (found or "not found"))
    for name in [name for name in sys.modules if name == "lldb" or name.startswith("lldb.")]:
        del sys.modules[name]
    sys.path.insert(0, os.path.normpath(os.path.dirname(os.path.dirname(inits[0]))))
    # LLDB's start-up runs its lines in the interpreter's main module, always loaded.
    main = sys.modules["__main__"]
    try:
        exec("import lldb.embedded_interpreter\n"
             "from lldb.embedded_interpreter import run_python_interpreter, run_one_line\n",
             main.__dict__)
    except ImportError as error:
        # Typically a Python of another installation (a version manager's python3 first on
        # PATH, from which LLDB's embedded Python takes its home) without the system's packages.
        raise ImportError("Mintow's LLDB views: LLDB's Python module from %s does not import "
                          "into the Python at %s (%s); run LLDB with the system's python3 first "
                          "on PATH" % (inits[0], sys.prefix, error))


_repair_lldb_module()
import lldb  # noqa: E402

# command script import puts this file's directory on the module path; an import from Python
# may not have.
_here = os.path.dirname(os.path.abspath(__file__))
if _here not in sys.path:
    sys.path.insert(0, _here)

import mintow_layout as views  # noqa: E402

call_item_size = True


def _limit(valobj):
    debugger = valobj.GetTarget().GetDebugger()
    setting = lldb.SBDebugger.GetInternalVariableValue("target.max-children-count",
                                                       debugger.GetInstanceName())
    try:
        return views.limit(int(setting.GetStringAtIndex(0)))
    except (TypeError, ValueError):
        return views.limit(None)


class _Reader:
    """Reads the process's memory, by the published layout."""

    def __init__(self, valobj):
        self.value = valobj.GetNonSyntheticValue()
        self.target = valobj.GetTarget()
        self.process = valobj.GetProcess()
        self.layout = views.Layout(self.target.GetAddressByteSize())

    def ptr(self, address):
        error = lldb.SBError()
        result = self.process.ReadPointerFromMemory(address, error)
        if not error.Success():
            raise views.Unreadable(address)
        return result

    def i32(self, address):
        error = lldb.SBError()
        result = self.process.ReadUnsignedFromMemory(address, 4, error)
        if not error.Success():
            raise views.Unreadable(address)
        return result - (1 << 32) if result >= 1 << 31 else result

    def hex(self, address, size):
        error = lldb.SBError()
        data = self.process.ReadMemory(address, size, error)
        if not error.Success():
            raise views.Unreadable(address)
        return views.hex_bytes(data)

    def field(self, name, read, offset):
        """A field by name where the debug information has it, by its offset otherwise."""
        child = self.value.GetChildMemberWithName(name)
        if child.IsValid() and child.GetError().Success():
            return child.GetValueAsSigned() if read == self.i32 else child.GetValueAsUnsigned()
        return read(self.value.GetLoadAddress() + offset)

    def item(self, name, address, type_):
        return self.value.CreateValueFromAddress(name, address, type_)


def _canonical(valobj):
    return valobj.GetNonSyntheticValue().GetType().GetCanonicalType().GetUnqualifiedType()


def _typed_item(type_, prefix):
    """T of the first type among type_ and its bases named prefix<T>, or None."""
    if type_.GetName().startswith(prefix + "<"):
        item = type_.GetTemplateArgumentType(0)
        return item if item.IsValid() else None
    for index in range(type_.GetNumberOfDirectBaseClasses()):
        found = _typed_item(type_.GetDirectBaseClassAtIndex(index).GetType().GetCanonicalType(),
                            prefix)
        if found is not None:
            return found
    return None


class _ArrayView:
    def __init__(self, valobj):
        reader = _Reader(valobj)
        layout = reader.layout
        self.item_type = _typed_item(_canonical(valobj), "CTypedArray")
        self.count = reader.field("count", reader.i32, layout.array_count)
        self.capacity = reader.field("capacity", reader.i32, layout.array_capacity)
        data = reader.field("data", reader.ptr, layout.array_data)
        self.children = []
        if self.item_type is not None:
            self.item_size = self.item_type.GetByteSize()
        else:
            self.item_size = _raw_item_size(reader)
        shown, self.problem = views.array_extent(self.count, self.capacity, data)
        if not self.item_size:
            return
        shown = min(shown, _limit(valobj))
        try:
            for i in range(shown):
                address = data + i * self.item_size
                if self.item_type is not None:
                    self.children.append(reader.item("[%d]" % i, address, self.item_type))
                else:
                    self.children.append(("[%d]" % i, reader.hex(address, self.item_size)))
        except views.Unreadable:
            self.problem = "corrupt: the block at 0x%x cannot be read" % data
            self.children = []

    def summary(self):
        text = "%s, capacity %d, %s" % (views.plural(self.count), self.capacity,
                                        views.item_size_text(self.item_size))
        return views.summary(text, self.count, self.problem)


def _raw_item_size(reader):
    target = reader.target

    def vtable_class(vtable):
        symbol = target.ResolveLoadAddress(vtable).GetSymbol()
        name = symbol.GetName() if symbol.IsValid() else None
        prefix = "vtable for "
        return name[len(prefix):] if name and name.startswith(prefix) else None

    def typed_item_size(name):
        type_ = target.FindFirstType(name)
        item = _typed_item(type_.GetCanonicalType(), "CTypedArray") if type_.IsValid() else None
        return item.GetByteSize() if item is not None else None

    def call(function, address):
        if not call_item_size:
            return None
        result = target.EvaluateExpression(views.call_expression(function, address))
        if not result.IsValid() or not result.GetError().Success():
            return None
        return result.GetValueAsSigned()

    return views.raw_item_size(reader.layout, reader.ptr, reader.value.GetLoadAddress(),
                               vtable_class, typed_item_size, call)


class _ListView:
    """The nodes followed from the header, at most count of them, and what is wrong with the
    links, if anything."""

    def __init__(self, valobj):
        reader = _Reader(valobj)
        layout = reader.layout
        self.item_type = _typed_item(_canonical(valobj), "CTypedList")
        self.count = reader.field("count", reader.i32, layout.list_count)
        self.item_size = reader.field("itemSize", reader.i32, layout.list_item_size)
        header = reader.field("header", reader.ptr, layout.list_header)
        tail = reader.field("tail", reader.ptr, layout.list_tail)
        payloads, self.problem = views.walk_list(layout, reader.ptr, header, tail, self.count,
                                                 _limit(valobj))
        self.children = []
        try:
            for index, payload in enumerate(payloads):
                name = "[%d]" % index
                if self.item_type is not None:
                    self.children.append(reader.item(name, payload, self.item_type))
                elif self.item_size > 0:
                    self.children.append((name, reader.hex(payload, self.item_size)))
        except views.Unreadable as error:
            self.problem = "corrupt: a payload at 0x%x cannot be read" % error.args[0]

    def summary(self):
        text = "%s, item size %d" % (views.plural(self.count), self.item_size)
        return views.summary(text, self.count, self.problem)


class _Children:
    """Synthetic [i] children from a view; raw items are shown as their bytes in hex."""

    view = None

    def __init__(self, valobj, internal_dict):
        self.valobj = valobj
        self.children = []

    def update(self):
        self.children = []
        try:
            view = self.view(self.valobj)
        except views.Unreadable:
            # The summary says so.
            return False
        for child in view.children:
            if isinstance(child, tuple):
                name, text = child
                child = _BytesValue(name, text)
            self.children.append(child)
        return False

    def num_children(self):
        return len(self.children)

    def get_child_index(self, name):
        try:
            return int(name.lstrip("[").rstrip("]"))
        except ValueError:
            return -1

    def get_child_at_index(self, index):
        if 0 <= index < len(self.children):
            child = self.children[index]
            if isinstance(child, _BytesValue):
                return child.make(self.valobj)
            return child
        return None

    def has_children(self):
        return True


class _BytesValue:
    """An item of a raw container, made into a child whose value is its bytes in hex."""

    def __init__(self, name, text):
        self.name = name
        self.text = text

    def make(self, valobj):
        data = lldb.SBData.CreateDataFromCString(lldb.eByteOrderLittle,
                                                 valobj.GetTarget().GetAddressByteSize(),
                                                 self.text)
        char = valobj.GetTarget().GetBasicType(lldb.eBasicTypeChar)
        return valobj.CreateValueFromData(self.name, data,
                                          char.GetArrayType(len(self.text) + 1))


class ArrayChildren(_Children):
    view = _ArrayView


class ListChildren(_Children):
    view = _ListView

    def __new__(cls, valobj, internal_dict):
        # The pattern of CTypedList<T> also matches its iterator typedefs.
        if _is_iterator(valobj):
            return IteratorChildren(valobj, internal_dict)
        return super().__new__(cls)


def _unreadable(error):
    return "cannot be read at 0x%x" % error.args[0]


def array_summary(valobj, internal_dict):
    try:
        return _ArrayView(valobj).summary()
    except views.Unreadable as error:
        return _unreadable(error)


def list_summary(valobj, internal_dict):
    try:
        if _is_iterator(valobj):
            return iterator_summary(valobj, internal_dict)
        return _ListView(valobj).summary()
    except views.Unreadable as error:
        return _unreadable(error)


def _is_iterator(valobj):
    """Whether valobj is a typed list iterator, Mintow::detail::ListIterator<T, Item>, which the
    list's pattern meets through the typedefs CTypedList<T>::iterator and const_iterator."""
    return _canonical(valobj).GetName().startswith("Mintow::detail::ListIterator<")


def _iterator_item(valobj):
    """The item an iterator stands at as a value, or None at end()."""
    value = valobj.GetNonSyntheticValue()
    type_ = value.GetType().GetCanonicalType()
    for index in range(type_.GetNumberOfFields()):
        field = type_.GetFieldAtIndex(index)
        target = field.GetType().GetCanonicalType()
        if target.IsPointerType() and target.GetPointeeType().GetUnqualifiedType().GetName() == \
                "CListItem":
            node = value.GetChildMemberWithName(field.GetName()).GetValueAsUnsigned()
            if node == 0:
                return None
            reader = _Reader(valobj)
            payload = reader.ptr(node + reader.layout.node_data)
            # ListIterator<T, Item>: the item, T or const T.
            return value.CreateValueFromAddress("item", payload, type_.GetTemplateArgumentType(1))
    return None


def iterator_summary(valobj, internal_dict):
    item = _iterator_item(valobj)
    if item is None:
        return "end()"
    return item.GetValue() or item.GetSummary() or ""


class IteratorChildren:
    """An iterator's children are those of the item it stands at."""

    def __init__(self, valobj, internal_dict):
        self.valobj = valobj
        self.item = None

    def update(self):
        self.item = _iterator_item(self.valobj)
        return False

    def num_children(self):
        return self.item.GetNumChildren() if self.item is not None else 0

    def get_child_index(self, name):
        return self.item.GetIndexOfChildWithName(name) if self.item is not None else -1

    def get_child_at_index(self, index):
        return self.item.GetChildAtIndex(index) if self.item is not None else None

    def has_children(self):
        return self.num_children() > 0


# CTypedList<T>'s pattern also matches the list's iterator typedefs: the list views pass those on
# to the iterator's.
_VIEWS = (
    ("^CTypedArray<.+>$", "array_summary", "ArrayChildren"),
    ("^CBaseArray$", "array_summary", "ArrayChildren"),
    ("^CTypedList<.+>$", "list_summary", "ListChildren"),
    ("^CBaseList$", "list_summary", "ListChildren"),
    ("^Mintow::detail::ListIterator<.+>$", "list_summary", "ListChildren"),
)


def _add(debugger, match, summary, children):
    module = __name__
    debugger.HandleCommand("type summary add -w mintow -e %s -F %s.%s" % (match, module, summary))
    debugger.HandleCommand("type synthetic add -w mintow %s -l %s.%s" % (match, module, children))


def _derives(type_, test):
    if test(type_.GetName()):
        return True
    return any(_derives(type_.GetDirectBaseClassAtIndex(i).GetType().GetCanonicalType(), test)
               for i in range(type_.GetNumberOfDirectBaseClasses()))


def add_views(debugger, command, result, internal_dict):
    """mintow-view <class>...: shows classes derived from Mintow's containers as their base.

    LLDB matches formatters by type name only; without this, such a class shows its base class
    child, whose own view is empty when the base is incomplete in the debug information."""
    target = debugger.GetSelectedTarget()
    for name in command.split():
        type_ = target.FindFirstType(name)
        if not type_.IsValid():
            result.SetError("mintow-view: no type %s" % name)
            return
        type_ = type_.GetCanonicalType()
        if _derives(type_, lambda n: n == "CBaseArray" or n.startswith("CTypedArray<")):
            _add(debugger, "'%s'" % type_.GetName(), "array_summary", "ArrayChildren")
        elif _derives(type_, lambda n: n == "CBaseList" or n.startswith("CTypedList<")):
            _add(debugger, "'%s'" % type_.GetName(), "list_summary", "ListChildren")
        else:
            result.SetError("mintow-view: %s is no Mintow container" % name)
            return


def __lldb_init_module(debugger, internal_dict):
    # After a repaired start-up the session's dictionary lacks the modules LLDB imports into it
    # (its own script commands fail on "lldb" otherwise).
    for name in ("copy", "keyword", "os", "re", "sys", "uuid", "lldb"):
        internal_dict.setdefault(name, sys.modules.get(name) or __import__(name))
    for pattern, summary, children in _VIEWS:
        _add(debugger, "-x '%s'" % pattern, summary, children)
    debugger.HandleCommand("command script add -f %s.add_views mintow-view" % __name__)
    debugger.HandleCommand("type category enable mintow")
