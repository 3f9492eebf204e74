// The window module: the Qt window, its boxes and the event loop, in a shared library of its own
// (libvorna_qt.so beside the launcher) so that the launcher executable does not link Qt and a run
// that needs no window does not pay for loading it.
#pragma once

#include <memory>

#include "ui/languages.h"
#include "ui/toolkit.h"

namespace ui {

// The module's file name, looked for in the launcher's own folder.
inline constexpr char kQtModuleFileName[] = "libvorna_qt.so";

// The name of the one function the module exports, VornaCreateQtToolkit below.
inline constexpr char kQtModuleEntry[] = "VornaCreateQtToolkit";
using CreateQtToolkitFunction = void (*)(std::unique_ptr<Toolkit>& toolkit, Language language);

}  // namespace ui

// Stores a new Qt toolkit in `toolkit`, its window and boxes in `language`; nothing of Qt is started
// before its Start(). Throws std::bad_alloc only.
extern "C" __attribute__((visibility("default"))) void VornaCreateQtToolkit(
    std::unique_ptr<ui::Toolkit>& toolkit, ui::Language language = ui::Language::English);
