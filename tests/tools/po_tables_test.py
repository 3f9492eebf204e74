#!/usr/bin/env python3
"""cmake/po-tables, which makes the translators' .po files into the programs' tables and the menu
entry's translated keys: what it reads of a .po file, what it leaves out, and what fails the build."""
import importlib.machinery
import importlib.util
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TOOL = os.path.join(ROOT, "cmake", "po-tables")
_loader = importlib.machinery.SourceFileLoader("po_tables", TOOL)
_spec = importlib.util.spec_from_loader("po_tables", _loader)
po_tables = importlib.util.module_from_spec(_spec)
_loader.exec_module(po_tables)

HEADER = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'

# (case, .po body after the header, the translations it gives as (context, English, translated)).
READ_CASES = [
    ("plain", 'msgid "Windowed"\nmsgstr "Fenster"\n', [("", "Windowed", "Fenster")]),
    ("context", 'msgctxt "group"\nmsgid "Main settings"\nmsgstr "Haupt"\n',
     [("group", "Main settings", "Haupt")]),
    ("same text, two contexts", 'msgctxt "button"\nmsgid "OK"\nmsgstr "A"\n\nmsgid "OK"\nmsgstr "B"\n',
     [("button", "OK", "A"), ("", "OK", "B")]),
    ("continued lines", 'msgid ""\n"Press OK "\n"to go on."\nmsgstr ""\n"Weiter "\n"mit OK."\n',
     [("", "Press OK to go on.", "Weiter mit OK.")]),
    ("escapes", r'msgid "Unable to start \"%s\": %s\n\ttab\\"' "\n"
     r'msgstr "\342\200\236%s\342\200\234 \x41: %s\n\ttab\\"' "\n",
     [("", 'Unable to start "%s": %s\n\ttab\\', "\u201e%s\u201c A: %s\n\ttab\\")]),
    ("UTF-8 as it is", 'msgid "Launch"\nmsgstr "起動"\n', [("", "Launch", "起動")]),
    ("empty msgstr: the English text stays", 'msgid "VSync"\nmsgstr ""\n', []),
    ("fuzzy: the English text stays",
     '#, fuzzy\nmsgid "Windowed"\nmsgstr "Fenster"\n\nmsgid "VSync"\nmsgstr "VSync"\n',
     [("", "VSync", "VSync")]),
    ("fuzzy among other flags", '#, c-format, fuzzy\nmsgid "File %s not found!"\nmsgstr "Datei %s weg"\n', []),
    ("not fuzzy: c-format alone", '#, c-format\nmsgid "File %s not found!"\nmsgstr "Datei %s weg"\n',
     [("", "File %s not found!", "Datei %s weg")]),
    ("comments and obsolete entries", '# translator\n#. extracted\n#: src/ui/form.cpp:1\n'
     'msgid "Windowed"\nmsgstr "Fenster"\n\n#~ msgid "Old"\n#~ msgstr "Alt"\n',
     [("", "Windowed", "Fenster")]),
    ("reordered placeholders", 'msgid "Unable to start \\"%s\\": %s"\nmsgstr "%2$s (%1$s)"\n',
     [("", 'Unable to start "%s": %s', "%2$s (%1$s)")]),
    ("a literal percent is no placeholder", 'msgid "100%% %s"\nmsgstr "%s 100 %%"\n',
     [("", "100%% %s", "%s 100 %%")]),
]

# (case, .po body, a part of the error message): the build fails.
FAIL_CASES = [
    ("placeholder lost", 'msgid "File %s not found!"\nmsgstr "Datei nicht gefunden!"\n', "placeholders"),
    ("placeholder added", 'msgid "Windowed"\nmsgstr "Fenster %s"\n', "placeholders"),
    ("placeholder of another kind", 'msgid "File %s not found!"\nmsgstr "Datei %d fehlt"\n', "placeholders"),
    ("placeholders swapped without positions", 'msgid "%s: %d"\nmsgstr "%d: %s"\n', "placeholders"),
    ("an unquoted string", 'msgid Windowed\nmsgstr "Fenster"\n', "quoted"),
    ("an unknown escape", 'msgid "Windowed"\nmsgstr "Fen\\qster"\n', "escape"),
    ("plural forms", 'msgid "one"\nmsgid_plural "many"\nmsgstr[0] "a"\n', "plural"),
    ("a text translated twice", 'msgid "A"\nmsgstr "B"\n\nmsgid "A"\nmsgstr "C"\n', "twice"),
    ("msgstr missing", 'msgid "A"\n\nmsgid "B"\nmsgstr "C"\n', "msgstr"),
]


def decode_cpp(literal):
    """The bytes of one C++ string literal as po-tables writes them, as UTF-8 text."""
    body = literal[1:-1]
    out = bytearray()
    i = 0
    while i < len(body):
        if body[i] == "\\":
            if body[i + 1] in '"\\':
                out.append(ord(body[i + 1]))
                i += 2
            else:
                out.append(int(body[i + 1:i + 4], 8))
                i += 4
        else:
            out.append(ord(body[i]))
            i += 1
    return out.decode("utf-8")


class PoTablesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def po(self, body, name="de.po", header=HEADER):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(header + body)
        return path

    def run_tool(self, *args):
        return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)

    def test_what_a_po_file_gives(self):
        for case, body, expected in READ_CASES:
            with self.subTest(case):
                self.assertEqual(po_tables.translations(self.po(body)), expected)

    def test_what_fails_the_build(self):
        out = os.path.join(self.folder.name, "catalogs.cpp")
        for case, body, message in FAIL_CASES:
            with self.subTest(case):
                result = self.run_tool("--cpp", out, self.po(body))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertIn("de.po:", result.stderr)  # the file and line to fix
                self.assertFalse(os.path.exists(out))

    def test_a_file_in_another_charset_fails(self):
        path = os.path.join(self.folder.name, "de.po")
        with open(path, "wb") as f:
            f.write(b'msgid "Windowed"\nmsgstr "Fenstermodus f\xfcr"\n')
        result = self.run_tool("--cpp", os.path.join(self.folder.name, "out.cpp"), path)
        self.assertEqual(result.returncode, 1)
        self.assertIn("UTF-8", result.stderr)
        declared = self.po('msgid "A"\nmsgstr "B"\n',
                           header='msgid ""\nmsgstr "Content-Type: text/plain; charset=ISO-8859-1\\n"\n\n')
        self.assertEqual(self.run_tool("--cpp", os.path.join(self.folder.name, "out.cpp"), declared).returncode, 1)

    def test_the_tables_hold_each_language_by_its_file_name(self):
        de = self.po('msgctxt "group"\nmsgid "Main settings"\nmsgstr "Haupt \\"1\\" \\\\ ?"\n')
        ja = self.po('msgid "Launch"\nmsgstr "起動"\n', name="ja.po")
        empty = self.po('msgid "Launch"\nmsgstr ""\n', name="zh_TW.po")
        out = os.path.join(self.folder.name, "catalogs.cpp")
        result = self.run_tool("--cpp", out, ja, empty, de)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out, encoding="ascii") as f:  # every other byte escaped
            source = f.read()
        literals = [decode_cpp(m) for m in re.findall(r'"(?:[^"\\]|\\.)*"', source)]
        self.assertIn("ui/catalogs.h", literals)
        # The catalogs in the order of their codes, each with a translation a key (none: nullptr).
        catalog_list = source[source.index("kAll[]"):]
        self.assertEqual([decode_cpp(m) for m in re.findall(r'\{("[^"]*"),', catalog_list)], ["de", "ja", "zh_TW"])
        keys = source[source.index("kKeys[]"):source.index("};", source.index("kKeys[]"))]
        self.assertEqual([decode_cpp(m) for m in re.findall(r'"(?:[^"\\]|\\.)*"', keys)],
                         ["", "Launch", "group", "Main settings"])
        ja_table = source[source.index("k_ja[]"):source.index("};", source.index("k_ja[]"))]
        self.assertEqual(ja_table.split("{", 1)[1].split(), ['"\\350\\265\\267\\345\\213\\225",', "nullptr,"])
        zh_table = source[source.index("k_zh_TW[]"):source.index("};", source.index("k_zh_TW[]"))]
        self.assertEqual(zh_table.split("{", 1)[1].split(), ["nullptr,", "nullptr,"])
        self.assertIn("Haupt \"1\" \\ ?", literals)
        self.assertIn("起動", literals)
        self.assertNotIn("??", source)  # no trigraph can form

    def test_the_menu_entry_gets_each_languages_keys(self):
        template = os.path.join(self.folder.name, "entry.desktop")
        with open(template, "w", encoding="utf-8") as f:
            f.write("[Desktop Entry]\nName=Game Launcher\nComment=The game's launcher\nExec=x\n\n"
                    "[Desktop Action Settings]\nName=Settings\nExec=y\n")
        menu = 'msgctxt "menu entry"\nmsgid "%s"\nmsgstr "%s"\n\n'
        de = self.po(menu % ("Settings", "Einstellungen") + menu % ("Game Launcher", "Spielstarter")
                     + 'msgid "Settings"\nmsgstr "not the menu\'s"\n')
        ja = self.po(menu % ("The game's launcher", "ゲームのランチャー"), name="ja.po")
        out = os.path.join(self.folder.name, "out.desktop")
        result = self.run_tool("--desktop", template, out, ja, de)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out, encoding="utf-8") as f:
            self.assertEqual(f.read(),
                             "[Desktop Entry]\nName=Game Launcher\nName[de]=Spielstarter\n"
                             "Comment=The game's launcher\nComment[ja]=ゲームのランチャー\nExec=x\n\n"
                             "[Desktop Action Settings]\nName=Settings\nName[de]=Einstellungen\nExec=y\n")


if __name__ == "__main__":
    unittest.main()
