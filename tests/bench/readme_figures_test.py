#!/usr/bin/env python3
"""The rules by which bench/readme-figures.sh compares the figures it makes with those README.md and
docs/*.md give (bench/readme_figures.py), each shown on small documents: a table of rows, each a
figure line as the documents give it, as it is made now, and whether it moved.

Run by ctest; needs python3 alone."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import readme_figures  # noqa: E402


def document(folder, name, text):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    return path


def block(part, *lines):
    return "<!-- figures: %s -->\n```text\n%s\n```\n" % (part, "\n".join(lines))


class Compared:
    """compare() of a part's output beside documents: its status, what it printed, the first
    document as it left it and the check of them all then."""

    def __init__(self, texts, part, output, update=False):
        with tempfile.TemporaryDirectory() as folder:
            paths = [document(folder, name, text) for name, text in texts]
            made = document(folder, "made.txt", "\n".join(output) + "\n")
            said = io.StringIO()
            with contextlib.redirect_stdout(said):
                self.status = readme_figures.compare(part, made, paths, update)
            self.said = said.getvalue()
            with open(paths[0]) as f:
                self.text = f.read()
            self.checked = readme_figures.check(paths)


class FigureRules(unittest.TestCase):
    # Each row: the documents' line, the line made now, whether it moved. Rows name the fault they
    # catch where the comparison before these rules let it pass.
    ROWS = [
        # A count moved by one: within 3 %, so it used to agree (446 build steps where 448 are built).
        ("make run, its build: 448 build steps", "make run, its build: 448 build steps", False),
        ("make run, its build: 446 build steps", "make run, its build: 448 build steps", True),
        ("latency of bayrender at 44.1 kHz: 18871 frames", "latency of bayrender at 44.1 kHz: 18872 frames", True),
        ("x, its tests: 67 tests of 67 passed", "x, its tests: 66 tests of 67 passed", True),
        ("x, its tests: 67 tests of 67 passed", "x, its tests: 67 tests of 68 passed", True),
        # A number in the label is a setting: it used to be compared as a figure within 3 %.
        ("a sine at 86 Hz corrected in 400 ms, the correction: 26.1 cents",
         "a sine at 88 Hz corrected in 400 ms, the correction: 26.1 cents", True),
        ("a sine at 86 Hz corrected in 400 ms, the correction: 26.1 cents",
         "a sine at 86 Hz corrected in 400 ms, the correction: 26.5 cents", False),
        ("a sine at 86 Hz corrected in 400 ms, the correction: 26.1 cents",
         "a sine at 86 Hz corrected in 400 ms, the correction: 27.1 cents", True),
        # Any other figure within 3 %, a band of such figures end by end: an overlap of the bands
        # is no agreement for the engine's readings.
        ("start-up page faults, x: 1157", "start-up page faults, x: 1190", False),
        ("start-up page faults, x: 1157", "start-up page faults, x: 1200", True),
        ("start-up page faults, x: 1157", "start-up page faults, x: 1157 frames", True),
        ("the A4, corrected: +2 to +80 cents of A4", "the A4, corrected: +2 to +80 cents of A4", False),
        ("the A4, corrected: +2 to +80 cents of A4", "the A4, corrected: +2 to +90 cents of A4", True),
        ("the A4, the most correction: 0.0 cents", "the A4, the most correction: 0.1 cents", True),
        # A time or a ratio is a band, compared by overlap, across units: a band in other units
        # used to be reported as a line missing, and agreed with nothing.
        ("AUViewFullFrame, CPU: 1.1 to 1.85 ms", "AUViewFullFrame, CPU: 672 to 695 us", True),
        ("AUViewFullFrame, CPU: 1.1 to 1.85 ms", "AUViewFullFrame, CPU: 950 to 1200 us", False),
        ("make test, held to 2 processors: 66.0 minutes", "make test, held to 2 processors: 1.1 hours", False),
        ("make test, held to 2 processors: 66.0 to 70.0 minutes", "make test, held to 2 processors: 71.0 minutes", True),
        ("ratio of speed over fat1, round by round: 0.65 to 1.19", "ratio of speed over fat1, round by round: 1.2 to 1.3",
         True),
        ("ratio of speed over fat1, round by round: 0.65 to 1.19", "ratio of speed over fat1, round by round: 0.9 to 1.3",
         False),
        ("make test, the longest test entry: 31 s (tests_a)", "make test, the longest test entry: 31 s (tests_b)", True),
        # A peak memory too, by the page cache's spread: the same render peaked at 18716 and 17308
        # kB in two runs on one machine, and was compared within 3 %.
        ("peak memory, to a file: 17308 to 18716 kB", "peak memory, to a file: 17344 to 17440 kB", False),
        ("peak memory, to a file: 17308 to 18716 kB", "peak memory, to a file: 19300 to 19500 kB", True),
        ("peak memory, to a file: 16.9 to 18.3 MB", "peak memory, to a file: 17344 to 17440 kB", False),
        ("peak memory, to a file: 16.9 to 18.3 MB", "peak memory, to a file: 17344 to 17440 s", True),
    ]

    def test_each_figure_is_compared_by_its_rule(self):
        for theirs, ours, moved in self.ROWS:
            with self.subTest(theirs=theirs, ours=ours):
                compared = Compared([("README.md", block("engine", theirs))], "engine", [ours])
                self.assertEqual(compared.status, 1 if moved else 0, compared.said)

    def test_a_moved_band_in_other_units_is_named_as_moved_and_not_as_missing(self):
        compared = Compared([("README.md", block("benchmarks", "AUViewFullFrame, CPU: 1.1 to 1.85 ms"))], "benchmarks",
                            ["  AUViewFullFrame, CPU: 672 to 695 us"])
        self.assertIn("moved   AUViewFullFrame, CPU: 1.1 to 1.85 ms\n          now: 672 to 695 us", compared.said)
        self.assertNotIn("in no block", compared.said)

    def test_command_lines_bounds_and_headings_are_no_figures(self):
        compared = Compared([("README.md", block("hosts", "Memory, a render of 20 minutes", "x: 5 kB"))], "hosts",
                            ["== bench/measure-hosts.sh --runs 3", "   (load average 3.1 2.0 1.0)",
                             "Memory, a render of 21 minutes", "  ok      x: stdout minus file (kB): 52 (at most 2048)",
                             "  FAILED  y: 9 (at most 1)", "x: 5 kB"])
        self.assertEqual(compared.status, 0, compared.said)


class FiguresInEveryDocument(unittest.TestCase):
    def test_a_part_is_its_blocks_in_every_document_and_a_changed_docs_block_moves(self):
        readme = "Intro\n" + block("engine", "a: 1 frames")
        docs = "More\n" + block("engine", "b: 2.00 s", "c: 100 cents")
        agreed = Compared([("README.md", readme), ("docs/m.md", docs)], "engine", ["a: 1 frames", "b: 2.00 s", "c: 101 cents"])
        self.assertEqual(agreed.status, 0, agreed.said)
        changed = Compared([("README.md", readme), ("docs/m.md", docs.replace("100 cents", "110 cents"))], "engine",
                           ["a: 1 frames", "b: 2.00 s", "c: 101 cents"])
        self.assertEqual(changed.status, 1)
        self.assertIn("moved   c: 110 cents", changed.said)
        missing = Compared([("README.md", readme), ("docs/m.md", docs)], "engine", ["a: 1 frames", "b: 2.00 s"])
        self.assertIn("not made now: c: 100 cents", missing.said)
        self.assertEqual(missing.status, 1)

    def test_a_label_that_stands_twice_in_a_part_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            paths = [document(folder, "README.md", block("engine", "a: 1 frames")),
                     document(folder, "docs/m.md", block("engine", "a: 1 frames"))]
            self.assertEqual(readme_figures.check(paths), ["the blocks of engine: the label \"a\" stands twice"])
            with self.assertRaises(SystemExit):
                readme_figures.compare("engine", paths[0], paths)


class FiguresInProse(unittest.TestCase):
    BLOCK = block("engine", "210 Hz, clipped: 837 samples", "latency: 18871 frames")

    def check(self, prose):
        with tempfile.TemporaryDirectory() as folder:
            return readme_figures.check([document(folder, "README.md", self.BLOCK),
                                         document(folder, "docs/m.md", prose)])

    def test_a_figure_in_prose_is_its_lines_figure(self):
        rows = [
            ("It clips 837 samples<!-- figure engine: 210 Hz, clipped --> of a second.\n", None),
            # A figure of the prose used to be compared with nothing: 838 passed.
            ("It clips 838 samples<!-- figure engine: 210 Hz, clipped --> of a second.\n", "and the block gives 837 samples"),
            ("It clips 837<!-- figure engine: 210 Hz, clipped --> samples.\n", "and the block gives 837 samples"),
            ("It is 837 samples<!-- figure engine: 211 Hz, clipped -->.\n", "which no block holds"),
            ("A block's own line is no quote:\n```text\n836 samples<!-- figure engine: 210 Hz, clipped -->\n```\n", None),
        ]
        for prose, failure in rows:
            with self.subTest(prose=prose):
                failures = self.check(prose)
                if failure is None:
                    self.assertEqual(failures, [])
                else:
                    self.assertEqual(len(failures), 1, failures)
                    self.assertIn("docs/m.md line 1" if "```" not in prose else "", failures[0])
                    self.assertIn(failure, failures[0])


class Update(unittest.TestCase):
    def test_update_writes_the_figures_made_now_into_the_blocks_and_the_quotes(self):
        readme = (block("clean", "make run, its build: 446 build steps", "make test, held to 2 processors: 66.0 minutes",
                        "peak: 18760 kB", "page faults: 1157", "longest: 33 s (a)")
                  + "It builds 446 build steps<!-- figure clean: make run, its build --> in\n"
                  + "66.0 minutes<!-- figure clean: make test, held to 2 processors -->.\n")
        compared = Compared([("README.md", readme)], "clean",
                            ["make run, its build: 448 build steps", "make test, held to 2 processors: 70.04 minutes",
                             "peak: 18800 kB", "page faults: 1160", "longest: 40 s (b)", "new line: 3 s"], update=True)
        self.assertEqual(compared.status, 1)
        self.assertIn("in no block: new line: 3 s", compared.said)
        text = compared.text
        self.assertIn("make run, its build: 448 build steps\n", text)
        self.assertIn("make test, held to 2 processors: 66.0 to 70.0 minutes\n", text)
        self.assertIn("peak: 18760 to 18800 kB\n", text)
        self.assertIn("page faults: 1160\n", text)
        self.assertIn("longest: 40 s (b)\n", text)
        self.assertIn("It builds 448 build steps<!-- figure clean: make run, its build --> in\n", text)
        self.assertIn("66.0 to 70.0 minutes<!-- figure clean: make test, held to 2 processors -->.", text)
        self.assertEqual(compared.checked, [])


class SettingsShown(unittest.TestCase):
    def test_the_settings_rendered_are_those_the_documents_show(self):
        with tempfile.TemporaryDirectory() as folder:
            readme = document(folder, "README.md", (
                "```sh\nbuild/release/hosts/bayrender/bayrender out/take.wav /dev/null pitchCorrectionOnOff=On key=E \\\n"
                "    \"sourceType=Male (D2 - B4)\" detune=-20 --pitch out/take-pitch.csv   # the A4's rows\n```\n"
                "```sh\nhost=build/release/hosts/cantorel-host/cantorel-host\n$host render out/in.wav out/out.wav --type pmRT --midi A3@0\n```\n"))
            self.assertEqual(readme_figures.shown_settings([readme], "bayrender", "detune=-20"),
                             ["pitchCorrectionOnOff=On", "key=E", "sourceType=Male (D2 - B4)", "detune=-20",
                              "--pitch", "out/take-pitch.csv"])
            self.assertEqual(readme_figures.shown_settings([readme], "cantorel-host", "A3@0"),
                             ["--type", "pmRT", "--midi", "A3@0"])
            with self.assertRaises(SystemExit):
                readme_figures.shown_settings([readme], "bayrender", "detune=+20")


if __name__ == "__main__":
    unittest.main()
