#!/usr/bin/python3
"""The Linux launcher as a screen reader reads and drives it: through the accessibility bus
(at-spi2-core) with Debian's pyatspi, as Orca does.

The test starts its own X server, then runs itself again in private network and process namespaces,
where it starts a session bus, the accessibility bus and each launcher: the launchers' single-instance
lock is this test's alone, and whatever the test started ends with it, however it ends.

Usage (ctest): atspi_test.py LAUNCHER MODULE STUB_GAME GAME_FILE_NAME WINDOW_TITLE MESSAGE_CAPTION
"""
import codecs
import importlib.machinery
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from private_display import private_xvfb  # noqa: E402

# The translations as the build reads them (cmake/po-tables), for the texts a language shows.
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
PO = os.path.join(ROOT, "po")
_loader = importlib.machinery.SourceFileLoader("po_tables", os.path.join(ROOT, "cmake", "po-tables"))
_spec = importlib.util.spec_from_loader("po_tables", _loader)
po_tables = importlib.util.module_from_spec(_spec)
_loader.exec_module(po_tables)

INSIDE = "VORNA_ATSPI_INSIDE"
# Only a safety net against a hang: nothing here measures how long anything takes.
PATIENCE = 30.0

if len(sys.argv) < 7:
    sys.exit(__doc__)
LAUNCHER, MODULE, STUB_GAME, GAME_FILE_NAME, WINDOW_TITLE, MESSAGE_CAPTION = sys.argv[1:7]
del sys.argv[1:7]

# The designed settings, and the window's controls in tab order as a screen reader gets them: role,
# name, description, and the states beyond those every shown, enabled control has.
DESIGNED_INI = (
    "[Settings]\r\nWindowed=0\r\nVSync=1\r\nPostProcess=1\r\nDevMode=0\r\nAutostart=0\r\nNoMusic=0\r\n"
    "Resolution=1920x1080\r\nFPS=60fps\r\nLanguage=english\r\n"
)
LIST_STATES = {"editable", "expandable", "collapsed"}
TAB_ORDER = [
    ("check box", "Windowed", "Enabling may work around some startup issues", set()),
    ("check box", "VSync", "Performance may slightly improve if disabled", {"checked"}),
    ("check box", "Post Process", "Disabling may work around some startup issues", {"checked"}),
    ("check box", "No music", "Disable music in game", set()),
    ("combo box", "Resolution", "Forces a specific window resolution", LIST_STATES),
    ("combo box", "FPS", "Lowering may improve frame rate consistency (press 0 to show FPS counter)", LIST_STATES),
    ("combo box", "Language", "Run game in the specified language", LIST_STATES),
    ("check box", "Dev mode", "Enable level editor in game + unlock all levels (press F11 to open editor)", set()),
    ("check box", "Autostart", "Don't show this window", set()),
    ("push button", "Launch", "", set()),
]
LIST_TEXTS = {"Resolution": "1920x1080", "FPS": "60fps", "Language": "english"}
SHOWN = {"enabled", "sensitive", "showing", "visible", "focusable"}


def outside():
    """Starts the X server (before leaving the network namespace: it picks its display number by the
    sockets it can bind), then this script in namespaces of its own."""
    with private_xvfb() as display:
        user = [] if os.getuid() == 0 else ["--map-root-user"]
        argv = [sys.executable, os.path.abspath(__file__), LAUNCHER, MODULE, STUB_GAME, GAME_FILE_NAME,
                WINDOW_TITLE, MESSAGE_CAPTION] + sys.argv[1:]
        env = dict(os.environ, DISPLAY=display, **{INSIDE: "1"})
        return subprocess.call(["unshare", "--net", "--pid", "--kill-child"] + user + argv, env=env)


def start_buses(folder):
    """A session bus of the test's own and the accessibility bus beside it (its launcher starts the
    bus and, on the first request, at-spi2-registryd)."""
    os.environ["XDG_RUNTIME_DIR"] = folder
    bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address",
         "--address=unix:path=" + os.path.join(folder, "bus")],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
    bus.stdout.close()
    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], stderr=subprocess.DEVNULL)


