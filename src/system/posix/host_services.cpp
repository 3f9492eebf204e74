#include "system/host_services.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "launch/arguments.h"

namespace sys {

std::string CommandLine() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Each argument ends with a zero byte.
  std::vector<std::string> argv;
  for (std::size_t pos = 0; pos < raw.size();) {
    std::size_t end = raw.find('\0', pos);
    if (end == std::string::npos) end = raw.size();
    argv.push_back(raw.substr(pos, end - pos));
    pos = end + 1;
  }
  return launch::JoinCommandLine(argv);
}

std::string ExecutablePath() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // A link that fills the buffer may have been cut: try again with more room.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool SetCurrentFolder(const std::string& folder) {
  if (folder.empty()) return false;
  return chdir(folder.c_str()) == 0;
}

void Beep() {
  if (isatty(STDOUT_FILENO)) {
    // Nothing to do when the bell cannot be written.
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, "\a", 1);
  }
}

namespace {

// The few entry points of libX11 that the Shift question needs; Display is opaque here.
using OpenDisplayFn = void* (*)(const char*);
using CloseDisplayFn = int (*)(void*);
using QueryKeymapFn = int (*)(void*, char*);
using KeysymToKeycodeFn = unsigned char (*)(void*, unsigned long);

constexpr unsigned long kShiftLeftKeysym = 0xffe1;
constexpr unsigned long kShiftRightKeysym = 0xffe2;

struct LibraryCloser {
  void operator()(void* library) const { dlclose(library); }
};

template <typename Fn>
Fn Symbol(void* library, const char* name) {
  return reinterpret_cast<Fn>(dlsym(library, name));
}

}  // namespace

bool ShiftHeld() {
  // Without a display there is no keyboard state to ask, and libX11 need not even be loaded.
  const char* display_name = std::getenv("DISPLAY");
  if (!display_name || !*display_name) return false;
  const std::unique_ptr<void, LibraryCloser> library(dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL));
  if (!library) return false;
  const auto open_display = Symbol<OpenDisplayFn>(library.get(), "XOpenDisplay");
  const auto close_display = Symbol<CloseDisplayFn>(library.get(), "XCloseDisplay");
  const auto query_keymap = Symbol<QueryKeymapFn>(library.get(), "XQueryKeymap");
  const auto keysym_to_keycode = Symbol<KeysymToKeycodeFn>(library.get(), "XKeysymToKeycode");
  if (!open_display || !close_display || !query_keymap || !keysym_to_keycode) return false;
  const auto closer = [close_display](void* display) { close_display(display); };
  const std::unique_ptr<void, decltype(closer)> display(open_display(nullptr), closer);
  if (!display) return false;
  char keys[32] = {};
  query_keymap(display.get(), keys);
  for (unsigned long keysym : {kShiftLeftKeysym, kShiftRightKeysym}) {
    const unsigned keycode = keysym_to_keycode(display.get(), keysym);
    if (keycode != 0 && (keys[keycode / 8] & (1 << (keycode % 8))) != 0) return true;
  }
  return false;
}

void ShowErrorBox(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace sys
