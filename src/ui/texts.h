// The texts the launcher shows, in the player's language. Each text is its English words with a
// gettext context: the key of its translations in po/*.po (msgctxt, msgid), built into the program
// (catalogs.h). A language without a translation of a text shows the English text.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "ui/languages.h"
#include "ui/layout.h"

namespace ui {

struct Text {
  std::string_view context;  // "" for none
  std::string_view english;
};

// The launcher's own messages and the error report's fixed parts. Placeholders as printf's %s;
// filled in by Format.
inline constexpr Text kMissingGameText{"", "File %s not found!"};           // the game's file name
inline constexpr Text kStartFailureText{"", "Unable to start \"%s\": %s"};  // its path, the system's text
inline constexpr Text kReportIgnoreSentence{"", "Press OK to ignore and risk data corruption."};
inline constexpr Text kReportAbortSentence{"", "Press Abort to kill the program."};
inline constexpr Text kReportOkButton{"button", "OK"};
inline constexpr Text kReportAbortButton{"button", "Abort"};
// The desktop's notification when the window module cannot load (Linux); %s is the loader's reason.
inline constexpr Text kModuleFailureText{"", "cannot load the window module: %s"};

inline constexpr Text kMessageTexts[] = {kMissingGameText,     kStartFailureText, kReportIgnoreSentence,
                                         kReportAbortSentence, kReportOkButton,   kReportAbortButton,
                                         kModuleFailureText};

// A control's caption and hint as texts (kLayout's English): group box captions in the context
// "group", the others in none. The hint of a control without one is empty.
constexpr Text CaptionText(const ControlLayout& control) {
  return {control.kind == ControlKind::GroupBox ? "group" : "", control.caption};
}
constexpr Text HintText(const ControlLayout& control) { return {"", control.hint}; }

// `text` in `language`: its translation, or its English words where the language has none (and
// for English). The answer lives as long as the program. Never throws.
std::string_view Translate(Language language, Text text);

// `pattern` with its placeholders filled in: each "%s" by the next of `arguments`, "%N$s" by the
// Nth (a translation may reorder them), "%%" by "%". A placeholder without an argument becomes
// empty; any other "%" stays as it is. The arguments are copied as they are, never read as
// patterns. Throws std::bad_alloc only.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> arguments);

}  // namespace ui
