# SPDX-License-Identifier: MIT
"""Checks of bench/report's arithmetic and verdicts on small saved runs, without running any
benchmark. With the interpreter bench/report names (it needs python3-matplotlib):

    /usr/bin/python3 -m unittest discover -s bench -p 'test_*.py'
"""

import importlib.machinery
import json
import os
import subprocess
import sys
import tempfile
import types
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
LOADER = importlib.machinery.SourceFileLoader("report", str(HERE / "report"))
report = types.ModuleType("report")
report.__file__ = str(HERE / "report")
LOADER.exec_module(report)


def entry(name, ns, round_):
    return {"run_name": name, "run_type": "iteration", "items_per_second": 1e9 / ns,
            "mintow_round": round_}


def saved_run(rows, counts=None):
    """A results file of (name, [[ns of each repetition] for each process]), with the
    instructions per item of {name: count} if given."""
    benchmarks = [entry(name, ns, r + 1) for name, processes in rows
                  for r, repetitions in enumerate(processes) for ns in repetitions]
    context = {"mintow_report": {"rounds": 3, "repetitions": 3, "min_time": 0.1, "cpu": 3,
                                 "commit": "abc", "binaries": ["mintow_bench"], "modes": {},
                                 "load_average": []}}
    run = {"context": context, "benchmarks": benchmarks}
    if counts is not None:
        run["mintow_counts"] = counts
    return run


