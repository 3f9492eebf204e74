// Loading the window module (module.h) into the launcher.
#pragma once

#include <memory>
#include <string>

#include "ui/languages.h"
#include "ui/toolkit.h"

namespace ui {

// Loads the module at `path` and answers the toolkit it creates, not yet started; the module stays
// loaded while the toolkit lives. A module that is missing or cannot be loaded (not a library, no
// entry point, a library it needs is missing) ends the program: the reason goes to the standard
// error and to the desktop's notifications (desktop_notification.h), and the process exits with
// code 0, the launcher's exit code on every path. The module is given the same end for a window
// whose Qt cannot start (module.h: its platform plugin cannot be loaded). The toolkit and the
// notification speak `language`; the standard error's line stays English, for the logs and bug
// reports it ends up in.
std::unique_ptr<Toolkit> LoadQtModule(const std::string& path, Language language = Language::English);

}  // namespace ui