def states(accessible):
    import pyatspi
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


def pump(until, what):
    """Runs the accessibility events until `until()` holds; fails after PATIENCE."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    give_up = time.monotonic() + PATIENCE
    while True:
        result = until()
        if result:
            return result
        if time.monotonic() > give_up:
            raise AssertionError("never happened: " + what)
        while context.iteration(False):
            pass
        time.sleep(0.02)


def read_report(path):
    """The stub game's report (tests/tools/stub_report.h): its argv, unescaped."""
    argv = []
    with open(path, "rb") as report:
        for line in report.read().decode("ascii").splitlines():
            key, _, value = line.partition(" ")
            if key == "argv":
                argv.append(codecs.escape_decode(value)[0].decode("utf-8"))
    return argv


class LauncherOnTheAccessibilityBus(unittest.TestCase):
    def setUp(self):
        import pyatspi
        self.events = []
        self.listener = lambda event: self.events.append(event)
        pyatspi.Registry.registerEventListener(self.listener, "focus:", "window:activate")
        self.launcher = None
        self.new_folder()

    def tearDown(self):
        import pyatspi
        pyatspi.Registry.deregisterEventListener(self.listener, "focus:", "window:activate")
        self.end_launcher()
        shutil.rmtree(self.folder)

    def new_folder(self):
        """A folder with the launcher and its window module and nothing else."""
        self.folder = tempfile.mkdtemp(prefix="vorna-atspi-")
        shutil.copy(LAUNCHER, self.folder)
        shutil.copy(MODULE, self.folder)
        self.settings = os.path.join(self.folder, "launcher.ini")

    def end_launcher(self):
        if self.launcher and self.launcher.poll() is None:
            self.launcher.kill()
            self.launcher.wait()

    def add_game(self):
        shutil.copy(STUB_GAME, os.path.join(self.folder, GAME_FILE_NAME))

    def write_settings(self, text):
        with open(self.settings, "w", newline="") as settings:
            settings.write(text)

    def read_settings(self):
        with open(self.settings, newline="") as settings:
            return settings.read()

    def start(self, variables=None):
        """Starts the launcher, in English unless `variables` name the locale (LANGUAGE, LANG)."""
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        env.pop("VORNA_SHOW_LAUNCHER", None)
        env.pop(INSIDE, None)
        for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"):
            env.pop(name, None)
        env.update(variables or {"LANG": "C.UTF-8"})
        self.launcher = subprocess.Popen([os.path.join(self.folder, "launcher")], cwd=self.folder, env=env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def application(self):
        import pyatspi
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.launcher.pid:
                return app
        return None

    def shown(self, role):
        """The launcher's shown top-level objects of `role` ("frame", "alert", ...)."""
        app = self.application()
        return [child for child in app or []
                if child is not None and child.getRoleName() == role and "showing" in states(child)]

    def top_level(self, role):
        """The launcher's shown top-level object of `role`, once there is one."""
        return pump(lambda: next(iter(self.shown(role)), None), "a " + role + " of the launcher")

    def window(self):
        """The launcher window, with the keyboard."""
        window = pump(lambda: next((child for child in self.application() or []
                                    if child is not None and child.name == WINDOW_TITLE and
                                    "showing" in states(child)), None), "the launcher window")
        # X gives the window the keyboard as a window manager would on a click (there is none).
        ids = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.launcher.pid)],
                             capture_output=True, text=True, timeout=PATIENCE).stdout.split()
        self.assertTrue(ids)
        subprocess.run(["xdotool", "windowfocus", "--sync", ids[-1]], check=True, timeout=PATIENCE)
        return window

    def control(self, window, name):
        import pyatspi
        found = pyatspi.findDescendant(window, lambda a: a is not None and a.name == name and
                                       a.getRoleName() in ("check box", "combo box", "push button"))
        self.assertIsNotNone(found, name)
        return found

    def do(self, accessible, action_name):
        action = accessible.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        self.assertIn(action_name, names, accessible.name)
        action.doAction(names.index(action_name))

    def ended(self):
        return self.launcher.wait(timeout=PATIENCE)

    def test_window_is_announced_with_its_title_and_every_tab_step_with_its_control(self):
        self.add_game()
        self.write_settings(DESIGNED_INI)
        self.start()
        window = self.window()
        with self.subTest("the window's role"):
            self.assertEqual(window.getRoleName(), "frame")
            activated = pump(lambda: next((e.source for e in self.events if e.type.startswith("window:activate")),
                                      None), "the window announced as it became active")
            self.assertEqual((activated.getRoleName(), activated.name), ("frame", WINDOW_TITLE))

        # Each list is named by its setting, its text field holds the value.
        for name, text in LIST_TEXTS.items():
            with self.subTest(list=name):
                fields = [c for c in self.control(window, name) if c.getRoleName() == "text"]
                self.assertEqual(len(fields), 1)
                self.assertEqual(fields[0].queryText().getText(0, -1), text)

        # The focus starts on the first control and goes round the tab order once, one focus event
        # a step. A list's focus is its text field's, named and described as the list.
        steps = TAB_ORDER[1:] + TAB_ORDER[:1]
        for step, (role, name, description, extra) in enumerate([TAB_ORDER[0]] + steps):
            with self.subTest(step=step, control=name):
                if step > 0:
                    self.events.clear()
                    subprocess.run(["xdotool", "key", "Tab"], check=True, timeout=PATIENCE)
                event = pump(lambda: next((e for e in self.events if e.type.startswith("focus")), None)
                             if step > 0 else True, "a focus event for " + name)
                control = self.control(window, name)
                self.assertEqual(control.getRoleName(), role)
                self.assertEqual(control.description, description)
                expected = SHOWN | extra | {"focused"}
                if role == "combo box":
                    # Its text field holds the focus with it, named and described as the list.
                    focused = [c for c in control if "focused" in states(c)]
                    self.assertEqual([(c.name, c.description) for c in focused], [(name, description)])
                pump(lambda: states(control) >= expected, name + " focused")
                self.assertEqual(states(control), expected)
                if step > 0:
                    self.assertEqual((event.source.getRoleName(), event.source.name), (role, name))

    def test_the_window_reads_in_the_players_language_and_changes_nothing_it_stores_or_starts(self):
        # (case, the launcher's environment, the language its texts come from; None: English)
        cases = [
            ("German", {"LANG": "de_DE.UTF-8"}, "de"),
            ("LANGUAGE before the locale", {"LANGUAGE": "ja:de", "LANG": "de_DE.UTF-8"}, "ja"),
            ("LANGUAGE under the C locale", {"LANGUAGE": "de", "LANG": "C"}, None),
            ("C.UTF-8", {"LANG": "C.UTF-8"}, None),
            ("en_US", {"LANG": "en_US.UTF-8"}, None),
        ]
        for case, variables, language in cases:
            with self.subTest(case):
                table = {} if language is None else {
                    (context, english): translated
                    for context, english, translated in po_tables.translations(os.path.join(PO, language + ".po"))}
                shown = lambda text: table.get(("", text), text)  # noqa: E731
                self.end_launcher()
                shutil.rmtree(self.folder)
                self.new_folder()
                self.add_game()
                self.start(variables)
                window = self.window()
                self.assertEqual(window.name, WINDOW_TITLE)  # the title is never translated
                for role, name, description, _ in TAB_ORDER:
                    # A list keeps its setting's name; the other controls read as their captions do.
                    control = self.control(window, name if role == "combo box" else shown(name))
                    self.assertEqual(control.getRoleName(), role)
                    self.assertEqual(control.description, shown(description) if description else "")
                if language is None:
                    continue
                # The first run's file and the game's command line are English's, byte for byte.
                self.do(self.control(window, shown("Launch")), "Press")
                self.assertEqual(self.ended(), 0)
                report = os.path.join(self.folder, "stub_game.txt")
                pump(lambda: os.path.exists(report), "the game's report")
                self.assertEqual(read_report(report)[1:],
                                 ["-width", "1920", "-height", "1080", "-60fps", "-language", "english", "-vsync"])
                self.assertEqual(self.read_settings(), DESIGNED_INI)

    def test_a_check_box_toggled_and_launch_pressed_through_actions_reach_the_game_and_the_settings(self):
        self.add_game()
        self.write_settings(DESIGNED_INI)
        self.start()
        window = self.window()
        no_music = self.control(window, "No music")
        self.do(no_music, "Toggle")
        pump(lambda: "checked" in states(no_music), "No music checked")
        self.do(self.control(window, "Launch"), "Press")
        self.assertEqual(self.ended(), 0)
        report = os.path.join(self.folder, "stub_game.txt")
        pump(lambda: os.path.exists(report), "the game's report")
        argv = read_report(report)
        self.assertIn("-no_music", argv)
        self.assertIn("NoMusic=1\r\n", self.read_settings())

    def test_boxes_are_read_with_their_text_and_buttons_and_answered_through_actions(self):
        # (case, game file beside the launcher, settings, the box's caption, its text begins, its
        # buttons, the one pressed, whether the launcher's own box disables the window (the error
        # report is modal without), whether the launcher ends on the answer)
        cases = [
            ("missing game", None, DESIGNED_INI, MESSAGE_CAPTION, "File " + GAME_FILE_NAME + " not found!",
             ["OK"], "OK", True, False),
            ("game not startable", b"not a program\n", DESIGNED_INI, MESSAGE_CAPTION, "Unable to start \"",
             ["OK"], "OK", True, False),
            ("error report", "stub", DESIGNED_INI.replace("1920x1080", "1920"), WINDOW_TITLE,
             "List index (1) out of bounds.", ["OK", "Abort"], "Abort", False, True),
        ]
        import pyatspi
        for index, (name, game, ini, caption, text, buttons, answer, disables, ends) in enumerate(cases):
            with self.subTest(name):
                if index:
                    self.end_launcher()
                    shutil.rmtree(self.folder)
                    self.new_folder()
                if game == "stub":
                    self.add_game()
                elif game is not None:
                    with open(os.path.join(self.folder, GAME_FILE_NAME), "wb") as not_a_program:
                        not_a_program.write(game)
                self.write_settings(ini)
                self.start()
                window = self.window()
                self.do(self.control(window, "Launch"), "Press")
                box = self.top_level("alert")
                self.assertEqual(box.name, caption)
                labels = pyatspi.findAllDescendants(box, lambda a: a is not None and a.getRoleName() == "label")
                self.assertTrue(any(label.name.startswith(text) for label in labels),
                                [label.name for label in labels])
                found = pyatspi.findAllDescendants(box, lambda a: a is not None and
                                                   a.getRoleName() == "push button")
                self.assertEqual([b.name for b in found], buttons)
                self.assertEqual("sensitive" not in states(window), disables)
                self.do(found[buttons.index(answer)], "Press")
                if ends:
                    self.assertEqual(self.ended(), 0)
                    self.assertEqual(self.read_settings(), ini)  # Abort: nothing stored
                    self.assertFalse(os.path.exists(os.path.join(self.folder, "stub_game.txt")))
                else:
                    pump(lambda: "sensitive" in states(window), "the window enabled again")
                    pump(lambda: not self.shown("alert"), "the box gone")
                    self.assertIsNone(self.launcher.poll())


if __name__ == "__main__":
    if os.environ.get(INSIDE) != "1":
        sys.exit(outside())
    warnings.simplefilter("ignore")  # pyatspi's own use of deprecated calls
    # The first process of the namespace: every process left when it ends is ended with it.
    runtime = tempfile.mkdtemp(prefix="vorna-atspi-bus-")
    os.chmod(runtime, 0o700)
    start_buses(runtime)
    try:
        unittest.main()
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
