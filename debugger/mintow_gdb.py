# SPDX-License-Identifier: MIT
"""GDB pretty-printers for Mintow's containers.

Loaded automatically with libMintow.so when installed (the auto-load stub registers them), or by
hand from a source tree:

    (gdb) source <tree>/debugger/mintow_gdb.py

Views: CBaseArray and CBaseList (counts, item size, each item's bytes in hex), CTypedArray<T> and
CTypedList<T> (the items as T), the typed list's iterators (the item they stand at, or end()), and
classes derived from any of them. The fields are read by the published layout when the library
was built without debug information, where a client's debug information holds no members for
the two base classes.
"""

import os
import re
import sys

import gdb
import gdb.printing

# `source` runs this file without putting its directory on the module path.
_here = os.path.dirname(os.path.abspath(__file__))
if _here not in sys.path:
    sys.path.insert(0, _here)

import mintow_layout as views  # noqa: E402


class _CallItemSize(gdb.Parameter):
    """Whether the CBaseArray view may call the array's GetItemSize in a live process.

    Only for arrays of a class that derives from CBaseArray directly, whose item size no type
    tells; without the call, or when it fails (a core file), the view shows count and capacity
    and says that the item size is unknown."""

    set_doc = "Set whether Mintow's CBaseArray view calls GetItemSize in the inferior."
    show_doc = "Show whether Mintow's CBaseArray view calls GetItemSize in the inferior."

    def __init__(self):
        super().__init__("mintow-call-item-size", gdb.COMMAND_DATA, gdb.PARAM_BOOLEAN)
        self.value = True

    def get_show_string(self, svalue):
        return "Calling GetItemSize for Mintow arrays is " + svalue + "."


_call_item_size = None


def _calls_allowed():
    global _call_item_size
    if _call_item_size is None:
        _call_item_size = _CallItemSize()
    # By name: the setting the user sees, whichever copy of this module made it.
    return gdb.parameter("mintow-call-item-size")


class _Reader:
    """Reads the inferior's memory, by the published layout."""

    def __init__(self):
        self.ptr_type = gdb.lookup_type("void").pointer()
        self.i32_type = gdb.lookup_type("int")
        self.layout = views.Layout(self.ptr_type.sizeof)

    def _read(self, address, type_):
        try:
            return int(gdb.Value(address).cast(type_.pointer()).dereference())
        except gdb.MemoryError:
            raise views.Unreadable(address)

    def ptr(self, address):
        return self._read(address, self.ptr_type)

    def i32(self, address):
        return self._read(address, self.i32_type)

    def hex(self, address, size):
        try:
            return views.hex_bytes(gdb.selected_inferior().read_memory(address, size))
        except gdb.MemoryError:
            raise views.Unreadable(address)

    def field(self, value, name, read, offset):
        """A field by name where the debug information has it, by its offset otherwise."""
        try:
            return int(value[name])
        except gdb.error:
            if value.address is None:
                raise
            return read(int(value.address) + offset)


def _strip(type_):
    return type_.strip_typedefs().unqualified()


def _base_of(type_, matches):
    """type_ itself or its first base class (depth first) of which matches(name) holds."""
    type_ = _strip(type_)
    if type_.code not in (gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_UNION):
        return None
    if type_.tag is not None and matches(type_.tag):
        return type_
    try:
        fields = type_.fields()
    except TypeError:
        return None
    for field in fields:
        if field.is_base_class:
            found = _base_of(field.type, matches)
            if found is not None:
                return found
    return None


def _template(prefix):
    return lambda name: name.startswith(prefix + "<")


def _limit():
    try:
        elements = gdb.parameter("print elements")
    except RuntimeError:
        elements = None
    return views.limit(None if elements is None or elements <= 0 else elements)


def _vtable_class(vtable):
    """The class whose virtual table holds address vtable, from the symbol tables, or None."""
    found = re.match(r"vtable for (.*?)(?: \+ \d+)? in section ",
                     gdb.execute("info symbol 0x%x" % vtable, to_string=True))
    return found.group(1) if found else None


def _typed_item_size(name):
    try:
        typed = _base_of(gdb.lookup_type(name), _template("CTypedArray"))
        return typed.template_argument(0).sizeof if typed is not None else None
    except (gdb.error, RuntimeError):
        return None


def _call(function, address):
    if not _calls_allowed():
        return None
    try:
        return int(gdb.parse_and_eval(views.call_expression(function, address)))
    except gdb.error:
        return None


class _Items:
    """Shared by the views: a summary and [i] children."""

    def display_hint(self):
        return "array"

    def children(self):
        for index, item in enumerate(self.items):
            yield "[%d]" % index, item


def array_fields(value):
    """An array's count, capacity and block address, by name or by the published layout."""
    reader = _Reader()
    layout = reader.layout
    return (reader.field(value, "count", reader.i32, layout.array_count),
            reader.field(value, "capacity", reader.i32, layout.array_capacity),
            reader.field(value, "data", reader.ptr, layout.array_data))


def list_count(value):
    reader = _Reader()
    return reader.field(value, "count", reader.i32, reader.layout.list_count)


def item_size(value, item_type):
    """The item size of an array: sizeof(T) for a typed one, otherwise what its class tells or
    its GetItemSize answers, None when unknown."""
    if item_type is not None:
        return item_type.sizeof
    if value.address is None:
        return None
    reader = _Reader()
    return views.raw_item_size(reader.layout, reader.ptr, int(value.address), _vtable_class,
                               _typed_item_size, _call)