class Report(unittest.TestCase):
    def load(self, rows, counts=None):
        with tempfile.TemporaryDirectory() as scratch:
            path = Path(scratch) / "run.json"
            path.write_text(json.dumps(saved_run(rows, counts)))
            return report.load(path)

    def test_figure_is_the_median_of_the_processes_medians(self):
        # Pooling the nine repetitions would give 10; the processes' medians are 2, 10, 11.
        results = self.load([("Get/Mintow/1000", [[1, 2, 30], [10, 10, 10], [11, 11, 40]])])
        self.assertEqual(results.get("Get", "Mintow", 1000), 10)
        self.assertEqual(results.spread("Get", "Mintow", 1000), 4.5)
        self.assertEqual(report.figure(results, "Get", "Mintow", 1000), "10 ±45.0%")

    def test_a_ratio_is_the_median_of_the_rounds_ratios(self):
        # Round by round 2, 1 and 2; the medians alone (4 and 4) would give 1.
        results = self.load([("Get/Mintow/1000", [[2], [4], [8]]),
                             ("Get/Floor/1000", [[1], [4], [4]])])
        self.assertEqual(results.ratio("Get", "Mintow", "Floor", 1000), (2, 0.25))
        self.assertIn("| 1,000 | 4 ±75.0% | 4 ±37.5% (2.00) |",
                      report.table(results, report.by_name("Get")))

    def test_verdicts(self):
        # (subject ns, reference ns at each n) -> (met, worst ratio, its n)
        cases = [
            ((1.10, 1.0), (1.0, 1.0), True, 1.10, 1000),      # at the limit is met
            ((1.0, 1.2), (1.0, 1.0), False, 1.2, 100000),    # the worst n is judged
            ((0.9, 0.9), (1.0, 1.0), True, 0.9, 100000),
        ]
        for mine, floor, met, worst, at in cases:
            with self.subTest(mine=mine, floor=floor):
                results = self.load(
                    [(f"Get/Mintow/{n}", [[t]]) for n, t in zip((1000, 100000), mine)] +
                    [(f"Get/Floor/{n}", [[t]]) for n, t in zip((1000, 100000), floor)])
                (v,) = [v for v in report.verdicts(results) if v.workload.name == "Get"]
                self.assertEqual((v.met, v.n), (met, at))
                self.assertAlmostEqual(v.ratio, worst)

    def test_a_limit_inside_the_ratios_spread_is_marked(self):
        # Ratios 1.12 ±5% and 1.12 ±1% against the limit 1.10.
        for processes, mark in (([[1.12 * 0.95], [1.12], [1.12 * 1.05]], True),
                                ([[1.12 * 0.99], [1.12], [1.12 * 1.01]], False)):
            with self.subTest(mark=mark):
                results = self.load([("Get/Mintow/1000", processes),
                                     ("Get/Floor/1000", [[1.0], [1.0], [1.0]])])
                (v,) = report.verdicts(results)
                self.assertEqual((v.met, v.unsettled), (False, mark))
                self.assertEqual("within the spread" in report.goal_table([v]), mark)

    def test_the_count_decides_only_where_the_time_is_unsettled(self):
        # Time ratio 1.12 against the limit 1.10, its spread ±5% (unsettled) or ±1% (settled);
        # instructions 1.05 or 1.20 per item against the floor's 1.
        unsettled = [[1.12 * 0.95], [1.12], [1.12 * 1.05]]
        settled = [[1.12 * 0.99], [1.12], [1.12 * 1.01]]
        cases = [
            (unsettled, 1.05, True, "instructions", True),
            (unsettled, 1.20, False, "instructions", False),
            (settled, 1.05, False, "time", True),
            (settled, 1.20, False, "time", False),
        ]
        for processes, mine, met, decided, disagree in cases:
            with self.subTest(settled=processes is settled, count=mine):
                results = self.load([("Get/Mintow/1000", processes),
                                     ("Get/Floor/1000", [[1.0], [1.0], [1.0]])],
                                    {"Get/Mintow/1000": mine, "Get/Floor/1000": 1.0})
                (v,) = report.verdicts(results)
                self.assertEqual((v.met, v.decided_by, v.disagree), (met, decided, disagree))
                self.assertAlmostEqual(v.count_ratio, mine)
                self.assertIn(f"| {mine:.2f} |", report.goal_table([v]))
                self.assertEqual(bool(report.placement(results, [v])), disagree)

    def test_counts_stand_beside_the_times(self):
        results = self.load([("Get/Mintow/1000", [[8.0]]), ("Get/Floor/1000", [[8.0]])],
                            {"Get/Mintow/1000": 12.5, "Get/Floor/1000": 10.0})
        self.assertIn("| 1,000 | 8 ±0.0% [12.5 insn] | 8 ±0.0% [10 insn] (1.00) |",
                      report.table(results, report.by_name("Get")))

    def test_a_goal_whose_call_is_missing_is_reported_unmet(self):
        results = self.load([("ArrayAssign-int32/Vector/1000", [[1.0]])])
        (v,) = report.verdicts(results)
        self.assertIsNone(v.ratio)
        self.assertFalse(v.met)
        self.assertIn("| ArrayAssign-int32 | typed wrapper ÷ std::vector | ≤ 1.20, worst n | "
                      "not measured | not counted | **no** |", report.goal_table([v]))

    def test_a_goal_can_judge_another_column(self):
        results = self.load([("TypedGet/Typed/1000", [[1.0]]),
                             ("TypedGet/Checked/1000", [[2.0]]),
                             ("TypedGet/Inline/1000", [[1.0]])])
        ratios = {v.subject: v.ratio for v in report.verdicts(results)}
        self.assertEqual(ratios, {"Typed": 1.0, "Checked": 2.0})
        # The checked column's bracket is that same ratio, as the prose quotes it.
        self.assertIn("| 1,000 | 1 ±0.0% | 2 ±0.0% (2.00) | 1 ±0.0% (1.00) |",
                      report.table(results, report.by_name("TypedGet")))

    def test_every_workload_has_a_goal_and_a_unique_name(self):
        names = [w.name for w in report.WORKLOADS]
        self.assertEqual(len(names), len(set(names)))
        self.assertEqual([w.name for w in report.WORKLOADS if not w.goals], [])

    def test_the_report_is_written_from_a_saved_run(self):
        results = self.load([("Get/Mintow/1000", [[8.0], [9.0]]),
                             ("Get/Floor/1000", [[8.0], [8.0]])])
        with tempfile.TemporaryDirectory() as scratch:
            report.write(results, Path(scratch))
            text = (Path(scratch) / "benchmarks.md").read_text()
        self.assertIn("| 1,000 | 8.5 ±5.9% | 8 ±0.0% (1.06) |", text)
        self.assertIn("Commit measured: abc", text)


