#!/usr/bin/python3
"""The Linux packages as a player and a distribution get them: the tarball `cpack` makes, unpacked
and run with and without the system's Qt, on X11 and on Wayland; the Debian package's control data
and lintian's verdict; in both, every entry root's and dated the build's fixed point.

The test makes both packages from the build folder's cpack configuration into a folder of its own
(as another user where a user namespace is allowed), starts its own X server, then runs itself again in private network, mount and process namespaces:
there each launcher runs in a mount namespace of its own where the system's Qt can be hidden, the
launchers' single-instance lock is this test's alone, and whatever the test started ends with it.
Where namespaces are refused, the cases that need them are skipped with the reason.

Usage (ctest): package_test.py BUILD_DIR STUB_GAME GAME_FILE_NAME DESKTOP_NAME
"""
import glob
import io
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from launcher_window import (PATIENCE, STUB_REPORT, Compositor, await_file, await_wayland_frame,  # noqa: E402
                             designed_settings, visible_windows)
from private_display import private_xvfb  # noqa: E402

INSIDE = "VORNA_PACKAGE_INSIDE"
# The system's Qt: its libraries and its folder (plugins among them).
QT_LIBRARY_DIR = "/usr/lib/" + sysconfig.get_config_var("MULTIARCH")
QT_FILE = re.compile(r"(^|/)libQt6[^/]*\.so|/qt6/")

if len(sys.argv) < 5:
    sys.exit(__doc__)
BUILD_DIR, STUB_GAME, GAME_FILE_NAME, DESKTOP_NAME = sys.argv[1:5]
del sys.argv[1:5]


# The packer: a user other than the test's, mapped onto it in a user namespace (where the system
# allows one), so that whose files the packages' entries say they are is not the packer's by chance.
PACKER_UID = 4242 if os.getuid() != 4242 else 4243
PACKER = ["unshare", "--user", "--map-user=%d" % PACKER_UID, "--map-group=%d" % PACKER_UID]


def make_packages(folder):
    """The tarball and the Debian package of the build folder, made into FOLDER; returns the packer's
    user id."""
    config = os.path.join(BUILD_DIR, "CPackConfig.cmake")
    packer, uid = PACKER, PACKER_UID
    if subprocess.run(PACKER + ["true"], capture_output=True).returncode != 0:
        packer, uid = [], os.getuid()
    for generator in ("TXZ", "DEB"):
        subprocess.run(packer + ["cpack", "--config", config, "-G", generator, "-B", folder], check=True,
                       stdout=subprocess.DEVNULL, timeout=300)
    shutil.rmtree(os.path.join(folder, "_CPack_Packages"), ignore_errors=True)
    return uid


def fixed_point():
    """The build's fixed point, which the packages' entries are dated."""
    with open(os.path.join(BUILD_DIR, "CPackConfig.cmake")) as config:
        return int(re.search(r'(?m)^set\(CPACK_VORNA_SOURCE_DATE_EPOCH "(\d+)"\)$', config.read()).group(1))


def ar_members(path):
    """(name, mtime, uid, gid, data) of each member of the ar archive at PATH (a .deb)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data.startswith(b"!<arch>\n"), path
    members, at = [], 8
    while at < len(data):
        header = data[at:at + 60]
        size = int(header[48:58])
        members.append((header[:16].decode().strip(), int(header[16:28]), int(header[28:34]), int(header[34:40]),
                        data[at + 60:at + 60 + size]))
        at += 60 + size + size % 2
    return members


def tarball(folder):
    return glob.glob(os.path.join(folder, "*.tar.xz"))[0]


def debian_package(folder):
    return glob.glob(os.path.join(folder, "*.deb"))[0]


def outside():
    """Makes the packages, starts the X server (before leaving the network namespace: it picks its
    display number by the sockets it can bind), then runs this script in namespaces of its own."""
    folder = tempfile.mkdtemp(prefix="vorna-packages-")
    try:
        packer_uid = make_packages(folder)
        with private_xvfb() as display:
            argv = [sys.executable, os.path.abspath(__file__), BUILD_DIR, STUB_GAME, GAME_FILE_NAME,
                    DESKTOP_NAME] + sys.argv[1:]
            env = dict(os.environ, DISPLAY=display, VORNA_PACKAGES=folder, VORNA_PACKER_UID=str(packer_uid))
            user = [] if os.getuid() == 0 else ["--map-root-user"]
            namespaces = ["unshare", "--net", "--mount", "--pid", "--fork", "--mount-proc", "--kill-child"] + user
            if subprocess.run(namespaces + ["true"], capture_output=True).returncode == 0:
                env[INSIDE] = "1"
                return subprocess.call(namespaces + argv, env=env)
            env[INSIDE] = "refused"
            return subprocess.call(argv, env=env)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def hidden_qt_files():
    """The system's Qt files to hide: the libraries themselves (not their links) and the Qt folder."""
    files = [path for path in glob.glob(os.path.join(QT_LIBRARY_DIR, "libQt6*.so*")) if not os.path.islink(path)]
    return files, [os.path.join(QT_LIBRARY_DIR, "qt6")]


