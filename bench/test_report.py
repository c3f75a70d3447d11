# SPDX-License-Identifier: MIT
"""Checks of bench/report's arithmetic and verdicts on small saved runs, without running any
benchmark. With the interpreter bench/report names (it needs python3-matplotlib):

    /usr/bin/python3 -m unittest discover -s bench -p 'test_*.py'
"""

import importlib.machinery
import json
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


def saved_run(rows):
    """A results file of (name, [[ns of each repetition] for each process])."""
    benchmarks = [entry(name, ns, r + 1) for name, processes in rows
                  for r, repetitions in enumerate(processes) for ns in repetitions]
    context = {"mintow_report": {"rounds": 3, "repetitions": 3, "min_time": 0.1, "cpu": 3,
                                 "commit": "abc", "binaries": ["mintow_bench"], "modes": {},
                                 "load_average": []}}
    return {"context": context, "benchmarks": benchmarks}


class Report(unittest.TestCase):
    def load(self, rows):
        with tempfile.TemporaryDirectory() as scratch:
            path = Path(scratch) / "run.json"
            path.write_text(json.dumps(saved_run(rows)))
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

    def test_a_goal_whose_call_is_missing_is_reported_unmet(self):
        results = self.load([("ArrayAssign-int32/Vector/1000", [[1.0]])])
        (v,) = report.verdicts(results)
        self.assertIsNone(v.ratio)
        self.assertFalse(v.met)
        self.assertIn("| ArrayAssign-int32 | typed wrapper ÷ std::vector | ≤ 1.20, worst n | "
                      "not measured | **no** |", report.goal_table([v]))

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


if __name__ == "__main__":
    unittest.main()
