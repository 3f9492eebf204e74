// Qt's platform plugin, which QApplication loads and starts as it is made. Where none of the
// plugins asked for can come up (a library one needs is missing, no display), Qt ends the program
// with an abort (qFatal); the launcher ends such a run as it ends one whose window module cannot be
// loaded.
#pragma once

#include <functional>

#include "ui/qt/module.h"

namespace ui {

// Runs `make_application`, which makes the QApplication. Where Qt cannot start in it, the program
// ends through `end` (module.h) instead of Qt's abort, with the plugin and the dynamic loader's
// reason where the plugin asked for cannot be loaded (QT_QPA_PLATFORM's first one that cannot, or
// the session's: Wayland's, then X11's, on a Wayland session, X11's otherwise), Qt's own reason
// otherwise. Qt's warnings about loading plugins are held back meanwhile (they would only say that
// the plugin could not be loaded "even though it was found") and given to Qt's message output once
// the application has come up.
void StartPlatform(EndWithoutWindowFunction end, const std::function<void()>& make_application);

}  // namespace ui
