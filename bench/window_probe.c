/* tools/bench's probe: starts a program once and reports, on one line, what it cost.
 *
 *   vorna_window_probe run PROGRAM [ARG...]
 *       waits for the program to end: "exit=N wall_us=N rss_kib=N"
 *   vorna_window_probe map PROGRAM [ARG...]
 *       waits for the first map of a top-level window on $DISPLAY, then kills the program:
 *       "map_us=N rss_kib=N width=N height=N"
 *   vorna_window_probe wayland-map PROGRAM [ARG...]
 *       the same on $WAYLAND_DISPLAY: waits for the program's first surface commit that carries a
 *       buffer (the first frame the compositor can show), then kills the program; width and height
 *       are the buffer's, window decorations included
 *
 * Times run from just before the program is started to its end, or to the moment the X server's
 * MapNotify for the window reaches the probe; the probe's own start and its connection to the X
 * server lie before that, and the program's teardown after it, so neither is counted. On Wayland
 * the probe reads the program's own protocol log (WAYLAND_DEBUG=client, written unbuffered to its
 * standard error as each request is sent), so the moment counted is the commit's, a pipe read
 * later. rss_kib is
 * the program's peak resident set (getrusage of the ended child), up to the map for "map". Exit
 * code 0 when the program ended (run) or mapped a window (map) within 60 s, 1 otherwise. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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

/* One line of the protocol log, e.g. "[123.456]  -> wl_surface@19.attach(wl_buffer@32, 0, 0)".
 * Keeps each shared-memory buffer's size and each surface's attached buffer; returns 1 when the
 * line commits a surface with a buffer attached, with that buffer's size. */
enum { kMaxObjects = 4096 };
static int buffer_width[kMaxObjects], buffer_height[kMaxObjects], attached[kMaxObjects];

static int IsFirstFrame(const char* line, int* width, int* height) {
  const char* request = strstr(line, " -> ");
  if (request == NULL) return 0;
  unsigned object = 0, buffer = 0;
  int method = 0, w = 0, h = 0;
  if (sscanf(request, " -> wl_shm_pool@%u.create_buffer(new id wl_buffer@%u, %*d, %d, %d", &object, &buffer,
             &w, &h) == 4) {
    if (buffer < kMaxObjects) buffer_width[buffer] = w, buffer_height[buffer] = h;
    return 0;
  }
  if (sscanf(request, " -> wl_surface@%u.%n", &object, &method) != 1 || method == 0 || object >= kMaxObjects)
    return 0;
  const char* call = request + method;
  if (strncmp(call, "attach(", 7) == 0) {
    attached[object] =
        sscanf(call, "attach(wl_buffer@%u", &buffer) == 1 && buffer < kMaxObjects ? (int)buffer : 0;
  } else if (strncmp(call, "commit(", 7) == 0 && attached[object] > 0) {
    *width = buffer_width[attached[object]];
    *height = buffer_height[attached[object]];
    return 1;
  }
  return 0;
}

static int WaylandMap(char** argv) {
  if (getenv("WAYLAND_DISPLAY") == NULL) {
    fprintf(stderr, "window_probe: no WAYLAND_DISPLAY\n");
    return 1;
  }
  int log_pipe[2];
  if (pipe(log_pipe) != 0) return 1;
  setenv("WAYLAND_DEBUG", "client", 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, log_pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, log_pipe[0]);

  const long long start = NowMicroseconds();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, NULL, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(log_pipe[1]);
  if (spawned != 0) return 1;
  long long mapped_at = -1;
  int width = 0, height = 0;
  char text[8192];
  size_t held = 0;
  while (mapped_at < 0 && NowMicroseconds() - start < kPatienceMs * 1000LL) {
    struct pollfd output = {log_pipe[0], POLLIN, 0};
    if (poll(&output, 1, 100) <= 0) continue;
    const ssize_t got = read(log_pipe[0], text + held, sizeof text - 1 - held);
    if (got <= 0) break; /* the program ended */
    held += (size_t)got;
    text[held] = '\0';
    char* line = text;
    for (char* end; mapped_at < 0 && (end = strchr(line, '\n')) != NULL; line = end + 1) {
      *end = '\0';
      if (IsFirstFrame(line, &width, &height)) mapped_at = NowMicroseconds();
    }
    held = strlen(line); /* an unfinished line waits for the rest; one longer than the buffer is dropped */
    memmove(text, line, held);
    if (held == sizeof text - 1) held = 0;
  }
  kill(pid, SIGKILL);
  struct rusage usage;
  memset(&usage, 0, sizeof usage);
  wait4(pid, NULL, 0, &usage);
  close(log_pipe[0]);
  if (mapped_at < 0) {
    fprintf(stderr, "window_probe: %s showed no frame on Wayland\n", argv[0]);
    return 1;
  }
  printf("map_us=%lld rss_kib=%ld width=%d height=%d\n", mapped_at - start, usage.ru_maxrss, width, height);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "run") == 0) return Run(argv + 2);
  if (argc >= 3 && strcmp(argv[1], "map") == 0) return Map(argv + 2);
  if (argc >= 3 && strcmp(argv[1], "wayland-map") == 0) return WaylandMap(argv + 2);
  fprintf(stderr, "usage: vorna_window_probe run|map|wayland-map PROGRAM [ARG...]\n");
  return 2;
}
