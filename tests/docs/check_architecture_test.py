#!/usr/bin/env python3
"""tools/check_architecture against small trees: what it must flag and what it must let pass."""
import os
import subprocess
import sys
import tempfile
import unittest

from faults import assert_faults

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHECK = os.path.join(ROOT, "tools", "check_architecture")

# (the files under src/, the text of docs/ARCHITECTURE.md, the faults it must report, each by a
# piece of its line); no fault: the tree passes.
CASES = [
    (["launch/a.h", "launch/a.cpp"], "`src/` `src/launch/` and `src/launch/a.h`", []),
    (["launch/a.h"], "`src/` `src/launch/`, whose `a.h` is the core", []),
    (["launch/a.h"], "`src/` `src/launch/` and `launch/a.h`", []),
    (["ui/qt/m.h", "ui/qt/m.cpp", "ui/qt/icons/16.png"], "src/ src/ui/ src/ui/qt/ `m.h`", ["folder src/ui/qt/icons/"]),
    (["launch/a.h", "launch/new.h"], "`src/` `src/launch/` and `a.h`", ["header src/launch/new.h"]),
    (["ui/x.h", "ui/win32/y.h"], "`src/` `src/ui/` `x.h`, `y.h`", ["folder src/ui/win32/"]),
    (["ui/view.h", "ui/qt/view.h"], "src/ src/ui/ src/ui/qt/ `view.h` and `ui/qt/view.h`", ["header src/ui/view.h"]),
    (["ui/window.h"], "src/ src/ui/ and tests/ui/window.h or sdl_window.h", ["header src/ui/window.h"]),
    (["demo/game.cpp"], "`src/` and the demo game", ["folder src/demo/"]),
]


class CheckArchitectureTest(unittest.TestCase):
    def run_check(self, files, text):
        with tempfile.TemporaryDirectory() as root:
            for path in files:
                full = os.path.join(root, "src", path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                open(full, "w").close()
            os.makedirs(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "ARCHITECTURE.md"), "w", encoding="utf-8") as f:
                f.write(text + "\n")
            return subprocess.run([CHECK, root], capture_output=True, text=True)

    def test_cases(self):
        for files, text, faults in CASES:
            with self.subTest(files=files, text=text):
                result = self.run_check(files, text)
                assert_faults(self, result, faults)

    def test_the_checkout_passes(self):
        result = subprocess.run([CHECK], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    sys.exit(unittest.main())
