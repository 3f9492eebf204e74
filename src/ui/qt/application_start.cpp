#include "ui/qt/application_start.h"

#include <fontconfig/fontconfig.h>

#include <QCoreApplication>
#include <thread>

#include "ui/barrier.h"

namespace ui {
namespace {

// The thread MakeApplication waits for, while it makes an application; null otherwise.
std::jthread* pending_fonts = nullptr;

// Called by QCoreApplication's construction once the platform plugin is made (Qt calls its
// pre-routines after the event dispatcher, which asks for the platform first), before the rest of
// Qt's start. Fontconfig makes its first initialisation safe to race with Qt's own.
void StartReadingFonts() {
  if (!pending_fonts) return;
  // Called from inside Qt, which no exception may cross: a thread the system refuses leaves the
  // fonts to Qt, which reads them itself when it first needs them. FcInit is C and raises nothing.
  RunCaught([] { *pending_fonts = std::jthread([] { FcInit(); }); });
}

}  // namespace

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
  // Qt keeps its pre-routines for every application made after; this one acts only in here.
  static const bool registered = [] {
    qAddPreRoutine(&StartReadingFonts);
    return true;
  }();
  static_cast<void>(registered);
  std::jthread fonts;
  struct Pending {
    explicit Pending(std::jthread& thread) { pending_fonts = &thread; }
    ~Pending() { pending_fonts = nullptr; }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
  } pending(fonts);
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace ui
