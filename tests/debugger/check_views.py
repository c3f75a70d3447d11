# SPDX-License-Identifier: MIT
"""Runs GDB or LLDB in batch mode on the debug subject, stopped in mintow_debug_stop(), and
compares what the views show for each container with the expected text; GDB also on a core file
of the stopped program, where the views cannot call into it.

    check_views.py [--emulator <root> <library dir> <command>... --]
        gdb|lldb <program> <views dir> [<library dir without debug information>]

With a library directory, the program runs against the copy of libMintow there (found first on
LD_LIBRARY_PATH), and the check first proves that this copy is the one loaded and that it has no
debug information: the views then read the fields by the published layout. Exits with 77 (a
skipped test) when the debugger is not installed or cannot run Python.

With --emulator (GDB only), the program is of another architecture: <command> runs it under
qemu-user, whose GDB stub gdb-multiarch debugs, finding the target's libraries under <root> and
libMintow in <library dir> (or the one without debug information). There is no core file then:
one that GDB writes through the stub holds no registers that it can read back.
"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile

SKIP = 77

# Each container of the subject with what print (GDB) and frame variable (LLDB) show: only the
# value, after "$1 = " or "(type) name = ".
CASES = [
    ("ints",
     "CTypedArray<int> with 3 items, capacity 3, item size 4 = {1, 2, 3}",
     "3 items, capacity 3, item size 4 {\n  [0] = 1\n  [1] = 2\n  [2] = 3\n}"),
    ("points",
     "CTypedArray<(anonymous namespace)::Point> with 2 items, capacity 2, item size 8 = "
     "{{x = 1, y = 2}, {x = 3, y = 4}}",
     "2 items, capacity 2, item size 8 {\n  [0] = (x = 1, y = 2)\n  [1] = (x = 3, y = 4)\n}"),
    ("noInts",
     "CTypedArray<int> with 0 items, capacity 0, item size 4",
     "0 items, capacity 0, item size 4 {}"),
    ("path",
     "(anonymous namespace)::Path with 1 item, capacity 11, item size 8 = {{x = 7, y = 8}}",
     "1 item, capacity 11, item size 8 {\n  [0] = (x = 7, y = 8)\n}"),
    ("counted",
     "CBaseArray with 2 items, capacity 12, item size 0",
     "2 items, capacity 12, item size 0 {}"),
    ("rgb",
     "(anonymous namespace)::Rgb with 2 items, capacity 11, item size 3 = {01 02 03, ff 00 10}",
     '2 items, capacity 11, item size 3 {\n  [0] = "01 02 03"\n  [1] = "ff 00 10"\n}'),
    ("intList",
     "CTypedList<int> with 3 items, item size 4 = {10, 20, 30}",
     "3 items, item size 4 {\n  [0] = 10\n  [1] = 20\n  [2] = 30\n}"),
    ("onePoint",
     "CTypedList<(anonymous namespace)::Point> with 1 item, item size 8 = {{x = 5, y = 6}}",
     "1 item, item size 8 {\n  [0] = (x = 5, y = 6)\n}"),
    ("noList",
     "CTypedList<int> with 0 items, item size 4",
     "0 items, item size 4 {}"),
    ("second", "20", "20"),
    ("pastEnd", "end()", "end()"),
    ("pairs",
     "CBaseList with 2 items, item size 2 = {01 02, ab cd}",
     '2 items, item size 2 {\n  [0] = "01 02"\n  [1] = "ab cd"\n}'),
    ("shortList",
     "(anonymous namespace)::MiscountedList with 4 items, item size 4 "
     "(corrupt: the links end after 2 of 4 nodes) = {1, 2}",
     "4 items, item size 4 (corrupt: the links end after 2 of 4 nodes) {\n  [0] = 1\n"
     "  [1] = 2\n}"),
    ("loop",
     "CTypedList<int> with 3 items, item size 4 (corrupt: the links loop back after 3 nodes) = "
     "{4, 5, 6}",
     "3 items, item size 4 (corrupt: the links loop back after 3 nodes) {\n  [0] = 4\n"
     "  [1] = 5\n  [2] = 6\n}"),
]

# Views under a setting, after the cases above: (key, GDB setting, LLDB setting, variable,
# GDB's value, LLDB's value). With the child limit at 2: two items, then the debugger's own
# "...". With calls turned off: an array of a class derived from CBaseArray directly, whose item
# size nothing else tells.
SETTINGS = [
    ("limited", "set print elements 2", "settings set target.max-children-count 2", "intList",
     "CTypedList<int> with 3 items, item size 4 = {10, 20...}",
     "3 items, item size 4 {\n  [0] = 10\n  [1] = 20\n  ...\n}"),
    ("no_calls", "set mintow-call-item-size off", "script mintow_lldb.call_item_size = False",
     "rgb", "(anonymous namespace)::Rgb with 2 items, capacity 11, item size unknown",
     "2 items, capacity 11, item size unknown {}"),
]

# GDB's xmethods: the inline members evaluated by the views, in any build. (expression, value)
XMETHODS = [
    ("ints[1]", "2"),
    ("ints.at(2)", "3"),
    ("ints.size()", "3"),
    ("noInts.empty()", "true"),
    ("points.back().y", "4"),
    ("path.front()", "{x = 7, y = 8}"),
    ("ints.GetItemDataAddress(3)", "(int *) 0x0"),
    ("*ints.GetItemDataAddress(2)", "3"),
    ("intList.front()", "10"),
    ("intList.back()", "30"),
    ("intList.size()", "3"),
    ("counted.GetCount()", "2"),
    ("pairs.GetCount()", "2"),
    ("rgb.GetCount()", "2"),
    ("ints.at(3)", "at: index 3 out of range for size 3"),
    ("noList.front()", "front: empty list"),
]

# GDB on a core file of the stopped program, where no function can be called.
CORE = ("rgb", "(anonymous namespace)::Rgb with 2 items, capacity 11, item size unknown")

# LLDB matches by name only: the subject's derived classes are named to it.
LLDB_DERIVED = "Path Rgb MiscountedList"


def run(command, environment):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            env=environment, timeout=240, universal_newlines=True)
    return result.stdout


def gdb_sections(command, environment):
    """GDB's output, and the sections after each "@@ <key>" line, by key."""
    output = run(command, environment)
    return output, dict(re.findall(r"^@@ (\S+)\n(.*?)(?=^@@ |\Z)", output, re.M | re.S))