def every_row():
    """The rows a complete run must have: each workload's judged row and every row its goals
    are judged against."""
    return {(w.name, i) for w in report.WORKLOADS
            for i in [w.subject] + [g.reference for g in w.goals] +
            [g.subject for g in w.goals if g.subject]}


class RowsAgainstWorkloads(unittest.TestCase):
    def test_disagreements(self):
        full = every_row()
        without_glib = {r for r in full if r[1] != "GLib"}
        # (rows, complete, the rows or workloads named, one per line; none: they agree)
        cases = [
            ("every row", full, True, []),
            ("no GLib rows at all: a build without glib-2.0", without_glib, True, []),
            ("a workload not run", {r for r in full if r[0] != "TypedSet"}, True,
             ["TypedSet: a workload the report knows that the benchmarks do not run"]),
            ("a workload the report does not know", full | {("TypedFill", "Typed"),
                                                            ("TypedFill", "Inline")}, True,
             ["TypedFill: a workload the benchmarks run (TypedFill/Inline, TypedFill/Typed) "
              "that the report does not know"]),
            ("an implementation the report does not know", full | {("Get", "Deque")}, True,
             ["Get/Deque: an implementation the report does not know"]),
            ("a goal's reference row not run", full - {("Get", "Floor")}, True,
             ["Get/Floor: the row that the goal Mintow ÷ floor is judged against, which the "
              "benchmarks do not run"]),
            ("one workload's GLib row not run", full - {("FrontInsertRemove", "GLib")}, True,
             ["FrontInsertRemove/GLib"]),
            # A judged row may be missing: the build lacks the call, and the goal says so.
            ("a judged row not run", full - {("ArrayAssign-int32", "Typed")}, True, []),
            ("a filtered run is checked for unknown names only",
             {("Get", "Mintow"), ("Nope", "Mintow")}, False, ["Nope: a workload"]),
        ]
        for what, rows, complete, named in cases:
            with self.subTest(what):
                lines = report.mismatches(rows, complete)
                self.assertEqual(len(lines), len(named), lines)
                for line, name in zip(lines, named):
                    self.assertTrue(line.startswith(name), line)

    def test_the_report_stops_before_anything_runs_or_is_written(self):
        listed = sorted(f"{w}/{i}/1000" for w, i in every_row() if w != "TypedSet")
        with tempfile.TemporaryDirectory() as scratch:
            scratch = Path(scratch)
            # A benchmark executable that lists its rows and, asked to run one, leaves a mark.
            binary = scratch / "mintow_bench"
            binary.write_text("#!/bin/sh\n"
                              "[ \"$1\" = --benchmark_list_tests=true ] || touch \"$0.ran\"\n"
                              f"printf '%s\\n' {' '.join(listed)}\n")
            binary.chmod(0o755)
            saved = scratch / "run.json"
            saved.write_text(json.dumps(saved_run([(name, [[1.0]]) for name in listed])))
            for source, options in (("the benchmarks mintow_bench",
                                     ["--binary", str(binary), "--no-counts", "--cpu", "0"]),
                                    (f"the saved run {saved}", ["--json", str(saved)])):
                with self.subTest(source):
                    done = subprocess.run(
                        [sys.executable, str(HERE / "report"), *options,
                         "--out-dir", str(scratch / "out")],
                        capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
                    self.assertEqual(done.returncode, 1, done.stderr)
                    self.assertIn(f"bench/report: the rows of {source} and the workloads the "
                                  "report knows (WORKLOADS in bench/report) disagree:\n"
                                  "  TypedSet: a workload the report knows that the benchmarks "
                                  "do not run\n", done.stderr)
                    self.assertFalse((scratch / "mintow_bench.ran").exists())
                    self.assertFalse((scratch / "out").exists())


if __name__ == "__main__":
    unittest.main()
