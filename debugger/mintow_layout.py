# SPDX-License-Identifier: MIT
"""What the GDB and LLDB views of Mintow's containers share, free of either debugger's API: the
published layout, the bounded walk of a list with its consistency checks, the item size of a raw
array, and the summaries' wording. Memory is read through callables that the views pass in and
that raise Unreadable for an address they cannot read."""

# A container claiming more items than this is shown only up to here (and says so), whatever the
# debugger's own limit allows: a corrupt count must not make the debugger read gigabytes.
MAX_ITEMS = 100000


class Unreadable(Exception):
    """Memory at an address cannot be read."""


class Layout:
    """The published layout: the virtual table pointer first, then the fields in order, for
    pointers of p bytes (8 or 4)."""

    def __init__(self, p):
        self.p = p
        # CBaseArray: vptr, data, capacity, count.
        self.array_data, self.array_capacity, self.array_count = p, 2 * p, 2 * p + 4
        # CBaseList: vptr, header, tail, itemSize, count.
        self.list_header, self.list_tail, self.list_item_size, self.list_count = (
            p, 2 * p, 3 * p, 3 * p + 4)
        # CListItem: prev, next, data.
        self.node_prev, self.node_next, self.node_data = 0, p, 2 * p
        # GetItemSize's slot in the virtual table: after the two destructors of the Itanium ABI.
        self.item_size_slot = 2 * p


def limit(debugger_limit):
    """How many items to prepare: one more than the debugger shows (None or a negative value
    for no limit), so that it marks the rest "...", within MAX_ITEMS."""
    if debugger_limit is None or debugger_limit < 0:
        return MAX_ITEMS
    return min(debugger_limit + 1, MAX_ITEMS)


def plural(count):
    return "%d item%s" % (count, "" if count == 1 else "s")


def summary(text, count, problem):
    if problem:
        return "%s (%s)" % (text, problem)
    if count > MAX_ITEMS:
        return "%s (the first %d shown)" % (text, MAX_ITEMS)
    return text


def item_size_text(item_size):
    return "item size unknown" if item_size is None else "item size %d" % item_size


def array_extent(count, capacity, data):
    """How many of an array's items can be shown, and what is wrong with its fields, if any."""
    if count < 0 or capacity < 0 or count > capacity:
        return max(0, min(count, capacity)), "corrupt: count %d, capacity %d" % (count, capacity)
    if data == 0 and count > 0:
        return 0, "corrupt: %d items but no block" % count
    return count, None


def walk_list(layout, read_ptr, header, tail, count, most):
    """The payload addresses of a list's nodes, header first, and what is wrong, if anything.

    At most min(count, most) nodes are followed; a list whose links end early, run on past the
    count, loop back or disagree with the back links gives the nodes it could follow."""
    payloads = []
    seen = set()
    node, previous = header, 0
    wanted = min(max(count, 0), most)
    try:
        while node != 0 and len(seen) < wanted:
            if read_ptr(node + layout.node_prev) != previous:
                return payloads, "corrupt: node %d's back link is wrong" % len(seen)
            seen.add(node)
            payloads.append(read_ptr(node + layout.node_data))
            previous, node = node, read_ptr(node + layout.node_next)
    except Unreadable:
        return payloads, "corrupt: node %d at 0x%x cannot be read" % (len(seen), node)
    if count < 0:
        return payloads, "corrupt: count %d" % count
    if len(seen) < wanted:
        return payloads, "corrupt: the links end after %d of %d nodes" % (len(seen), count)
    if len(seen) == count and node in seen:
        return payloads, "corrupt: the links loop back after %d nodes" % count
    if len(seen) == count and node != 0:
        return payloads, "corrupt: the links run on past %d nodes" % count
    if len(seen) == count and previous != tail:
        return payloads, "corrupt: the tail is not the last node"
    return payloads, None


def raw_item_size(layout, read_ptr, address, vtable_class, typed_item_size, call):
    """The item size of an array whose static type does not tell it, or None when unknown.

    The array's virtual table names its dynamic class (vtable_class(vtable) gives the name, or
    None): CBaseArray's own answers 0, a class derived from CTypedArray<T> sizeof(T)
    (typed_item_size(name), None when it is not one). Any other class is asked through its
    GetItemSize: call(function, address) calls it in the process, or gives None when the
    process is not live or calls are not allowed."""
    vtable = read_ptr(address)
    dynamic = vtable_class(vtable)
    if dynamic == "CBaseArray":
        return 0
    if dynamic is not None:
        size = typed_item_size(dynamic)
        if size is not None:
            return size
    return call(read_ptr(vtable + layout.item_size_slot), address)


def call_expression(function, address):
    """The C expression that calls GetItemSize at function on the array at address."""
    return "((int (*)(const void*))0x%x)((const void*)0x%x)" % (function, address)


def hex_bytes(data):
    return " ".join("%02x" % b for b in bytes(data))
