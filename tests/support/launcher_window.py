"""What the checks that run a whole unpacked launcher share: its settings file, a headless weston of
their own, and waiting for its first window on X11 (and driving Launch there) or its first frame on
Wayland. Each wait gives up after PATIENCE seconds: a safety net against a hang, never a measure."""

import os
import subprocess
import time

from private_display import end_with_parent

PATIENCE = 30.0
# The stand-in game's report, which it writes beside itself when it starts.
STUB_REPORT = "stub_game.txt"


def designed_settings(autostart):
    """The designed defaults, as the launcher itself writes them, with Autostart as given."""
    return ("[Settings]\r\nWindowed=0\r\nVSync=1\r\nPostProcess=1\r\nDevMode=0\r\nAutostart=%d\r\nNoMusic=0\r\n"
            "Resolution=1920x1080\r\nFPS=60fps\r\nLanguage=english\r\n" % autostart)


class Compositor:
    """A headless weston with a runtime folder of its own (made here, inside FOLDER)."""

    SOCKET = "wayland-vorna"

    def __init__(self, folder):
        self.runtime = os.path.join(folder, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.log = os.path.join(folder, "weston.log")
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--no-config", "--socket=" + self.SOCKET, "--idle-time=0",
             "--width=1024", "--height=768", "--log=" + self.log],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=end_with_parent)
        give_up = time.monotonic() + PATIENCE
        while not os.path.exists(os.path.join(self.runtime, self.SOCKET)):
            if time.monotonic() > give_up or self.process.poll() is not None:
                raise AssertionError("weston did not start")
            time.sleep(0.05)

    def variables(self, runtime=None):
        """A client's session variables; RUNTIME is where the client sees the runtime folder."""
        return {"XDG_RUNTIME_DIR": runtime or self.runtime, "WAYLAND_DISPLAY": self.SOCKET,
                "XDG_SESSION_TYPE": "wayland"}

    def end(self):
        self.process.terminate()
        self.process.wait()


def visible_windows(pid):
    """The ids of the visible X11 windows of process PID, once it has one (empty when none came)."""
    try:
        return subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)],
                              capture_output=True, text=True, timeout=PATIENCE).stdout.split()
    except subprocess.TimeoutExpired:
        return []


def press_launch(window):
    """Launch, as a player presses it from the keyboard: the focus starts on the first control and
    Launch is the last in the tab order."""
    subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "shift+Tab", "key", "Return"], check=True,
                   timeout=PATIENCE)


def await_file(path):
    """Whether PATH is there within PATIENCE seconds."""
    give_up = time.monotonic() + PATIENCE
    while not os.path.exists(path):
        if time.monotonic() > give_up:
            return False
        time.sleep(0.05)
    return True


def await_wayland_frame(log, process):
    """Waits for the first commit of a surface with a buffer attached, in the client's protocol log
    (WAYLAND_DEBUG=client on its standard error, written to LOG). Answers None when it came, else
    what went wrong with the log's end."""
    give_up = time.monotonic() + PATIENCE
    while time.monotonic() < give_up:
        with open(log, errors="replace") as lines:
            text = lines.read()
        attached = text.find(".attach(wl_buffer@")
        if attached >= 0 and text.find(".commit()", attached) >= 0 and "xdg_toplevel@" in text:
            return None
        if process.poll() is not None:
            return "the launcher ended (exit code %d) without a window:\n%s" % (process.returncode, text[-2000:])
        time.sleep(0.05)
    return "the launcher committed no frame:\n" + text[-2000:]
