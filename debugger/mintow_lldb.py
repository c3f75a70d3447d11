# SPDX-License-Identifier: MIT
"""LLDB data formatters for Mintow's containers.

    (lldb) command script import <dir>/mintow_lldb.py

Views, in the category "mintow": CBaseArray and CBaseList (counts, item size, each item's bytes
in hex), CTypedArray<T> and CTypedList<T> (the items as T, as [i] children), and the typed list's
iterators (the item they stand at, or end()). LLDB matches formatters by type name: a client's
class derived from a container shows the container as its base class child, formatted. The
fields are read by the published layout when the library was built without debug information,
where a client's debug information holds no members for the two base classes.

`script mintow_lldb.call_item_size = False` stops the CBaseArray view from calling GetItemSize in
the process (only done for a class derived from CBaseArray directly, whose item size no type
tells).
"""

import lldb

# A container claiming more items than this is shown only up to here (and says so): a corrupt
# count must not make the debugger read gigabytes. Within it, one child more than
# target.max-children-count is prepared, so that LLDB marks the rest "...".
MAX_ITEMS = 100000

call_item_size = True


def _limit(valobj):
    """How many children to prepare: one more than target.max-children-count, within MAX_ITEMS."""
    debugger = valobj.GetTarget().GetDebugger()
    setting = lldb.SBDebugger.GetInternalVariableValue("target.max-children-count",
                                                       debugger.GetInstanceName())
    try:
        count = int(setting.GetStringAtIndex(0))
    except (TypeError, ValueError):
        return MAX_ITEMS
    return MAX_ITEMS if count < 0 else min(count + 1, MAX_ITEMS)


def _summary(text, count, problem):
    if problem:
        return "%s (%s)" % (text, problem)
    if count > MAX_ITEMS:
        return "%s (the first %d shown)" % (text, MAX_ITEMS)
    return text


def _plural(count):
    return "%d item%s" % (count, "" if count == 1 else "s")


class _Reader:
    """The published layout: the virtual table pointer first, then the fields in order."""

    def __init__(self, valobj):
        self.value = valobj.GetNonSyntheticValue()
        self.target = valobj.GetTarget()
        self.process = valobj.GetProcess()
        self.p = self.target.GetAddressByteSize()

    def ptr(self, address):
        error = lldb.SBError()
        result = self.process.ReadPointerFromMemory(address, error)
        if not error.Success():
            raise MemoryError(address)
        return result

    def i32(self, address):
        error = lldb.SBError()
        result = self.process.ReadUnsignedFromMemory(address, 4, error)
        if not error.Success():
            raise MemoryError(address)
        return result - (1 << 32) if result >= 1 << 31 else result

    def hex(self, address, size):
        error = lldb.SBError()
        data = self.process.ReadMemory(address, size, error)
        if not error.Success():
            raise MemoryError(address)
        return " ".join("%02x" % b for b in data)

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
        return type_.GetTemplateArgumentType(0)
    for index in range(type_.GetNumberOfDirectBaseClasses()):
        found = _typed_item(type_.GetDirectBaseClassAtIndex(index).GetType().GetCanonicalType(),
                            prefix)
        if found is not None:
            return found
    return None


class _ArrayView:
    def __init__(self, valobj):
        reader = _Reader(valobj)
        p = reader.p
        self.name = _canonical(valobj).GetName()
        self.item_type = _typed_item(_canonical(valobj), "CTypedArray")
        self.count = reader.field("count", reader.i32, 2 * p + 4)
        self.capacity = reader.field("capacity", reader.i32, 2 * p)
        data = reader.field("data", reader.ptr, p)
        self.problem = None
        self.children = []
        if self.item_type is not None and self.item_type.IsValid():
            self.item_size = self.item_type.GetByteSize()
        else:
            self.item_type = None
            self.item_size = _raw_item_size(reader)
        shown = self.count
        if self.count < 0 or self.capacity < 0 or self.count > self.capacity:
            self.problem = "corrupt: count %d, capacity %d" % (self.count, self.capacity)
            shown = max(0, min(self.count, self.capacity))
        if data == 0 and shown > 0:
            self.problem = "corrupt: %d items but no block" % self.count
            shown = 0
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
        except MemoryError:
            self.problem = "corrupt: the block at 0x%x cannot be read" % data
            self.children = []

    def summary(self):
        size = "item size unknown" if self.item_size is None else "item size %d" % self.item_size
        text = "%s, capacity %d, %s" % (_plural(self.count), self.capacity, size)
        return _summary(text, self.count, self.problem)