def gdb_print(key, expression):
    return ["-ex", "echo @@ %s\\n" % key, "-ex", "print %s" % expression]


def gdb_value(sections, key):
    """The value printed, or the last line of the error GDB gave instead."""
    text = re.sub(r"^\$\d+ = ", "", sections.get(key, "").strip())
    error = re.search(r"^Python Exception <class 'gdb.GdbError'>: (.*)$", text, re.M)
    return error.group(1) if error else text


def gdb_views(program, views, environment, emulator, stripped):
    if emulator:
        return gdb_emulated(program, views, environment, emulator, stripped)
    with tempfile.TemporaryDirectory() as scratch:
        return gdb_live_and_core(program, views, environment, os.path.join(scratch, "core"))


def gdb_commands(views, start, stopped):
    """GDB's command line up to the program: the views, start (which attaches to a program
    stopped at its beginning; with none GDB runs it), the commands stopped once it stops, then
    each case."""
    source = ["-ex", "source %s" % os.path.join(views, "mintow_gdb.py")]
    command = source + start + [
        "-ex", "break mintow_debug_stop", "-ex", "continue" if start else "run", "-ex", "up",
        "-ex", "echo @@ libraries\\n", "-ex", "info sharedlibrary"] + stopped
    for name, _, _ in CASES:
        command += gdb_print(name, name)
    for expression, _ in XMETHODS:
        command += gdb_print(expression.replace(" ", ""), expression)
    for key, setting, _, name, _, _ in SETTINGS:
        command += ["-ex", setting] + gdb_print(key, name)
    return source, command


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def gdb_emulated(program, views, environment, emulator, stripped):
    """The live cases, with the program under the emulator's GDB stub. GDB retries its
    connection until the stub listens."""
    root, libraries, run_command = emulator
    port = free_port()
    inferior = subprocess.Popen(run_command + ["-g", str(port), program], env=environment,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.STDOUT)
    try:
        _, command = gdb_commands(views, [
            "-ex", "set sysroot %s" % root, "-ex", "set solib-search-path %s" % (
                stripped or libraries), "-ex", "target remote 127.0.0.1:%d" % port], [])
        output, sections = gdb_sections(["gdb-multiarch", "-batch", "-nx"] + command + [program],
                                        environment)
    finally:
        try:
            inferior.wait(timeout=30)
        except subprocess.TimeoutExpired:
            inferior.kill()
            inferior.wait()
    shown = {key: gdb_value(sections, key) for key in sections}
    return output, sections.get("libraries", ""), shown


