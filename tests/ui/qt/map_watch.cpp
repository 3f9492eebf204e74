// Preloaded into a launcher by a test: writes "map-watch: map" to standard error each time the
// process asks the X server to map a window, just before the request goes out. The dynamic loader's
// own report (LD_DEBUG) goes to standard error too, unbuffered as this line is, so that the test
// sees in one stream, in order, whether a library was loaded before or after the first map.
#include <dlfcn.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

void Note() {
  static const char kLine[] = "map-watch: map\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
}

// libxcb comes with Qt's X platform plugin, which the window module opens on its own (RTLD_NEXT
// does not reach it); by the time Qt maps a window, it is loaded.
template <class Function>
Function Next(const char* name) {
  void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
  return reinterpret_cast<Function>(xcb ? dlsym(xcb, name) : nullptr);
}

}  // namespace

extern "C" {

xcb_void_cookie_t xcb_map_window(xcb_connection_t* connection, xcb_window_t window) {
  Note();
  static const auto next = Next<decltype(&xcb_map_window)>("xcb_map_window");
  return next(connection, window);
}

xcb_void_cookie_t xcb_map_window_checked(xcb_connection_t* connection, xcb_window_t window) {
  Note();
  static const auto next = Next<decltype(&xcb_map_window_checked)>("xcb_map_window_checked");
  return next(connection, window);
}

}  // extern "C"