def hiding_prefix():
    """A command prefix that runs a program in a mount namespace of its own in which every file of the
    system's Qt reads as empty and its folder is empty: as on a desktop without Qt."""
    files, folders = hidden_qt_files()
    script = "set -e\n"
    for path in files:
        script += f"mount --bind /dev/null '{path}'\n"
    for path in folders:
        script += f"mount -t tmpfs none '{path}'\n"
    script += 'exec "$@"\n'
    return ["unshare", "--mount", "sh", "-c", script, "hide-qt"]


def mapped_files(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return {line.split(None, 5)[5].strip() for line in maps if len(line.split(None, 5)) == 6 and
                line.split(None, 5)[5].startswith("/")}


def needs_namespaces(test):
    reason = "namespaces are refused here (unshare --net --mount --pid failed)"
    return unittest.skipIf(os.environ.get(INSIDE) != "1", reason)(test)


@needs_namespaces
class CarriedQt(unittest.TestCase):
    """The tarball's launcher, unpacked: the window comes up with only the carried Qt."""

    @classmethod
    def setUpClass(cls):
        cls.unpacked = tempfile.mkdtemp(prefix="vorna-tarball-")
        subprocess.run(["tar", "-C", cls.unpacked, "-xJf", tarball(os.environ["VORNA_PACKAGES"])], check=True)
        (top,) = os.listdir(cls.unpacked)
        cls.program = os.path.join(cls.unpacked, top, "lib", DESKTOP_NAME)
        cls.carried = {name for name in os.listdir(cls.program) if ".so" in name}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.unpacked)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vorna-package-run-")
        self.launcher = None
        self.compositor = None
        for name in ("launcher.ini", GAME_FILE_NAME, STUB_REPORT):
            if os.path.exists(os.path.join(self.program, name)):
                os.remove(os.path.join(self.program, name))

    def tearDown(self):
        if self.launcher and self.launcher.poll() is None:
            self.launcher.kill()
            self.launcher.wait()
        if self.compositor:
            self.compositor.end()
        shutil.rmtree(self.folder)

    def start(self, prefix, session, stderr=subprocess.DEVNULL):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("QT_", "WAYLAND_", "XDG_SESSION", "VORNA_", "LD_"))}
        env.update(session)
        env["HOME"] = self.folder
        env["XDG_CONFIG_HOME"] = os.path.join(self.folder, "config")
        return subprocess.Popen(prefix + [os.path.join(self.program, "launcher")], cwd=self.folder, env=env,
                                stdout=subprocess.DEVNULL, stderr=stderr)

    def await_x11_window(self):
        self.assertTrue(visible_windows(self.launcher.pid), "the launcher mapped no window (exit code %s)" %
                        self.launcher.poll())

    def await_wayland_frame(self, log):
        failure = await_wayland_frame(log, self.launcher)
        if failure:
            self.fail(failure)

    def assert_only_carried_qt(self, platform_plugin):
        files = mapped_files(self.launcher.pid)
        qt = sorted(path for path in files if QT_FILE.search(path) or os.path.basename(path) in self.carried
                    or "/plugins/" in path)
        outside = [path for path in qt if not path.startswith(self.program + "/")]
        self.assertEqual(outside, [], "files of a Qt not the package's")
        names = {os.path.basename(path) for path in qt}
        for needed in ("libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6", "libvorna_qt.so", platform_plugin):
            self.assertIn(needed, names)

    def test_window_comes_up_with_the_carried_qt(self):
        cases = [  # session, system Qt hidden
            ("x11", True), ("x11", False), ("wayland", True), ("wayland", False)]
        for session, hidden in cases:
            with self.subTest(session=session, system_qt_hidden=hidden):
                with open(os.path.join(self.program, "launcher.ini"), "w", newline="") as settings:
                    settings.write(designed_settings(0))
                prefix = hiding_prefix() if hidden else []
                if session == "x11":
                    self.launcher = self.start(prefix, {"DISPLAY": os.environ["DISPLAY"]})
                    self.await_x11_window()
                    self.assert_only_carried_qt("libqxcb.so")
                else:
                    self.compositor = Compositor(os.path.join(self.folder, "weston-" + str(hidden)))
                    log = os.path.join(self.folder, "wayland-%s.log" % hidden)
                    with open(log, "w") as stderr:
                        variables = dict(self.compositor.variables(), WAYLAND_DEBUG="client")
                        self.launcher = self.start(prefix, variables, stderr=stderr)
                    self.await_wayland_frame(log)
                    self.assert_only_carried_qt("libqwayland-generic.so")
                    self.compositor.end()
                    self.compositor = None
                self.launcher.kill()
                self.launcher.wait()

    def test_hidden_qt_cannot_be_loaded(self):
        # The fixture itself: with the system's Qt hidden, the build's own module (which finds Qt
        # only on the system) cannot load, so a window that maps above had the carried Qt alone.
        module_folder = os.path.join(self.folder, "system")
        os.makedirs(module_folder)
        shutil.copy(os.path.join(BUILD_DIR, "launcher"), module_folder)
        shutil.copy(os.path.join(BUILD_DIR, "libvorna_qt.so"), module_folder)
        with open(os.path.join(module_folder, "launcher.ini"), "w", newline="") as settings:
            settings.write(designed_settings(0))
        run = subprocess.run(hiding_prefix() + [os.path.join(module_folder, "launcher")], capture_output=True,
                             text=True, timeout=PATIENCE, env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS="disabled:"))
        self.assertEqual(run.returncode, 0)
        self.assertRegex(run.stderr, r"launcher: cannot load the window module: .*libQt6")

    def test_carries_the_licences_of_what_it_carries(self):
        carried = os.path.join(os.path.dirname(os.path.dirname(self.program)), "share", "doc", DESKTOP_NAME,
                               "carried")
        packages = os.listdir(carried)
        with open(os.path.join(carried, "common-licenses", "LGPL-3")) as licence:
            self.assertIn("GNU LESSER GENERAL PUBLIC LICENSE", licence.read())
        with open(os.path.join(carried, "libqt6core6", "copyright")) as copyright:
            self.assertIn("LGPL-3", copyright.read())
        icu = [package for package in packages if re.fullmatch(r"libicu\d+", package)]
        self.assertEqual(len(icu), 1, packages)
        with open(os.path.join(carried, icu[0], "copyright")) as copyright:
            self.assertIn("Unicode", copyright.read())
        # Every carried library's package: one copyright file each, none empty.
        owners = set()
        for name in self.carried - {"libvorna_qt.so"}:
            found = subprocess.run(["dpkg-query", "-S", "*/" + name], capture_output=True, text=True).stdout
            owners.add(found.split(":")[0])
        for owner in owners:
            self.assertGreater(os.path.getsize(os.path.join(carried, owner, "copyright")), 0, owner)

    def test_autostart_with_its_game_loads_no_qt(self):
        shutil.copy(STUB_GAME, os.path.join(self.program, GAME_FILE_NAME))
        with open(os.path.join(self.program, "launcher.ini"), "w", newline="") as settings:
            settings.write(designed_settings(1))
        log = os.path.join(self.folder, "loader.log")
        self.launcher = self.start([], {"DISPLAY": os.environ["DISPLAY"], "LD_DEBUG": "files",
                                        "LD_DEBUG_OUTPUT": log})
        self.assertEqual(self.launcher.wait(timeout=PATIENCE), 0)
        self.assertTrue(await_file(os.path.join(self.program, STUB_REPORT)), "the game did not start")
        launcher_log = "%s.%d" % (log, self.launcher.pid)
        with open(launcher_log) as lines:
            loaded = lines.read()
        self.assertIn("file=", loaded)  # the loader's report is there to be read
        self.assertNotIn("libQt6", loaded)
        self.assertNotIn("libvorna_qt", loaded)


