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

import gdb
import gdb.printing

# A container claiming more items than this is shown only up to here (and says so), whatever
# `set print elements` allows: a corrupt count must not make the debugger read gigabytes.
# Within it, one item more than `print elements` is prepared, so that GDB marks the rest "...".
MAX_ITEMS = 100000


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


def _parameter():
    global _call_item_size
    try:
        return _call_item_size
    except NameError:
        _call_item_size = _CallItemSize()
        return _call_item_size


class _Layout:
    """The published layout: the virtual table pointer first, then the fields in order."""

    def __init__(self):
        self.ptr = gdb.lookup_type("void").pointer()
        self.p = self.ptr.sizeof
        self.i32 = gdb.lookup_type("int")
        self.u8 = gdb.lookup_type("unsigned char")
        # CBaseArray: vptr, data, capacity, count.
        self.array_data, self.array_capacity, self.array_count = self.p, 2 * self.p, 2 * self.p + 4
        # CBaseList: vptr, header, tail, itemSize, count.
        self.list_header, self.list_tail = self.p, 2 * self.p
        self.list_item_size, self.list_count = 3 * self.p, 3 * self.p + 4
        # CListItem: prev, next, data.
        self.node_prev, self.node_next, self.node_data = 0, self.p, 2 * self.p

    def read_ptr(self, address):
        return int(gdb.Value(address).cast(self.ptr.pointer()).dereference())

    def read_i32(self, address):
        return int(gdb.Value(address).cast(self.i32.pointer()).dereference())


def _strip(type_):
    return type_.strip_typedefs().unqualified()


def _address(value):
    """The address of a container value: itself in memory, or behind a pointer or reference."""
    if value.address is not None:
        return int(value.address)
    raise gdb.error("the value is not in memory")


def _field(value, name, read, offset):
    """A field by name where the debug information has it, by its offset otherwise."""
    try:
        return int(value[name])
    except gdb.error:
        return read(_address(value) + offset)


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


def _hex(layout, address, size):
    data = gdb.selected_inferior().read_memory(address, size)
    return " ".join("%02x" % b for b in bytes(data))


def _items(count):
    return "%d item%s" % (count, "" if count == 1 else "s")


def _limit():
    """How many children to prepare: one more than GDB's print elements, within MAX_ITEMS."""
    try:
        elements = gdb.parameter("print elements")
    except RuntimeError:
        elements = None
    if elements is None or elements <= 0:
        return MAX_ITEMS
    return min(elements + 1, MAX_ITEMS)


def _summary(text, count, problem):
    if problem:
        return "%s (%s)" % (text, problem)
    if count > MAX_ITEMS:
        return "%s (the first %d shown)" % (text, MAX_ITEMS)
    return text


class _Items:
    """Shared by the views: a summary and [i] children."""

    def display_hint(self):
        return "array"

    def children(self):
        for index, item in enumerate(self.items):
            yield "[%d]" % index, item


class ArrayPrinter(_Items):
    """CBaseArray, CTypedArray<T> and classes derived from them."""

    def __init__(self, value, item_type):
        layout = _Layout()
        self.name = str(_strip(value.type))
        self.count = _field(value, "count", layout.read_i32, layout.array_count)
        self.capacity = _field(value, "capacity", layout.read_i32, layout.array_capacity)
        data = _field(value, "data", layout.read_ptr, layout.array_data)
        self.problem = None
        self.items = []
        if item_type is not None:
            self.item_size = item_type.sizeof
        else:
            self.item_size = _raw_item_size(value, layout)
        shown = self.count
        if self.count < 0 or self.capacity < 0 or self.count > self.capacity:
            self.problem = "corrupt: count %d, capacity %d" % (self.count, self.capacity)
            shown = max(0, min(self.count, self.capacity))
        if data == 0 and shown > 0:
            self.problem = "corrupt: %d items but no block" % self.count
            shown = 0
        if self.item_size is None or self.item_size == 0:
            return
        shown = min(shown, _limit())
        try:
            if item_type is not None:
                block = gdb.Value(data).cast(item_type.pointer())
                self.items = [block[i] for i in range(shown)]
            else:
                self.items = [_hex(layout, data + i * self.item_size, self.item_size)
                              for i in range(shown)]
        except gdb.MemoryError:
            self.problem = "corrupt: the block at 0x%x cannot be read" % data
            self.items = []

    def to_string(self):
        if self.item_size is None:
            size = "item size unknown"
        else:
            size = "item size %d" % self.item_size
        text = "%s with %s, capacity %d, %s" % (self.name, _items(self.count), self.capacity,
                                                size)
        return _summary(text, self.count, self.problem)


