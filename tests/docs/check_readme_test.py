#!/usr/bin/env python3
"""tools/check_readme against small Markdown files: what it must flag and what it must let pass."""
import os
import subprocess
import sys
import tempfile
import unittest

from faults import assert_faults

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHECK = os.path.join(ROOT, "tools", "check_readme")

# (markdown, the faults it must report, each by a piece of its line); no fault: the file passes.
CASES = [
    ("`tools/run` and `tools/test`; `tools/run win64`", []),
    ("```\ncmake --preset linux && cmake --build --preset linux && ctest --preset linux\n```", []),
    ("`src/launch/product.h`, `docs/`, `LICENSE`, `build/linux/launcher`, `build/<preset>/x`", []),
    ("![window](../../../docs/linux-window.png) and [licence](../../../LICENSE#zlib), [web](https://x.org/a)", []),
    ("`tools/nonesuch`", ["command tools/nonesuch"]),
    ("`tools/check_readme.py`", ["command tools/check_readme.py"]),
    ("```\ncmake --preset win16\n```", ["configure preset 'win16'"]),
    ("`cmake --build --preset nope`", ["build preset 'nope'"]),
    ("`ctest --preset win32x`", ["test preset 'win32x'"]),
    ("`src/launch/gone.h` and `docs/NOWHERE.md`", ["src/launch/gone.h does not", "docs/NOWHERE.md does not"]),
    ("`NONESUCH.md`", ["NONESUCH.md does not"]),
    ("[missing](../../../docs/absent.png)", ["link target ../../../docs/absent.png"]),
]


class CheckReadmeTest(unittest.TestCase):
    def run_check(self, markdown):
        # Relative links are taken from the file's own folder: the file lives three folders below the root.
        with tempfile.TemporaryDirectory(dir=os.path.join(ROOT, "tests", "docs")) as folder:
            path = os.path.join(folder, "README.md")
            with open(path, "w", encoding="utf-8") as f:
                f.write(markdown + "\n")
            return subprocess.run([CHECK, path], capture_output=True, text=True)

    def test_cases(self):
        for markdown, faults in CASES:
            with self.subTest(markdown=markdown):
                result = self.run_check(markdown)
                assert_faults(self, result, faults)


if __name__ == "__main__":
    sys.exit(unittest.main())