def gdb_live_and_core(program, views, environment, core):
    source, command = gdb_commands(views, [], ["-ex", "gcore %s" % core])
    output, sections = gdb_sections(["gdb", "-batch", "-nx"] + command + [program], environment)
    shown = {key: gdb_value(sections, key) for key in sections}
    core_output, core_sections = gdb_sections(
        ["gdb", "-batch", "-nx"] + source + ["-ex", "up"] + gdb_print("core", CORE[0]) +
        [program, core], environment)
    shown["core"] = gdb_value(core_sections, "core")
    return output + core_output, sections.get("libraries", ""), shown


def lldb_environment(environment, views):
    """The environment in which LLDB, set up as the README says, runs Python, or None.

    LLDB's embedded Python takes its home from the first python3 on PATH: one of another
    installation first (a version manager's, which a Python program run by it puts first
    itself) lacks the system's packages that LLDB's module needs. As debugging.md says, the
    system's is put first then: each python3 directory on PATH is tried first in turn."""
    probe = ["lldb", "-b", "-x", "-o", "command script import %s"
             % lldb_quote(os.path.join(views, "mintow_lldb.py")), "-o", "script print(6 * 7)"]
    directories = environment.get("PATH", "").split(os.pathsep)
    candidates = [None] + [d for i, d in enumerate(directories) if d not in directories[:i] and
                           os.access(os.path.join(d, "python3"), os.X_OK)]
    for directory in candidates:
        fixed = dict(environment)
        if directory is not None:
            fixed["PATH"] = os.pathsep.join([directory] + directories)
        if re.search(r"^42$", run(probe, fixed), re.M):
            return fixed
    return None


def lldb_quote(path):
    """The path as one LLDB command argument: LLDB splits an unquoted argument at blanks."""
    return '"%s"' % path.replace("\\", "\\\\").replace('"', '\\"')


def lldb_views(program, views, environment):
    """LLDB set up as the README says: the module imported by its quoted path, here a copy of
    the views at a path with a blank, in the environment as it is (no PYTHONPATH made for it)."""
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "with blank", "mintow")
        shutil.copytree(views, copy)
        fixed = lldb_environment(environment, copy)
        if fixed is None:
            return None
        return lldb_run(program, copy, fixed)