class Packages(unittest.TestCase):
    """The packages of the build folder (made outside, or here when the test runs alone)."""

    @classmethod
    def setUpClass(cls):
        cls.own_folder = None
        folder = os.environ.get("VORNA_PACKAGES")
        if folder:
            cls.packer_uid = int(os.environ["VORNA_PACKER_UID"])
        else:
            folder = cls.own_folder = tempfile.mkdtemp(prefix="vorna-packages-")
            cls.packer_uid = make_packages(folder)
        cls.package = debian_package(folder)
        cls.tarball = tarball(folder)

    @classmethod
    def tearDownClass(cls):
        if cls.own_folder:
            shutil.rmtree(cls.own_folder)


class ReproduciblePackages(Packages):
    """What the packages say of their files is the build's, never the packer's: every entry owned by
    root and dated the fixed point (tools/check_reproducible compares two folders' packages)."""

    def assert_roots_at_the_fixed_point(self, archive, what):
        epoch = fixed_point()
        others = [(m.name, m.uid, m.gid, m.uname, m.gname, m.mtime) for m in archive.getmembers()
                  if (m.uid, m.gid, m.uname, m.gname, m.mtime) != (0, 0, "root", "root", epoch)]
        self.assertEqual(others, [], "%s: entries not root's at %d (packed by uid %d)" % (what, epoch, self.packer_uid))

    def test_tarball_entries_are_roots_sorted_and_dated(self):
        with tarfile.open(self.tarball) as archive:
            self.assert_roots_at_the_fixed_point(archive, "the tarball")
            names = archive.getnames()
            self.assertEqual(names, sorted(names))
            self.assertTrue(any(name.endswith("/qt.conf") for name in names), "the carried Qt is in it")

    def test_debian_package_members_are_roots_and_dated(self):
        members = ar_members(self.package)
        self.assertEqual([m[0] for m in members], ["debian-binary", "control.tar.gz", "data.tar.gz"])
        for name, mtime, uid, gid, data in members:
            with self.subTest(name):
                self.assertEqual((mtime, uid, gid), (fixed_point(), 0, 0))
                if name.startswith(("control.tar", "data.tar")):
                    with tarfile.open(fileobj=io.BytesIO(data)) as archive:
                        self.assert_roots_at_the_fixed_point(archive, name)
                    self.assertEqual(data[4:8], b"\0\0\0\0", "the gzip header's time")


