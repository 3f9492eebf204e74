#!/usr/bin/python3
"""A launcher whose window module (or Qt's platform plugin in it) cannot load tells the desktop: one
notification on the session bus with the product's name and what is missing, the line on the
standard error, exit code 0; without a bus (or without a notification service on it) the line and
the exit code alone.

Each case gets a session bus of its own (dbus-daemon, its socket a file) and, where the case has one,
a recording stand-in for the notification service (this script again, with --stand-in, written with
Debian's dbus-python). The launchers run in a private network namespace, so that their
single-instance lock meets no other launcher on the machine; where two must meet at it, they run one
after the other in the same one (this script again, with --one-after-another).

Usage (ctest): notification_test.py LAUNCHER NOT_A_MODULE SCRIPTED_MODULE MODULE XCB_PLUGIN WINDOW_TITLE
MESSAGE_CAPTION DESKTOP_NAME
"""
import importlib.machinery
import importlib.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

# Only a safety net against a hang: nothing here measures how long anything takes.
PATIENCE = 30.0
MODULE_FILE_NAME = "libvorna_qt.so"
STDERR_LINE = "launcher: cannot load the window module: "

# The translations as the build reads them (cmake/po-tables).
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
_loader = importlib.machinery.SourceFileLoader("po_tables", os.path.join(ROOT, "cmake", "po-tables"))
_spec = importlib.util.spec_from_loader("po_tables", _loader)
po_tables = importlib.util.module_from_spec(_spec)
_loader.exec_module(po_tables)


