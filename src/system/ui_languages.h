// The user's preferred languages for programs' windows, as the system gives them.
#pragma once

#include <string>
#include <vector>

namespace sys {

// The user's UI languages, most preferred first, in the system's own spelling (ui::ChooseLanguage
// reads both). Windows: GetUserPreferredUILanguages' language names ("de-DE", "zh-Hant-TW").
// POSIX, as gettext reads them: the messages locale is the first set of LC_ALL, LC_MESSAGES and
// LANG; when it is unset or the C locale ("C", "POSIX", "C.UTF-8"), only "C", which names English
// (LANGUAGE counts for nothing then); otherwise the entries of LANGUAGE's colon list, then that
// locale. Empty when the system says nothing. Never throws (but bad_alloc).
std::vector<std::string> PreferredUiLanguages();

}  // namespace sys
