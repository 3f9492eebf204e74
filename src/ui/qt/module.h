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

// The launcher's end of a run whose window cannot come up, which the module calls where Qt itself
// cannot start: its platform plugin `platform` cannot be loaded for `reason` (the dynamic loader's),
// or, with a null `platform`, Qt cannot start for Qt's own `reason`. Reports it as the launcher
// reports a window module that cannot be loaded, and ends the program with exit code 0. Does not
// return.
using EndWithoutWindowFunction = void (*)(const char* platform, const char* reason);

// The name of the one function the module exports, VornaCreateQtToolkit below.
inline constexpr char kQtModuleEntry[] = "VornaCreateQtToolkit";
using CreateQtToolkitFunction = void (*)(std::unique_ptr<Toolkit>& toolkit, EndWithoutWindowFunction end,
                                         Language language);

}  // namespace ui

// Stores a new Qt toolkit in `toolkit`, its window and boxes in `language`; nothing of Qt is started
// before its Start(), which ends the program through `end` where Qt cannot start. Throws
// std::bad_alloc only.
extern "C" __attribute__((visibility("default"))) void VornaCreateQtToolkit(
    std::unique_ptr<ui::Toolkit>& toolkit, ui::EndWithoutWindowFunction end,
    ui::Language language = ui::Language::English);
