"""What the Python tests share: a private X server and children that end with the test."""

import contextlib
import ctypes
import os
import signal
import subprocess


def end_with_parent():
    """In a child (a preexec_fn): ends it when the test process ends."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


@contextlib.contextmanager
def private_xvfb():
    """A private Xvfb for the block, its display name (":N") as the value. Start it before leaving
    the network namespace, if the test does: an X server picks its display number by the sockets it
    can bind. It never resets, as a desktop's server never does."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=end_with_parent)
    os.close(write_fd)
    try:
        with os.fdopen(read_fd) as displayfd:
            yield ":" + displayfd.readline().strip()
    finally:
        xvfb.kill()
        xvfb.wait()
