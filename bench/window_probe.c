/* tools/bench's probe: starts a program once and reports, on one line, what it cost.
 *
 *   vorna_window_probe run PROGRAM [ARG...]
 *       waits for the program to end: "exit=N wall_us=N rss_kib=N"
 *   vorna_window_probe map PROGRAM [ARG...]
 *       waits for the first map of a top-level window on $DISPLAY, then kills the program:
 *       "map_us=N rss_kib=N width=N height=N"
 *
 * Times run from just before the program is started to its end, or to the moment the X server's
 * MapNotify for the window reaches the probe; the probe's own start and its connection to the X
 * server lie before that, and the program's teardown after it, so neither is counted. rss_kib is
 * the program's peak resident set (getrusage of the ended child), up to the map for "map". Exit
 * code 0 when the program ended (run) or mapped a window (map) within 60 s, 1 otherwise. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

enum { kPatienceMs = 60000 };

static long long NowMicroseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

static int Run(char** argv) {
  const long long start = NowMicroseconds();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], NULL, NULL, argv, environ) != 0) return 1;
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return 1;
  const long long end = NowMicroseconds();
  printf("exit=%d wall_us=%lld rss_kib=%ld\n",
         WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), end - start, usage.ru_maxrss);
  return 0;
}

static int Map(char** argv) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "window_probe: no X display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  /* Without a window manager a top-level window's map is reported to its parent, the root. */
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const long long start = NowMicroseconds();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], NULL, NULL, argv, environ) != 0) return 1;
  long long mapped_at = -1;
  Window window = 0;
  while (mapped_at < 0 && NowMicroseconds() - start < kPatienceMs * 1000LL) {
    while (mapped_at < 0 && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
        mapped_at = NowMicroseconds();
        window = event.xmap.window;
      }
    }
    if (mapped_at >= 0 || waitpid(pid, NULL, WNOHANG) == pid) break;
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 10);
  }
  XWindowAttributes attributes;
  memset(&attributes, 0, sizeof attributes);
  if (mapped_at >= 0) XGetWindowAttributes(display, window, &attributes);
  kill(pid, SIGKILL);
  struct rusage usage;
  memset(&usage, 0, sizeof usage);
  wait4(pid, NULL, 0, &usage);
  XCloseDisplay(display);
  if (mapped_at < 0) {
    fprintf(stderr, "window_probe: %s mapped no window\n", argv[0]);
    return 1;
  }
  printf("map_us=%lld rss_kib=%ld width=%d height=%d\n", mapped_at - start, usage.ru_maxrss, attributes.width,
         attributes.height);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "run") == 0) return Run(argv + 2);
  if (argc >= 3 && strcmp(argv[1], "map") == 0) return Map(argv + 2);
  fprintf(stderr, "usage: vorna_window_probe run|map PROGRAM [ARG...]\n");
  return 2;
}
