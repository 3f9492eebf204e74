/* The least any launcher must do, as the yardstick of tools/bench: read the settings file beside
 * the program, start the game beside it with the argv the launcher gives it for that file (the
 * designed defaults' parameters, then this program's own arguments) and replace the settings file
 * durably (temporary file, fsync, rename). No parsing, no window, no check that a launcher would
 * need: whatever a real launcher does beyond this is its overhead. Exit code 0 when all three
 * steps worked, 1 otherwise.
 *
 * Built with VORNA_BARE_SHIFT, it first asks the X server whether Shift is held, as a launcher must
 * before it may autostart, in the fewest round trips (the modifier mask of one pointer query), and
 * ends with exit code 2 when it is. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

#ifdef VORNA_BARE_SHIFT
#include <xcb/xcb.h>

static int ShiftHeld(void) {
  const char* display = getenv("DISPLAY");
  if (display == NULL || *display == '\0') return 0;
  xcb_connection_t* connection = xcb_connect(NULL, NULL);
  int held = 0;
  if (!xcb_connection_has_error(connection)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), NULL);
    if (reply != NULL) held = (reply->mask & XCB_MOD_MASK_SHIFT) != 0;
    free(reply);
  }
  xcb_disconnect(connection);
  return held;
}
#else
static int ShiftHeld(void) { return 0; }
#endif

/* The parameters that the settings file tools/bench writes gives the game. */
static const char* const kParameters[] = {"-width", "1920",      "-height", "1080",
                                          "-60fps", "-language", "english", "-vsync"};
enum { kParameterCount = sizeof kParameters / sizeof kParameters[0] };

int main(int argc, char** argv) {
  if (ShiftHeld()) return 2;
  char folder[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", folder, sizeof folder - 1);
  if (length <= 0) return 1;
  folder[length] = '\0';
  char* slash = strrchr(folder, '/');
  if (slash == NULL) return 1;
  slash[1] = '\0';

  char settings[PATH_MAX + 32];
  char temporary[PATH_MAX + 32];
  char game[PATH_MAX + 32];
  snprintf(settings, sizeof settings, "%slauncher.ini", folder);
  snprintf(temporary, sizeof temporary, "%slauncher.ini.tmp", folder);
  snprintf(game, sizeof game, "%s%s", folder, VORNA_GAME_FILE_NAME);

  char bytes[65536];
  size_t size = 0;
  const int in = open(settings, O_RDONLY | O_CLOEXEC);
  if (in < 0) return 1;
  for (ssize_t n; (n = read(in, bytes + size, sizeof bytes - size)) > 0;) size += (size_t)n;
  close(in);
  if (size == sizeof bytes) return 1; /* larger than the yardstick's file: not what it measures */

  const char* game_argv[1 + kParameterCount + 64 + 1];
  int count = 0;
  game_argv[count++] = game;
  for (int i = 0; i < kParameterCount; ++i) game_argv[count++] = kParameters[i];
  for (int i = 1; i < argc && i <= 64; ++i) game_argv[count++] = argv[i];
  game_argv[count] = NULL;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, game, &actions, NULL, (char* const*)game_argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return 1;

  const int out = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  if (write(out, bytes, size) != (ssize_t)size || fsync(out) != 0 || close(out) != 0) return 1;
  return rename(temporary, settings) == 0 ? 0 : 1;
}