def stand_in(record, capabilities):
    """The notification service with CAPABILITIES: answers Notify with a new id and writes each call's
    arguments to RECORD, one JSON line each; prints "ready" once it owns the service's name."""
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()

    class Notifications(dbus.service.Object):
        def __init__(self):
            super().__init__(bus, "/org/freedesktop/Notifications")
            self.last_id = 0

        @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i", out_signature="u")
        def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
            self.last_id += 1
            with open(record, "a") as lines:
                lines.write(json.dumps({
                    "app_name": str(app_name), "replaces_id": int(replaces_id), "app_icon": str(app_icon),
                    "summary": str(summary), "body": str(body), "actions": [str(a) for a in actions],
                    "hints": {str(k): str(v) for k, v in hints.items()}, "expire_timeout": int(expire_timeout)}) + "\n")
            return dbus.UInt32(self.last_id)

        @dbus.service.method("org.freedesktop.Notifications", out_signature="as")
        def GetCapabilities(self):
            return capabilities

    service = Notifications()
    name = dbus.service.BusName("org.freedesktop.Notifications", bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del service, name


def one_after_another(runs):
    """Runs each launcher of RUNS (JSON: its folder and environment) once the one before has ended, and
    prints each one's exit code and standard error (JSON)."""
    ended = []
    for run in json.loads(runs):
        done = subprocess.run([os.path.join(run["folder"], "launcher")], cwd=run["folder"], env=run["env"],
                              capture_output=True, timeout=PATIENCE)
        ended.append({"code": done.returncode, "stderr": done.stderr.decode("utf-8", "replace")})
    print(json.dumps(ended))


if len(sys.argv) >= 3 and sys.argv[1] == "--stand-in":
    stand_in(sys.argv[2], sys.argv[3:])
    sys.exit(0)
if len(sys.argv) == 3 and sys.argv[1] == "--one-after-another":
    one_after_another(sys.argv[2])
    sys.exit(0)
if len(sys.argv) < 9:
    sys.exit(__doc__)
(LAUNCHER, NOT_A_MODULE, SCRIPTED_MODULE, MODULE, XCB_PLUGIN, WINDOW_TITLE, MESSAGE_CAPTION,
 DESKTOP_NAME) = sys.argv[1:9]
del sys.argv[1:9]


def private_network():
    """The command prefix of a private network namespace: root's own, or one in a user namespace."""
    for prefix in (["unshare", "--net"], ["unshare", "--net", "--map-root-user"]):
        if subprocess.run(prefix + ["true"], capture_output=True).returncode == 0:
            return prefix
    return None


NETWORK = private_network()


@unittest.skipIf(NETWORK is None, "no private network namespace (unshare --net is refused)")
class ModuleFailureNotification(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vorna-notify-")
        self.runtime = os.path.join(self.folder, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.record = os.path.join(self.folder, "notifications.jsonl")
        self.processes = []

    def tearDown(self):
        for process in reversed(self.processes):
            process.kill()
            process.wait()
        shutil.rmtree(self.folder)

    def start_bus(self):
        """A session bus whose socket is RUNTIME/bus; answers its address."""
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address",
             "--address=unix:path=" + os.path.join(self.runtime, "bus")],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.processes.append(bus)
        address = bus.stdout.readline().decode().strip()
        bus.stdout.close()
        self.assertTrue(address, "dbus-daemon gave no address")
        return address

    def start_stand_in(self, address, capabilities=("body",)):
        service = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--stand-in", self.record,
                                    *capabilities],
                                   stdout=subprocess.PIPE, env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address))
        self.processes.append(service)
        self.assertEqual(service.stdout.readline().decode().strip(), "ready")

    def program_folder(self, name=b"program"):
        """A folder with the launcher and no usable module in it."""
        folder = os.path.join(os.fsencode(self.folder), name)
        os.makedirs(folder)
        shutil.copy(LAUNCHER, os.path.join(folder, b"launcher"))
        return folder

    def launcher_environment(self, variables, locale="C.UTF-8"):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("DBUS_", "XDG_RUNTIME_DIR", "VORNA_", "QT_", "WAYLAND_", "LC_", "LANG"))}
        env["LANG"] = locale
        env.update(variables)
        env.setdefault("XDG_RUNTIME_DIR", os.path.join(self.folder, "no-bus"))
        return env

    def run_launcher(self, folder, bus_variables, locale="C.UTF-8"):
        run = subprocess.run(NETWORK + [os.path.join(folder, b"launcher")], cwd=folder,
                             env=self.launcher_environment(bus_variables, locale), capture_output=True,
                             timeout=PATIENCE)
        return run.returncode, run.stderr.decode("utf-8", "replace")

    def run_one_after_another(self, runs):
        """Runs the launchers of RUNS ((folder, variables) each) one after the other in one private
        network namespace, where they meet at the single-instance lock; answers (exit code, standard
        error) for each."""
        launchers = [{"folder": os.fsdecode(folder), "env": self.launcher_environment(variables)}
                     for folder, variables in runs]
        done = subprocess.run(NETWORK + [sys.executable, os.path.abspath(__file__), "--one-after-another",
                                         json.dumps(launchers)],
                              capture_output=True, timeout=len(runs) * PATIENCE + 5)
        self.assertEqual(done.returncode, 0, done.stderr.decode("utf-8", "replace")[-1500:])
        return [(run["code"], run["stderr"]) for run in json.loads(done.stdout)]

    def notifications(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as lines:
            return [json.loads(line) for line in lines]

    def await_notifications(self, count):
        """The recorded notifications once there are COUNT (the launcher waits for the answer, so they
        are there when it has ended; this only rules out a late one)."""
        give_up = time.monotonic() + 1.0
        while len(self.notifications()) < count and time.monotonic() < give_up:
            time.sleep(0.05)
        return self.notifications()

    def test_one_notification_names_the_product_and_what_is_missing(self):
        def missing_module(folder):
            pass

        def module_without_entry(folder):
            shutil.copy(NOT_A_MODULE, os.path.join(folder, os.fsencode(MODULE_FILE_NAME)))

        def module_needing_a_missing_library(folder):
            module = os.path.join(folder, os.fsencode(MODULE_FILE_NAME))
            shutil.copy(NOT_A_MODULE, module)
            subprocess.run(["patchelf", "--add-needed", "libvorna_missing_dependency.so.0", module], check=True)

        cases = [  # what is wrong, how the session names its bus, what the notification says is missing
            ("no module", "DBUS_SESSION_BUS_ADDRESS", missing_module,
             MODULE_FILE_NAME + ": cannot open shared object file"),
            ("no module", "XDG_RUNTIME_DIR", missing_module, MODULE_FILE_NAME + ": cannot open shared object file"),
            ("no entry point", "DBUS_SESSION_BUS_ADDRESS", module_without_entry, "undefined symbol"),
            ("a library it needs is missing", "DBUS_SESSION_BUS_ADDRESS", module_needing_a_missing_library,
             "libvorna_missing_dependency.so.0: cannot open shared object file"),
        ]
        for index, (what, naming, prepare, missing) in enumerate(cases):
            with self.subTest(what=what, bus_named_by=naming):
                self.tearDown()
                self.setUp()
                address = self.start_bus()
                self.start_stand_in(address)
                folder = self.program_folder()
                prepare(folder)
                variables = ({"DBUS_SESSION_BUS_ADDRESS": address} if naming == "DBUS_SESSION_BUS_ADDRESS"
                             else {"XDG_RUNTIME_DIR": self.runtime})
                code, stderr = self.run_launcher(folder, variables)
                self.assertEqual(code, 0)
                self.assertIn(STDERR_LINE, stderr)
                self.assertIn(missing, stderr)
                notifications = self.await_notifications(2)
                self.assertEqual(len(notifications), 1, notifications)
                (notification,) = notifications
                self.assertEqual(notification["app_name"], WINDOW_TITLE)
                self.assertEqual(notification["summary"], MESSAGE_CAPTION)
                self.assertEqual(notification["app_icon"], DESKTOP_NAME)
                self.assertEqual(notification["hints"], {"desktop-entry": DESKTOP_NAME})
                self.assertEqual(notification["replaces_id"], 0)
                self.assertEqual(notification["actions"], [])
                self.assertTrue(notification["body"].startswith(STDERR_LINE[len("launcher: "):]),
                                notification["body"])
                self.assertIn(missing, notification["body"])
                # The body is the standard error's line without the program's prefix.
                self.assertIn("launcher: " + notification["body"], stderr)

    def test_a_platform_plugin_that_cannot_come_up_is_told_as_a_module_is(self):
        def plugin_lacking_a_library(folder):
            # The module's own folder of plugins (named by a qt.conf beside the launcher, as the
            # tarball has it) with an X11 plugin that needs a library no system has.
            platforms = os.path.join(folder, b"plugins", b"platforms")
            os.makedirs(platforms)
            plugin = os.path.join(platforms, b"libqxcb.so")
            shutil.copy(XCB_PLUGIN, plugin)
            subprocess.run(["patchelf", "--add-needed", "libxcb-vorna-missing.so.0", plugin], check=True)
            with open(os.path.join(folder, b"qt.conf"), "w") as conf:
                conf.write("[Paths]\nPlugins = plugins\n")

        def no_change(folder):
            pass

        cases = [  # what is wrong, the folder's change, what the line names (Qt's own words aside)
            ("the plugin lacks a library", plugin_lacking_a_library,
             ['"xcb"', "libxcb-vorna-missing.so.0: cannot open shared object file"]),
            ("no X server where DISPLAY points", no_change, []),
        ]
        for what, prepare, named in cases:
            with self.subTest(what=what):
                self.tearDown()
                self.setUp()
                folder = self.program_folder()
                shutil.copy(MODULE, os.path.join(folder, os.fsencode(MODULE_FILE_NAME)))
                prepare(folder)
                address = self.start_bus()
                self.start_stand_in(address)
                code, stderr = self.run_launcher(folder, {
                    "DBUS_SESSION_BUS_ADDRESS": address, "QT_QPA_PLATFORM": "xcb",
                    "DISPLAY": os.path.join(self.folder, "no-x-server") + ":0"})
                self.assertEqual(code, 0, stderr)
                self.assertEqual(stderr.count(STDERR_LINE), 1, stderr)
                (line,) = [line for line in stderr.splitlines() if line.startswith(STDERR_LINE)]
                for text in named:
                    self.assertEqual(stderr.count(text), 1, stderr)
                    self.assertIn(text, line)
                (notification,) = self.await_notifications(2)
                self.assertEqual(notification["summary"], MESSAGE_CAPTION)
                self.assertEqual("launcher: " + notification["body"], line)

    def test_the_notification_speaks_the_players_language_and_the_line_stays_english(self):
        address = self.start_bus()
        self.start_stand_in(address)
        code, stderr = self.run_launcher(self.program_folder(), {"DBUS_SESSION_BUS_ADDRESS": address},
                                         locale="de_DE.UTF-8")
        self.assertEqual(code, 0)
        # The standard error's line goes to logs and bug reports: English in every language.
        self.assertIn(STDERR_LINE, stderr)
        german = dict(((context, english), translated) for context, english, translated
                      in po_tables.translations(os.path.join(ROOT, "po", "de.po")))
        before, _, after = german[("", "cannot load the window module: %s")].partition("%s")
        (notification,) = self.await_notifications(1)
        self.assertEqual(notification["summary"], MESSAGE_CAPTION)  # the caption is never translated
        self.assertTrue(notification["body"].startswith(before), notification["body"])
        self.assertIn(MODULE_FILE_NAME + ": cannot open shared object file", notification["body"])
        self.assertTrue(notification["body"].endswith(after), notification["body"])
        self.assertNotIn(STDERR_LINE[len("launcher: "):], notification["body"])

    def test_a_folder_name_that_is_not_utf8_still_reaches_the_desktop(self):
        address = self.start_bus()
        self.start_stand_in(address)
        folder = self.program_folder(b"caf\xe9-\xff")
        code, stderr = self.run_launcher(folder, {"DBUS_SESSION_BUS_ADDRESS": address})
        self.assertEqual(code, 0)
        self.assertIn(STDERR_LINE, stderr)
        (notification,) = self.await_notifications(2)
        self.assertIn("caf\ufffd-\ufffd/" + MODULE_FILE_NAME, notification["body"])

    def test_without_a_notification_the_line_and_exit_code_stay(self):
        cases = ["no bus", "a bus without a notification service", "an address where no bus listens"]
        for case in cases:
            with self.subTest(case=case):
                self.tearDown()
                self.setUp()
                folder = self.program_folder()
                if case == "no bus":
                    variables = {}
                elif case == "a bus without a notification service":
                    variables = {"DBUS_SESSION_BUS_ADDRESS": self.start_bus()}
                else:
                    variables = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.folder, "nothing")}
                code, stderr = self.run_launcher(folder, variables)
                self.assertEqual(code, 0)
                self.assertEqual(stderr.count(STDERR_LINE), 1, stderr)
                self.assertIn(MODULE_FILE_NAME + ": cannot open shared object file", stderr)
                self.assertEqual(self.notifications(), [])


    def test_a_bus_that_never_answers_holds_neither_the_launcher_nor_its_lock(self):
        # A socket that is listened on and never read: the kernel accepts the connection for it, and
        # the launcher's greeting waits there for an answer that never comes.
        import socket
        silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(silent.close)
        silent.bind(os.path.join(self.runtime, "bus"))
        silent.listen(8)
        broken = self.program_folder(b"broken")
        window = self.program_folder(b"window")
        shutil.copy(SCRIPTED_MODULE, os.path.join(window, os.fsencode(MODULE_FILE_NAME)))
        with open(os.path.join(window, b"interaction.script"), "w") as script:
            script.write("close\n")
        (first, second) = self.run_one_after_another([
            (broken, {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.runtime, "bus")}),
            (window, {"QT_QPA_PLATFORM": "offscreen"}),
        ])
        self.assertEqual(first[0], 0)
        self.assertEqual(first[1].count(STDERR_LINE), 1, first[1])
        # The first launcher and everything it started have let go of the lock: the second one
        # shows its window.
        self.assertEqual(second[0], 0, second[1])
        with open(os.path.join(window, b"interaction.log")) as log:
            self.assertTrue(log.readline().startswith("shown\t"))

    def test_the_body_is_escaped_for_a_service_that_reads_markup(self):
        cases = [  # the service's capabilities, how the folder's name shows in the body
            (["body", "body-markup"], "Tom &amp; Jerry &lt;b&gt;"),
            (["body"], "Tom & Jerry <b>"),
        ]
        for capabilities, shown in cases:
            with self.subTest(capabilities=capabilities):
                self.tearDown()
                self.setUp()
                address = self.start_bus()
                self.start_stand_in(address, capabilities)
                folder = self.program_folder(b"Tom & Jerry <b>")
                code, stderr = self.run_launcher(folder, {"DBUS_SESSION_BUS_ADDRESS": address})
                self.assertEqual(code, 0)
                self.assertIn("/Tom & Jerry <b>/" + MODULE_FILE_NAME, stderr)
                (notification,) = self.await_notifications(2)
                self.assertIn("/" + shown + "/" + MODULE_FILE_NAME, notification["body"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
