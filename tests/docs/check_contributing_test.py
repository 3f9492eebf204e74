#!/usr/bin/env python3
"""tools/check_contributing against small tables and ctest listings: what it must flag and what it
must let pass."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

from faults import assert_faults

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHECK = os.path.join(ROOT, "tools", "check_contributing")

HEADER = "| ctest name | preset | what runs | sources |\n|---|---|---|---|\n"

# (the table's rows as (first cell, presets), the entries ctest lists per preset as {name: TIMEOUT or
# None}, the faults it must report, each by a piece of its line); no fault: they pass.
CASES = [
    ([("`a_tests`", "linux, win64"), ("`b_tests`", "linux")],
     {"linux": {"a_tests": 30, "b_tests": 60}, "win64": {"a_tests": 30}}, []),
    ([("`a_tests`", "linux")], {"linux": {"a_tests": 30, "new_tests": 30}, "win64": {}},
     ["lacks new_tests for the linux preset"]),
    ([("`a_tests`", "linux")], {"linux": {"a_tests": 30}, "win64": {"a_tests": 400}},
     ["lacks a_tests for the win64 preset"]),
    ([("`a_tests`", "linux, win64"), ("`gone_tests`", "linux")], {"linux": {"a_tests": 30}, "win64": {"a_tests": 30}},
     ["names gone_tests for the linux preset"]),
    ([("`a_tests`", "linux, win64")], {"linux": {"a_tests": 30}, "win64": {}},
     ["names a_tests for the win64 preset"]),
    ([("`a_tests`", "linux"), ("`links_no_sdl`", "linux")], {"linux": {"a_tests": 30, "links_no_sdl": None}, "win64": {}},
     ["the ctest entry links_no_sdl has no time limit"]),
    ([("`a_tests`", "linux")], {"linux": {"a_tests": 0}, "win64": {}}, ["a_tests has no time limit"]),
    ([("`a_tests`", "linux, win32")], {"linux": {"a_tests": 30}, "win64": {}}, ["the preset win32 for a_tests"]),
    # A row's name must be the entry's name in backticks, not a mention of it.
    ([("the a_tests entry", "linux")], {"linux": {"a_tests": 30}, "win64": {}}, ["lacks a_tests for the linux"]),
]


def listing(entries):
    """A ctest --show-only=json-v1 listing of `entries`."""
    tests = []
    for name, timeout in entries.items():
        properties = [{"name": "WORKING_DIRECTORY", "value": "/build"}]
        if timeout is not None:
            properties.append({"name": "TIMEOUT", "value": float(timeout)})
        tests.append({"name": name, "command": ["/build/" + name], "properties": properties})
    return json.dumps({"kind": "ctestInfo", "version": {"major": 1, "minor": 0}, "tests": tests})


class CheckContributingTest(unittest.TestCase):
    def run_check(self, rows, listings, text=None):
        with tempfile.TemporaryDirectory() as root:
            if text is None:
                text = "# Contributing\n\n" + HEADER + "".join(
                    f"| {name} | {presets} | x | y |\n" for name, presets in rows) + "\nAfter the table.\n"
            with open(os.path.join(root, "CONTRIBUTING.md"), "w", encoding="utf-8") as f:
                f.write(text)
            arguments = [CHECK, root]
            for preset, entries in listings.items():
                path = os.path.join(root, preset + ".json")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(listing(entries))
                arguments += ["--ctest", f"{preset}={path}"]
            return subprocess.run(arguments, capture_output=True, text=True)

    def test_cases(self):
        for rows, listings, faults in CASES:
            with self.subTest(rows=rows, listings=listings):
                result = self.run_check(rows, listings)
                assert_faults(self, result, faults)

    def test_a_file_without_the_table_fails(self):
        result = self.run_check([], {"linux": {}, "win64": {}}, text="# Contributing\n\nNo table.\n")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("no table", result.stdout)

    def test_the_checkout_passes(self):
        for preset in ("linux", "win64"):
            if not os.path.isfile(os.path.join(ROOT, "build", preset, "CTestTestfile.cmake")):
                self.skipTest(f"build/{preset} is not configured (cmake --preset {preset})")
        result = subprocess.run([CHECK], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    sys.exit(unittest.main())