def lldb_run(program, views, environment):
    command = ["lldb", "-b", "-x", "-o", "command script import %s"
               % lldb_quote(os.path.join(views, "mintow_lldb.py")),
               "-o", "breakpoint set -n mintow_debug_stop", "-o", "run", "-o", "up",
               "-o", "mintow-view %s" % LLDB_DERIVED, "-o", "image list libMintow.so.1"]
    # Each case's command is told apart from the others by what follows "frame variable".
    shown_by = []
    for name, _, _ in CASES:
        command += ["-o", "frame variable %s" % name]
        shown_by.append((name, name))
    for key, _, setting, name, _, _ in SETTINGS:
        command += ["-o", setting, "-o", "frame variable -- %s" % name]
        shown_by.append((key, "-- " + name))
    output = run(command + ["--", program], environment)
    # Each value runs from "(type) name = " to the next command, or to LLDB's note on limits.
    value = r"^\(lldb\) frame variable %s\n\([^\n]*?\) \w+ = (.*?)(?=^\(lldb\) |^\*\*\*|\Z)"
    shown = {}
    for key, arguments in shown_by:
        found = re.search(value % re.escape(arguments), output, re.M | re.S)
        shown[key] = found.group(1).strip() if found else ""
    libraries = re.search(r"^\(lldb\) image list libMintow.so.1\n(.*?)(?=^\(lldb\) )", output,
                          re.M | re.S)
    return output, libraries.group(1) if libraries else "", shown


def expectations(debugger, emulated):
    """(key, expected value) of every case the debugger runs."""
    if debugger == "gdb":
        return ([(name, text) for name, text, _ in CASES] +
                [(expression.replace(" ", ""), text) for expression, text in XMETHODS] +
                [(case[0], case[4]) for case in SETTINGS] +
                ([] if emulated else [("core", CORE[1])]))
    return [(name, text) for name, _, text in CASES] + [(case[0], case[5]) for case in SETTINGS]


def main():
    arguments = sys.argv[1:]
    emulator = None
    if arguments[0] == "--emulator":
        end = arguments.index("--")
        emulator = (arguments[1], arguments[2], arguments[3:end])
        arguments = arguments[end + 1:]
    debugger, program, views = arguments[:3]
    stripped = arguments[3] if len(arguments) > 3 else None
    if emulator and debugger != "gdb":
        print("only GDB debugs a program under the emulator: the %s views are not tested"
              % debugger)
        return SKIP
    executable = "gdb-multiarch" if emulator else debugger
    if shutil.which(executable) is None:
        print("%s is not installed: the %s views are not tested" % (executable, debugger))
        return SKIP
    # The debuggers import the views from the source tree: they leave no byte code there.
    environment = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
    if stripped:
        environment["LD_LIBRARY_PATH"] = os.pathsep.join(
            filter(None, [stripped, environment.get("LD_LIBRARY_PATH")]))
    if debugger == "gdb":
        output, libraries, shown = gdb_views(program, views, environment, emulator, stripped)
    else:
        ran = lldb_views(program, views, environment)
        if ran is None:
            print("lldb cannot run Python here: the lldb views are not tested")
            return SKIP
        output, libraries, shown = ran
    failures = []
    library = [line for line in libraries.splitlines() if "libMintow" in line]
    if stripped and emulator and not library:
        # GDB 13 finds no link map of an i386 program under qemu-i386's stub: which copy of the
        # library was loaded, and so what this run proves, cannot be told.
        print(output)
        print("GDB lists no shared library of the program under the emulator: the run against "
              "the library without debug information is skipped")
        return SKIP
    if stripped:
        # GDB marks a library without debug information with (*).
        if not any(os.path.realpath(stripped) in os.path.realpath(line.split()[-1]) or
                   stripped in line for line in library):
            failures.append("the library loaded is not the copy in %s: %s" % (stripped, library))
        elif debugger == "gdb" and not any("(*)" in line for line in library):
            failures.append("the library loaded has debug information: %s" % library)
    cases = expectations(debugger, emulator is not None)
    for key, expected in cases:
        if shown.get(key) != expected:
            failures.append("%s:\n  expected: %r\n  shown:    %r" % (key, expected, shown.get(key)))
    if failures:
        print(output)
        print("\n".join(failures))
        return 1
    print("%s shows the %d cases as expected" % (debugger, len(cases)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