def _raw_item_size(reader):
    """The item size of an array whose type does not tell it.

    The array's virtual table names its dynamic class: CBaseArray's own answers 0, a class
    derived from CTypedArray<T> answers sizeof(T). Any other class is asked through its
    GetItemSize, the virtual table's third slot, when the process is live and calls are allowed;
    otherwise the size is unknown (None)."""
    address = reader.value.GetLoadAddress()
    vtable = reader.ptr(address)
    symbol = reader.target.ResolveLoadAddress(vtable).GetSymbol()
    name = symbol.GetName() if symbol.IsValid() else None
    prefix = "vtable for "
    if name and name.startswith(prefix):
        dynamic = name[len(prefix):]
        if dynamic == "CBaseArray":
            return 0
        type_ = reader.target.FindFirstType(dynamic)
        if type_.IsValid():
            item = _typed_item(type_.GetCanonicalType(), "CTypedArray")
            if item is not None and item.IsValid():
                return item.GetByteSize()
    if not call_item_size:
        return None
    # Slots 0 and 1 hold the two destructors of the Itanium ABI; GetItemSize comes next.
    function = reader.ptr(vtable + 2 * reader.p)
    result = reader.target.EvaluateExpression(
        "((int (*)(const void*))0x%x)((const void*)0x%x)" % (function, address))
    if not result.IsValid() or not result.GetError().Success():
        return None
    return result.GetValueAsSigned()


class _ListView:
    """The nodes are followed from the header, at most count of them; a list whose links end
    early, run on past the count, loop back or disagree with the back links shows the nodes it
    could follow and says what is wrong."""

    def __init__(self, valobj):
        reader = _Reader(valobj)
        p = reader.p
        self.item_type = _typed_item(_canonical(valobj), "CTypedList")
        if self.item_type is not None and not self.item_type.IsValid():
            self.item_type = None
        self.count = reader.field("count", reader.i32, 3 * p + 4)
        self.item_size = reader.field("itemSize", reader.i32, 3 * p)
        node = reader.field("header", reader.ptr, p)
        tail = reader.field("tail", reader.ptr, 2 * p)
        self.problem = None
        self.children = []
        limit = min(max(self.count, 0), _limit(valobj))
        seen = set()
        previous = 0
        try:
            while node != 0 and len(seen) < limit:
                if reader.ptr(node) != previous:
                    self.problem = "corrupt: node %d's back link is wrong" % len(seen)
                    return
                name = "[%d]" % len(seen)
                seen.add(node)
                payload = reader.ptr(node + 2 * p)
                if self.item_type is not None:
                    self.children.append(reader.item(name, payload, self.item_type))
                elif self.item_size > 0:
                    self.children.append((name, reader.hex(payload, self.item_size)))
                previous, node = node, reader.ptr(node + p)
        except MemoryError:
            self.problem = "corrupt: node %d at 0x%x cannot be read" % (len(seen), node)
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

    def summary(self):
        text = "%s, item size %d" % (_plural(self.count), self.item_size)
        return _summary(text, self.count, self.problem)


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
        except Exception:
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
    """An item of a raw container: its bytes, shown by _bytes_summary."""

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
        # The pattern of CTypedList<T> also matches its nested iterator types.
        if _is_iterator(valobj):
            return IteratorChildren(valobj, internal_dict)
        return super().__new__(cls)


def array_summary(valobj, internal_dict):
    return _ArrayView(valobj).summary()


def list_summary(valobj, internal_dict):
    if _is_iterator(valobj):
        return iterator_summary(valobj, internal_dict)
    return _ListView(valobj).summary()


def _is_iterator(valobj):
    """Whether valobj is a typed list iterator: a Mintow::detail::ListIterator<T, Item> (which
    the list's pattern meets through its typedefs CTypedList<T>::iterator and const_iterator), or
    in older headers a type nested in CTypedList<T>."""
    name = _canonical(valobj).GetName()
    if name.startswith("Mintow::detail::ListIterator<"):
        return True
    if not name.startswith("CTypedList<"):
        return False
    depth = 0
    for index, char in enumerate(name):
        if char == "<":
            depth += 1
        elif char == ">":
            depth -= 1
            if depth == 0:
                return index + 1 < len(name)
    return False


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
            payload = reader.ptr(node + 2 * reader.p)
            # The item, T or const T, is the last template argument.
            item = type_.GetTemplateArgumentType(type_.GetNumberOfTemplateArguments() - 1)
            return value.CreateValueFromAddress("item", payload, item)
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


# CTypedList<T>'s pattern also matches the list's iterator typedefs (and, in older headers, the
# iterators nested in it): the list views pass those on to the iterator's.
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
    for pattern, summary, children in _VIEWS:
        _add(debugger, "-x '%s'" % pattern, summary, children)
    debugger.HandleCommand("command script add -f %s.add_views mintow-view" % __name__)
    debugger.HandleCommand("type category enable mintow")