def _raw_item_size(value, layout):
    """The item size of an array whose type does not tell it.

    The array's virtual table names its dynamic class: CBaseArray's own answers 0, a class
    derived from CTypedArray<T> answers sizeof(T). Any other class is asked through its
    GetItemSize, the virtual table's third slot, when the process is live and calls are allowed;
    otherwise the size is unknown (None)."""
    address = _address(value)
    vtable = layout.read_ptr(address)
    symbol = gdb.execute("info symbol 0x%x" % vtable, to_string=True)
    prefix = "vtable for "
    if symbol.startswith(prefix):
        dynamic = symbol[len(prefix):].split(" + ")[0].strip()
        if dynamic == "CBaseArray":
            return 0
        try:
            typed = _base_of(gdb.lookup_type(dynamic), _template("CTypedArray"))
            if typed is not None:
                return typed.template_argument(0).sizeof
        except (gdb.error, RuntimeError):
            pass
    if not _parameter().value:
        return None
    # Slots 0 and 1 hold the two destructors of the Itanium ABI; GetItemSize comes next.
    function = layout.read_ptr(vtable + 2 * layout.p)
    try:
        return int(gdb.parse_and_eval("((int (*)(const void*))0x%x)((const void*)0x%x)"
                                      % (function, address)))
    except gdb.error:
        return None


class ListPrinter(_Items):
    """CBaseList, CTypedList<T> and classes derived from them.

    The nodes are followed from the header, at most count of them (and the element limit);
    a list whose links end early, run on past the count, loop back or disagree with the back
    links shows the nodes it could follow and says what is wrong."""

    def __init__(self, value, item_type):
        layout = _Layout()
        self.name = str(_strip(value.type))
        self.count = _field(value, "count", layout.read_i32, layout.list_count)
        self.item_size = _field(value, "itemSize", layout.read_i32, layout.list_item_size)
        node = _field(value, "header", layout.read_ptr, layout.list_header)
        tail = _field(value, "tail", layout.read_ptr, layout.list_tail)
        self.problem = None
        self.items = []
        limit = min(max(self.count, 0), _limit())
        seen = set()
        previous = 0
        try:
            while node != 0 and len(seen) < limit:
                if layout.read_ptr(node + layout.node_prev) != previous:
                    self.problem = "corrupt: node %d's back link is wrong" % len(seen)
                    break
                seen.add(node)
                payload = layout.read_ptr(node + layout.node_data)
                if item_type is not None:
                    self.items.append(gdb.Value(payload).cast(item_type.pointer()).dereference())
                elif self.item_size > 0:
                    self.items.append(_hex(layout, payload, self.item_size))
                previous, node = node, layout.read_ptr(node + layout.node_next)
        except gdb.MemoryError:
            self.problem = "corrupt: node %d at 0x%x cannot be read" % (len(seen), node)
            return
        if self.problem is not None:
            return
        if self.count < 0:
            self.problem = "corrupt: count %d" % self.count
        elif len(seen) < limit:
            self.problem = "corrupt: the links end after %d of %d nodes" % (len(seen), self.count)
        elif len(seen) == self.count and node in seen:
            self.problem = "corrupt: the links loop back after %d nodes" % self.count
        elif len(seen) == self.count and node != 0:
            self.problem = "corrupt: the links run on past %d nodes" % self.count
        elif len(seen) == self.count and previous != tail:
            self.problem = "corrupt: the tail is not the last node"

    def to_string(self):
        text = "%s with %s, item size %d" % (self.name, _items(self.count), self.item_size)
        return _summary(text, self.count, self.problem)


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
        layout = _Layout()
        payload = layout.read_ptr(node + layout.node_data)
        return gdb.Value(payload).cast(self.item_type.pointer()).dereference()


def _list_iterator_item(type_):
    """The item type of a typed list iterator type, or None when type_ is not one.

    The iterators are Mintow::detail::ListIterator<T, Item> (or, in older headers, nested in
    CTypedList<T> as Iterator<Item>): the item, T or const T, is the last template argument."""
    type_ = _strip(type_)
    name = type_.tag
    if type_.code != gdb.TYPE_CODE_STRUCT or name is None:
        return None
    nested = name.startswith("CTypedList<") and "terator<" in name.rsplit("::", 1)[-1]
    if not (nested or name.startswith("Mintow::detail::ListIterator<")):
        return None
    arguments = 0
    try:
        while True:
            item = type_.template_argument(arguments)
            arguments += 1
    except (RuntimeError, gdb.error):
        pass
    return item if arguments > 0 else None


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
    """Registers the printers with objfile, or globally when objfile is None."""
    _parameter()
    gdb.printing.register_pretty_printer(objfile, MintowPrinters(), replace=True)


if __name__ == "__main__":
    # `source mintow_gdb.py` by hand.
    register_printers(None)
