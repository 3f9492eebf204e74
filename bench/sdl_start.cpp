// tools/bench's measure of what the Linux window adds once it is up: the controller's first reading,
// which loads SDL (libSDL2-2.0.so.0 and the libraries it needs that Qt has not loaded already),
// starts its game-controller part and reads the controllers, exactly as the window does it
// (src/ui/qt/sdl_controller.cpp, which the window runs on its reader thread), in a process where a
// Qt window is already shown. Run in a fresh process each time, as the window does it once per run.
// Prints one line:
//   "start_us=N controller=0|1 rss_added_kib=N started=0|1"
#include <sys/resource.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>

#include "ui/qt/sdl_controller.h"

namespace {

long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(313, 212);
  window.show();
  QApplication::processEvents();
  ui::SdlController controller;
  const long rss_before = PeakKib();
  const auto start = std::chrono::steady_clock::now();
  const bool connected = controller.Read().has_value();
  const auto took = std::chrono::steady_clock::now() - start;
  std::printf("start_us=%lld controller=%d rss_added_kib=%ld started=%d\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()),
              connected ? 1 : 0, PeakKib() - rss_before, controller.Started() ? 1 : 0);
  return controller.Started() ? 0 : 1;
}
