# SPDX-License-Identifier: MIT
"""GDB xmethods for Mintow's containers: `items[1]`, `items.size()`, `list.front()` and the like
evaluated by GDB itself.

The typed containers' members are inline: a release build keeps no out-of-line copy of them that
GDB could call ("Cannot evaluate function -- may be inlined"), and a client's debug information
describes the base classes without their members when the library has none. These methods read
the fields as the pretty-printers do, by name or by the published layout, so they work in any
build, in a core file too. Registered with the printers (mintow_gdb.register_printers);
`disable xmethod .* Mintow` turns them off, `info xmethod` lists them.

    CTypedArray<T>: operator[], at, size, empty, front, back, data, GetCount,
                    GetItemDataAddress
    CTypedList<T>:  size, empty, front, back, GetCount
    CBaseArray:     GetCount, GetSize, GetItemDataAddress
    CBaseList:      GetCount

A call the container would refuse or that is out of its contract (at or operator[] beyond the
count, front on an empty container) is an error in GDB rather than a read of whatever lies there;
GetItemDataAddress answers null for a bad index, as the library does.
"""

import gdb
import gdb.xmethod

# The module holding the printers' readers, given at registration (mintow_gdb, or __main__ when
# that file was sourced by hand).
_views = None


def _size_type():
    return gdb.lookup_type("unsigned long" if gdb.lookup_type("void").pointer().sizeof == 8
                           else "unsigned int")


def _i32():
    return gdb.lookup_type("int")


class _Worker(gdb.xmethod.XMethodWorker):
    """One method of one container class. kind is "array" or "list", item_type T or None for the
    raw classes; arity the number of arguments (0, or 1 for an index)."""

    def __init__(self, name, kind, item_type, arity):
        self.name = name
        self.kind = kind
        self.item_type = item_type
        self.arity = arity

    def get_arg_types(self):
        return [_i32()] if self.arity else None

    def get_result_type(self, obj, *args):
        item = self.item_type
        if self.name == "size":
            return _size_type()
        if self.name in ("GetCount", "GetSize"):
            return _i32()
        if self.name == "empty":
            return gdb.lookup_type("bool")
        if self.name in ("data", "GetItemDataAddress"):
            return (item or gdb.lookup_type("void")).pointer()
        return item

    def __call__(self, obj, *args):
        # GDB passes the object's address (this).
        if obj.type.strip_typedefs().code == gdb.TYPE_CODE_PTR:
            obj = obj.dereference()
        if self.kind == "list":
            return self._list(obj)
        count, _, data = _views.array_fields(obj)
        item = self.item_type
        if self.name in ("GetCount", "GetSize"):
            return gdb.Value(count).cast(_i32())
        if self.name == "size":
            return gdb.Value(max(count, 0)).cast(_size_type())
        if self.name == "empty":
            return gdb.Value(count == 0).cast(gdb.lookup_type("bool"))
        if self.name == "data":
            return gdb.Value(data).cast(item.pointer())
        if self.name == "GetItemDataAddress":
            index = int(args[0])
            if item is None:
                size = _views.item_size(obj, None)
                if size is None:
                    raise gdb.GdbError("GetItemDataAddress: the array's item size is unknown")
                address = data + index * size if 0 <= index < count else 0
                return gdb.Value(address).cast(gdb.lookup_type("void").pointer())
            address = data + index * item.sizeof if 0 <= index < count else 0
            return gdb.Value(address).cast(item.pointer())
        if self.name in ("front", "back"):
            if count <= 0:
                raise gdb.GdbError("%s: empty array" % self.name)
            index = 0 if self.name == "front" else count - 1
        else:
            index = int(args[0])
            if not 0 <= index < count:
                raise gdb.GdbError("%s: index %d out of range for size %d"
                                   % (self.name, index, count))
        return gdb.Value(data).cast(item.pointer())[index]

    def _list(self, obj):
        count = _views.list_count(obj)
        if self.name == "GetCount":
            return gdb.Value(count).cast(_i32())
        if self.name == "size":
            return gdb.Value(max(count, 0)).cast(_size_type())
        if self.name == "empty":
            return gdb.Value(count == 0).cast(gdb.lookup_type("bool"))
        # front or back: the payload of the header or of the tail.
        if count <= 0:
            raise gdb.GdbError("%s: empty list" % self.name)
        reader = _views._Reader()
        layout = reader.layout
        end = layout.list_header if self.name == "front" else layout.list_tail
        node = reader.field(obj, "header" if self.name == "front" else "tail", reader.ptr, end)
        payload = reader.ptr(node + layout.node_data)
        return gdb.Value(payload).cast(self.item_type.pointer()).dereference()


# (class kind, typed or raw): {method: arity}
_METHODS = {
    ("array", True): {"operator[]": 1, "at": 1, "size": 0, "empty": 0, "front": 0, "back": 0,
                      "data": 0, "GetCount": 0, "GetItemDataAddress": 1},
    ("list", True): {"size": 0, "empty": 0, "front": 0, "back": 0, "GetCount": 0},
    ("array", False): {"GetCount": 0, "GetSize": 0, "GetItemDataAddress": 1},
    ("list", False): {"GetCount": 0},
}


class MintowXMethods(gdb.xmethod.XMethodMatcher):
    """The methods of Mintow's four container classes; GDB asks for a class and each of its
    bases in turn, so a class derived from a container finds them through its base."""

    def __init__(self):
        super().__init__("Mintow")
        names = sorted({name for methods in _METHODS.values() for name in methods})
        self.methods = [gdb.xmethod.XMethod(name) for name in names]

    def _enabled(self, name):
        return any(method.name == name and method.enabled for method in self.methods)

    def match(self, class_type, method_name):
        type_ = class_type.strip_typedefs().unqualified()
        tag = type_.tag or ""
        for kind, typed, raw in (("array", "CTypedArray<", "CBaseArray"),
                                 ("list", "CTypedList<", "CBaseList")):
            if tag.startswith(typed):
                item, is_typed = type_.template_argument(0), True
            elif tag == raw:
                item, is_typed = None, False
            else:
                continue
            arity = _METHODS[(kind, is_typed)].get(method_name)
            if arity is None or not self._enabled(method_name):
                return None
            return _Worker(method_name, kind, item, arity)
        return None


def register(objfile, views_module):
    """Registers the methods with objfile, or globally when objfile is None; views_module reads
    the containers' fields (mintow_gdb)."""
    global _views
    _views = views_module
    gdb.xmethod.register_xmethod_matcher(objfile, MintowXMethods(), replace=True)
