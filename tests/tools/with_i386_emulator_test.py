#!/usr/bin/env python3
"""tools/with-i386-emulator: the command runs where i386 programs run, and nothing outside it changes."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
WRAPPER = os.path.join(ROOT, "tools", "with-i386-emulator")
EMULATOR = os.path.join(ROOT, "build", "emulator", "qemu-i386")
BINFMT = "/proc/sys/fs/binfmt_misc"
LIMIT = 120  # seconds for one wrapped command: it runs only shells and a 96-byte program


def i386_runs_here():
    """Whether i386 programs run in this process's namespace, and the probe's complaint if not."""
    probe = subprocess.run([WRAPPER, "--probe"], capture_output=True, text=True, timeout=LIMIT)
    return probe.returncode == 0, probe.stderr


def binfmt_entries():
    """This namespace's binfmt_misc entries and their texts ({} where binfmt_misc is not mounted)."""
    if not os.path.exists(os.path.join(BINFMT, "register")):
        return {}
    entries = {}
    for name in os.listdir(BINFMT):
        if name not in ("register", "status"):
            with open(os.path.join(BINFMT, name), encoding="utf-8") as f:
                entries[name] = f.read()
    return entries


def why_no_private_namespace():
    """Why this kernel cannot give a command a binfmt_misc of its own; None when it can."""
    release = tuple(int(part) for part in re.match(r"(\d+)\.(\d+)", os.uname().release).groups())
    if release < (6, 7):
        return f"Linux {os.uname().release} mounts binfmt_misc only for the whole machine (6.7 and later can)"
    with open("/proc/sys/user/max_user_namespaces", encoding="utf-8") as f:
        if int(f.read()) == 0:
            return "user namespaces are switched off (user.max_user_namespaces is 0)"
    if not os.access(EMULATOR, os.X_OK):
        return "no emulator at build/emulator/qemu-i386 (tools/setup test unpacks it)"
    return None


NATIVE, _ = i386_runs_here()


class WithI386EmulatorTest(unittest.TestCase):
    def test_only_the_kernel_running_i386_programs_lets_the_command_run_as_it_is(self):
        # The kernel is played by a stand-in probe; an emulator that another run registered around the
        # wrapper (here: the wrapper's own namespace) may go at any moment and must not count.
        with tempfile.TemporaryDirectory() as folder:
            stand_in = os.path.join(folder, "probe")
            with open(stand_in, "w", encoding="utf-8") as f:
                f.write("#!/bin/sh\nexit 42\n")
            os.chmod(stand_in, 0o755)
            # (case, what the wrapper runs inside, its environment, whether it runs the command as it is)
            cases = [("a kernel that runs i386 programs", [], {"VORNA_I386_PROBE": stand_in}, True)]
            if not NATIVE:
                cases.append(("another run's emulator around it", [WRAPPER], {}, False))
            script = (
                "readlink /proc/self/ns/user; VORNA_NO_I386_EMULATOR=stale exec \"$0\" sh -c "
                "'readlink /proc/self/ns/user; echo \"${VORNA_NO_I386_EMULATOR-unset}\"; exit 4'"
            )
            for name, outer, environment, as_it_is in cases:
                with self.subTest(name):
                    if outer and why_no_private_namespace():
                        self.skipTest(why_no_private_namespace())
                    run = subprocess.run(outer + ["sh", "-c", script, WRAPPER], capture_output=True, text=True,
                                         env=dict(os.environ, **environment), timeout=LIMIT)
                    lines = run.stdout.splitlines()
                    self.assertEqual(run.returncode, 4, run.stderr)
                    self.assertEqual(len(lines), 3, run.stdout + run.stderr)
                    self.assertEqual(lines[0] == lines[1], as_it_is, "the namespace the command ran in")
                    self.assertEqual(lines[2], "unset")
                    self.assertIn("the kernel runs i386 programs itself" if as_it_is else "this command's own namespace",
                                  run.stderr.splitlines()[-1])

    def test_elsewhere_only_the_command_sees_the_emulator(self):
        if NATIVE:
            self.skipTest("this machine runs i386 programs itself: it needs no emulator")
        if why_no_private_namespace():
            self.skipTest(why_no_private_namespace())
        # Also as a user without any privilege, where the tests run as root: no step may need root.
        users = [os.getuid()] + ([65534] if os.getuid() == 0 else [])
        script = '"$0" --probe && echo i386 runs; read _; id -u; echo "${VORNA_NO_I386_EMULATOR-unset}"; exit 3'
        environment = dict(os.environ, VORNA_NO_I386_EMULATOR="stale")
        for user in users:
            with self.subTest(user=user):
                before = binfmt_entries()
                with subprocess.Popen([WRAPPER, "sh", "-c", script, WRAPPER], stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=environment,
                                      user=user, group=user if user != os.getuid() else None, cwd="/") as command:
                    try:
                        first = command.stdout.readline().strip()
                        # While the command runs and its i386 program ran, outside nothing has changed.
                        runs_outside, complaint = i386_runs_here()
                        during = binfmt_entries()
                        out, err = command.communicate("\n", timeout=LIMIT)
                    finally:
                        command.kill()
                self.assertEqual(first, "i386 runs", err)
                self.assertFalse(runs_outside, "an i386 program ran outside the command's namespace")
                self.assertIn("Exec format error", complaint)
                self.assertEqual(set(during) - set(before), set(), "a binfmt_misc entry appeared outside")
                self.assertEqual([name for name, text in during.items() if EMULATOR in text], [])
                self.assertEqual(command.returncode, 3, err)
                # The command keeps the caller's user id (wine finds its prefix and server by it).
                self.assertEqual(out.split(), [str(user), "unset"])

    def test_where_neither_works_the_command_runs_with_the_reason(self):
        if NATIVE:
            self.skipTest("this machine runs i386 programs itself: the wrapper never finds them impossible")
        with tempfile.TemporaryDirectory() as checkout:
            # A checkout without build/emulator.
            os.mkdir(os.path.join(checkout, "tools"))
            copy = shutil.copy2(WRAPPER, os.path.join(checkout, "tools"))
            no_namespaces = ["unshare", "--user", "--map-root-user", "sh", "-c",
                             'echo 0 >/proc/sys/user/max_user_namespaces && exec "$@"', "sh"]
            # (case, what the wrapper runs inside, the wrapper, the reason's start)
            cases = [
                ("no emulator", [], copy, "no emulator at build/emulator/qemu-i386"),
                ("user namespaces switched off", no_namespaces, WRAPPER, "no user namespace to register the emulator in"),
            ]
            script = '"$0" --probe 2>/dev/null; echo "probe $?"; echo "$VORNA_NO_I386_EMULATOR"; exit 5'
            for name, outer, wrapper, reason in cases:
                with self.subTest(name):
                    if wrapper == WRAPPER and not os.access(EMULATOR, os.X_OK):
                        self.skipTest("no emulator at build/emulator/qemu-i386 (tools/setup test unpacks it)")
                    run = subprocess.run(outer + [wrapper, "sh", "-c", script, wrapper], capture_output=True, text=True,
                                         timeout=LIMIT)
                    lines = run.stdout.splitlines()
                    self.assertEqual(run.returncode, 5, run.stderr)
                    self.assertEqual(lines[0], "probe 1", "an i386 program ran all the same")
                    self.assertTrue(lines[1].startswith(reason), lines[1])
                    self.assertIn("i386 programs cannot run here: " + lines[1], run.stderr)


if __name__ == "__main__":
    unittest.main()