SYSTEM_LIBRARIES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake",
                                "system_libraries.txt")


def system_libraries():
    """cmake/system_libraries.txt, read as cmake/CarryQt.cmake reads it: {file name: reason}."""
    entries = {}
    with open(SYSTEM_LIBRARIES) as lines:
        for line in lines:
            if line[:1] not in ("", "#", " ", "\t", "\n"):
                name, _, reason = line.strip().replace("\t", " ").partition(" ")
                entries[name] = reason.strip()
    return entries


def needed_libraries(path):
    """The libraries the ELF file at PATH names as its needs (DT_NEEDED)."""
    dynamic = subprocess.run(["readelf", "--dynamic", "--wide", path], capture_output=True, text=True,
                             check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", dynamic)


class SystemLibraries(Packages):
    """What the tarball takes from the system is the written list, and only that: every library a
    carried file needs is carried or on the list, and nothing on the list is carried."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.unpacked = tempfile.mkdtemp(prefix="vorna-tarball-")
        subprocess.run(["tar", "-C", cls.unpacked, "-xJf", cls.tarball], check=True)
        cls.elf_files = []
        for folder, _, names in os.walk(cls.unpacked):
            for name in names:
                path = os.path.join(folder, name)
                if not os.path.islink(path):
                    with open(path, "rb") as f:
                        if f.read(4) == b"\x7fELF":
                            cls.elf_files.append(path)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.unpacked)
        super().tearDownClass()

    def test_every_entry_gives_its_reason(self):
        entries = system_libraries()
        self.assertIn("libc.so.6", entries)
        self.assertEqual([name for name, reason in entries.items() if not reason], [])

    def test_every_need_is_carried_or_on_the_list(self):
        carried = {os.path.basename(path) for path in self.elf_files}
        listed = system_libraries()
        self.assertIn("libQt6Core.so.6", carried)
        unmet = sorted("%s needs %s" % (os.path.relpath(path, self.unpacked), needed)
                       for path in self.elf_files for needed in needed_libraries(path)
                       if needed not in carried and needed not in listed)
        self.assertEqual(unmet, [], "neither carried nor in cmake/system_libraries.txt")

    def test_nothing_on_the_list_is_carried(self):
        names = {name for _, _, files in os.walk(self.unpacked) for name in files}
        self.assertEqual(sorted(names & set(system_libraries())), [])


class AppStreamMetainfo(Packages):
    """Both packages carry the same metainfo, which appstreamcli accepts with the tree it is
    installed in: its menu entry as what starts it, its release the packages' version."""

    @unittest.skipIf(shutil.which("appstreamcli") is None,
                     "appstreamcli is not installed (tools/setup test installs it)")
    def test_metainfo_is_valid_in_both_packages(self):
        folder = tempfile.mkdtemp(prefix="vorna-metainfo-")
        try:
            trees = {"tarball": os.path.join(folder, "tarball"), "Debian package": os.path.join(folder, "deb")}
            os.makedirs(trees["tarball"])
            subprocess.run(["tar", "-C", trees["tarball"], "-xJf", self.tarball], check=True)
            (top,) = os.listdir(trees["tarball"])
            trees["tarball"] = os.path.join(trees["tarball"], top)
            subprocess.run(["dpkg-deb", "-x", self.package, trees["Debian package"]], check=True)
            trees["Debian package"] = os.path.join(trees["Debian package"], "usr")
            texts = {}
            version = re.search(r"-(\d+\.\d+\.\d+)-Linux\.tar\.xz$", self.tarball).group(1)
            release = r'<release version="%s" date="\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01])"/>' % re.escape(version)
            for what, tree in trees.items():
                with self.subTest(what):
                    (name,) = os.listdir(os.path.join(tree, "share", "metainfo"))
                    with open(os.path.join(tree, "share", "metainfo", name)) as metainfo:
                        texts[what] = metainfo.read()
                    self.assertRegex(name, r"^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z0-9_]+)+\.metainfo\.xml$")
                    self.assertIn("<id>%s</id>" % name[:-len(".metainfo.xml")], texts[what])
                    entry = DESKTOP_NAME + ".desktop"
                    self.assertIn('<launchable type="desktop-id">%s</launchable>' % entry, texts[what])
                    self.assertTrue(os.path.exists(os.path.join(tree, "share", "applications", entry)))
                    self.assertRegex(texts[what], release)
                    self.assertIn('<content_rating type="oars-1.1"', texts[what])
                    run = subprocess.run(["appstreamcli", "validate-tree", "--no-net", tree], capture_output=True,
                                         text=True, timeout=PATIENCE)
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                    self.assertEqual([line for line in run.stdout.splitlines() if line.startswith(("E:", "W:"))], [])
            self.assertEqual(texts["tarball"], texts["Debian package"])
        finally:
            shutil.rmtree(folder)


class DebianPackage(Packages):
    """The Debian package: what it declares, what it holds, what lintian says."""

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.package, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_control_declares_what_it_needs(self):
        info = subprocess.run(["dpkg-deb", "-I", self.package], capture_output=True, text=True, check=True).stdout
        self.assertRegex(info, r"(?m)^ Depends: ")
        depends = {re.sub(r"\s*\(.*\)", "", item).strip() for item in self.field("Depends").split(",")}
        for library in ("libqt6core6", "libqt6gui6", "libqt6widgets6", "libfontconfig1", "libc6"):
            self.assertIn(library, depends)
        recommends = {item.strip() for item in self.field("Recommends").split(",")}
        self.assertEqual(recommends, {"qt6-wayland", "libsdl2-2.0-0"})
        self.assertEqual(self.field("Package"), DESKTOP_NAME)
        self.assertEqual(self.field("Section"), "games")
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@]+@[^<>@]+>$")
        description = self.field("Description").splitlines()
        self.assertGreater(len(description), 1, "no extended description")

    def test_holds_the_program_and_no_qt(self):
        listing = subprocess.run(["dpkg-deb", "-c", self.package], capture_output=True, text=True,
                                 check=True).stdout
        paths = [line.split()[5] for line in listing.splitlines()]
        for path in ("./usr/games/%s", "./usr/lib/%s/launcher", "./usr/lib/%s/libvorna_qt.so",
                     "./usr/share/doc/%s/copyright",
                     "./usr/share/doc/%s/changelog.gz", "./usr/share/applications/%s.desktop"):
            self.assertIn(path % DESKTOP_NAME, paths)
        self.assertEqual([p for p in paths if QT_FILE.search(p) or "qt.conf" in p or "/plugins/" in p], [])
        self.assertEqual([p for p in paths if p.startswith("./usr/bin/")], [], "a game's command is in /usr/games")

    @unittest.skipIf(shutil.which("lintian") is None, "lintian is not installed (tools/setup test installs it)")
    def test_lintian_reports_no_error(self):
        run = subprocess.run(["lintian", "--no-tag-display-limit", self.package], capture_output=True, text=True,
                             timeout=300)
        print("\nlintian:\n" + run.stdout, file=sys.stderr)
        errors = [line for line in run.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])
        self.assertNotIn("error", run.stderr.lower())


if __name__ == "__main__":
    if not os.environ.get(INSIDE):
        sys.exit(outside())
    unittest.main(verbosity=2)
