// The nine settings between the window's controls and the settings file.
//
// Each operation loads the file afresh into a store of its own and releases it before returning,
// errors included; nothing is kept between operations, so hand edits made meanwhile count.
#pragma once

#include <string>

#include "ui/view.h"

namespace ui {

// Sets each control from the key of section "Settings" that holds it (flags by ReadFlag, texts by
// ReadText), with the control's current state as the default: a missing key or an empty flag value
// leaves the control as it is. A missing file changes nothing. Throws launch::FileOpenError when the
// file is there but cannot be read; no control has changed then.
void ReadSettings(View& view, const std::string& settings_path);

// Writes the nine settings into section "Settings" of the file in the controls' order, each write a
// whole store of the file (everything else in the file kept, in normalised form), and puts the
// final content on disk in one crash-safe replace. Throws what sys::ReadFileIfExists and
// sys::ReplaceFile throw; the file is then as it was.
void WriteSettings(const View& view, const std::string& settings_path);

// The first-run rule: when no file exists at the settings path (a folder does not count) the file
// is created from the controls by WriteSettings; then ReadSettings, whether or not it existed. An
// error of WriteSettings leaves the rule before ReadSettings.
void ApplyFirstRunRule(View& view, const std::string& settings_path);

}  // namespace ui