class ArrayPrinter(_Items):
    """CBaseArray, CTypedArray<T> and classes derived from them."""

    def __init__(self, value, item_type):
        reader = _Reader()
        self.name = str(_strip(value.type))
        self.count, self.capacity, data = array_fields(value)
        self.items = []
        self.item_size = item_size(value, item_type)
        shown, self.problem = views.array_extent(self.count, self.capacity, data)
        if not self.item_size:
            return
        shown = min(shown, _limit())
        if item_type is not None:
            block = gdb.Value(data).cast(item_type.pointer())
            self.items = [block[i] for i in range(shown)]
            return
        try:
            self.items = [reader.hex(data + i * self.item_size, self.item_size)
                          for i in range(shown)]
        except views.Unreadable:
            self.problem = "corrupt: the block at 0x%x cannot be read" % data

    def to_string(self):
        text = "%s with %s, capacity %d, %s" % (self.name, views.plural(self.count), self.capacity,
                                                views.item_size_text(self.item_size))
        return views.summary(text, self.count, self.problem)


class ListPrinter(_Items):
    """CBaseList, CTypedList<T> and classes derived from them: the nodes followed from the
    header, at most count of them, and what is wrong with the links, if anything."""

    def __init__(self, value, item_type):
        reader = _Reader()
        layout = reader.layout
        self.name = str(_strip(value.type))
        self.count = reader.field(value, "count", reader.i32, layout.list_count)
        self.item_size = reader.field(value, "itemSize", reader.i32, layout.list_item_size)
        header = reader.field(value, "header", reader.ptr, layout.list_header)
        tail = reader.field(value, "tail", reader.ptr, layout.list_tail)
        payloads, self.problem = views.walk_list(layout, reader.ptr, header, tail, self.count,
                                                 _limit())
        self.items = []
        if item_type is not None:
            self.items = [gdb.Value(p).cast(item_type.pointer()).dereference() for p in payloads]
        elif self.item_size > 0:
            try:
                self.items = [reader.hex(p, self.item_size) for p in payloads]
            except views.Unreadable as error:
                self.problem = "corrupt: a payload at 0x%x cannot be read" % error.args[0]

    def to_string(self):
        text = "%s with %s, item size %d" % (self.name, views.plural(self.count), self.item_size)
        return views.summary(text, self.count, self.problem)


class ListIteratorPrinter:
    """The typed list's iterators: the item they stand at, or end()."""

    def __init__(self, value, item_type):
        self.value = value
        self.item_type = item_type

    def to_string(self):
        node = None
        for field in _strip(self.value.type).fields():
            if field.is_base_class or field.artificial:
                continue
            target = _strip(field.type)
            if target.code == gdb.TYPE_CODE_PTR and _strip(target.target()).tag == "CListItem":
                node = int(self.value[field.name])
        if node is None:
            return "iterator (no node field)"
        if node == 0:
            return "end()"
        reader = _Reader()
        payload = reader.ptr(node + reader.layout.node_data)
        return gdb.Value(payload).cast(self.item_type.pointer()).dereference()


def _list_iterator_item(type_):
    """The item type of a typed list iterator type, or None when type_ is not one.

    The iterators are Mintow::detail::ListIterator<T, Item>, Item being T or const T."""
    type_ = _strip(type_)
    name = type_.tag
    if type_.code != gdb.TYPE_CODE_STRUCT or name is None or \
            not name.startswith("Mintow::detail::ListIterator<"):
        return None
    try:
        return type_.template_argument(1)
    except (RuntimeError, gdb.error):
        return None


class _UnreadablePrinter:
    """A container whose own fields cannot be read (a wild pointer's target, say)."""

    def __init__(self, error):
        self.address = error.args[0]

    def to_string(self):
        return "cannot be read at 0x%x" % self.address


class MintowPrinters(gdb.printing.PrettyPrinter):
    """Mintow's containers, matched by name and through base classes."""

    def __init__(self):
        super().__init__("Mintow", [gdb.printing.SubPrettyPrinter(name) for name in (
            "CTypedArray", "CTypedList", "CTypedList iterator", "CBaseArray", "CBaseList")])

    def _enabled(self, name):
        return any(sub.name == name and sub.enabled for sub in self.subprinters)

    def __call__(self, value):
        if not self.enabled:
            return None
        try:
            return self._lookup(value)
        except views.Unreadable as error:
            return _UnreadablePrinter(error)

    def _lookup(self, value):
        type_ = value.type
        if _strip(type_).code == gdb.TYPE_CODE_REF:
            return None
        item = _list_iterator_item(type_)
        if item is not None:
            return ListIteratorPrinter(value, item) if self._enabled("CTypedList iterator") \
                else None
        for name, printer in (("CTypedArray", ArrayPrinter), ("CTypedList", ListPrinter)):
            typed = _base_of(type_, _template(name))
            if typed is not None:
                return printer(value, typed.template_argument(0)) if self._enabled(name) \
                    else None
        for name, printer in (("CBaseArray", ArrayPrinter), ("CBaseList", ListPrinter)):
            if _base_of(type_, lambda tag, name=name: tag == name) is not None:
                return printer(value, None) if self._enabled(name) else None
        return None


def register_printers(objfile=None):
    """Registers the printers, and the methods that make the containers' inline members
    callable (mintow_xmethods), with objfile, or globally when objfile is None."""
    _calls_allowed()
    gdb.printing.register_pretty_printer(objfile, MintowPrinters(), replace=True)
    import mintow_xmethods  # noqa: E402 (it reads the containers through this module)
    mintow_xmethods.register(objfile, sys.modules[__name__])


if __name__ == "__main__":
    # `source mintow_gdb.py` by hand: registered globally. GDB asks the printers that an
    # auto-load file registered for the library before the global ones.
    register_printers(None)
