#!/usr/bin/env python3
"""tools/check_test_names against small test files: what it must flag and what it must let pass. The
product's names come from the checkout's own src/launch/product.h, so this file spells none."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHECK = os.path.join(ROOT, "tools", "check_test_names")


def constants(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return dict(re.findall(r'\b(k\w+)\s*=\s*"([^"]+)"', f.read()))


PRODUCT = constants("src/launch/product.h")
NAMES = {
    "game": PRODUCT["kGameFileName"],
    "title": PRODUCT["kWindowTitle"],
    "caption": PRODUCT["kMessageCaption"],
    "instance": PRODUCT["kInstanceName"],
    "desktop": PRODUCT["kDesktopName"],
    "class": constants("src/ui/layout.h")["kWindowClass"],
    "designer": constants("src/ui/layout.h")["kWindowClass"][1:],
}

# (file name, its text with {name} for the product's names, the lines it must report); no line:
# the file passes.
CASES = [
    ("plain.cpp", 'EXPECT_EQ(box, "File {game} not found!");', [1]),
    ("wide.cpp", 'x();\nEXPECT_EQ(Text(w), L"{title}");', [2]),
    ("raw.cpp", 'const char* c = R"x(C:\\Games\\{game} -width)x";', [1]),
    ("raw_lines.cpp", 'f(R"(\nfirst\n{instance})");\ng("{desktop}");', [1, 4]),
    ("class.cpp", 'Find(L"{class}");\nFind("{designer}");', [1, 2]),
    ("escaped.cpp", 'f("a \\" {caption}");', [1]),
    ("comment.cpp", '// copied in as "{game}"\n/* "{title}"\n "{desktop}" */\nf(kGame);', []),
    ("identifier.cpp", "ui::{class} form;  // the class, not a text", []),
    ("digits.cpp", "int n = 1'000'000; f(\"{game}\");", [1]),
    ("exempt.cpp", '// The manifest\'s own identity, not a product name.\nf("{title}");\ng("{title}");', [3]),
    ("CMakeLists.txt", '# a stand-in for "{game}"\nadd_test(NAME x COMMAND x "{game}")', [2]),
    ("names.cpp", 'f(test_support::kGame + " -x", kTitle);', []),
]


class CheckTestNamesTest(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, text, lines in CASES:
                with self.subTest(file=name):
                    path = os.path.join(folder, name)
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(text.format(**NAMES) + "\n")
                    result = subprocess.run([CHECK, path], capture_output=True, text=True)
                    reported = sorted({int(line.split(":")[1]) for line in result.stdout.splitlines()})
                    self.assertEqual(result.returncode, 1 if lines else 0, result.stdout + result.stderr)
                    self.assertEqual(reported, lines, result.stdout)

    def test_the_names_of_the_support_header_pass_and_the_checkout_passes(self):
        result = subprocess.run([CHECK], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    sys.exit(unittest.main())
