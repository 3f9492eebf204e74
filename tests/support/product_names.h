// The product's names as the tests expect them, built from the launcher's own constants
// (src/launch/product.h, the window class in src/ui/layout.h). A launcher renamed for another game
// passes its tests unchanged, so no test spells these names itself (tools/check_test_names sees to
// that).
#pragma once

#include <string>

#include "launch/product.h"
#include "ui/layout.h"

namespace test_support {

inline const std::string kGame(launch::kGameFileName);
inline const std::string kTitle(launch::kWindowTitle);
inline const std::string kCaption(launch::kMessageCaption);
inline const std::string kInstance(launch::kInstanceName);
inline const std::string kDesktop(launch::kDesktopName);
inline const std::string kSettingsFolder(launch::kSettingsFolderName);
inline const std::string kWindowClass(ui::kWindowClass);
// The window's designer name, the class without its leading "T" (the Qt window's object name).
inline const std::string kWindowName = kWindowClass.substr(1);

// The launcher's box when the game is not beside it.
inline const std::string kGameMissing = "File " + kGame + " not found!";

}  // namespace test_support
