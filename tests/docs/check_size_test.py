#!/usr/bin/env python3
"""tools/check_size against files of made-up sizes and budget files of its own: a file at its budget
passes, one byte over fails, and a budget file that holds no single number is an error, not a pass."""
import os
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHECK = os.path.join(ROOT, "tools", "check_size")

# (what the case shows, the budget file's text, the file's size or None for no file, exit code)
CASES = [
    ("under the budget", "1000\n", 999, 0),
    ("at the budget", "1000\n", 1000, 0),
    ("one byte over", "1000\n", 1001, 1),
    ("far over", "1000\n", 300000, 1),
    ("empty file", "1000\n", 0, 0),
    ("comments around the number", "# the shipping file\n\n  # why\n1000\n", 1001, 1),
    ("no file to weigh", "1000\n", None, 1),
    ("no number", "# only a comment\n", 10, 2),
    ("two numbers", "1000\n2000\n", 10, 2),
    ("not a number", "1000 bytes\n", 10, 2),
    ("negative", "-5\n", 10, 2),
]


class CheckSizeTest(unittest.TestCase):
    def test_cases(self):
        for what, budget, size, code in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                budget_file = os.path.join(folder, "budget")
                with open(budget_file, "w", encoding="utf-8") as f:
                    f.write(budget)
                exe = os.path.join(folder, "launcher.exe")
                if size is not None:
                    with open(exe, "wb") as f:
                        f.truncate(size)
                result = subprocess.run([CHECK, exe, budget_file], capture_output=True, text=True)
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                if code == 1 and size is not None:
                    self.assertIn(f"{size - 1000} over", result.stdout)

    def test_the_checkout_has_one_budget(self):
        # The real budget file is read the same way: a missing or broken one would fail every build.
        result = subprocess.run([CHECK, CHECK], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
