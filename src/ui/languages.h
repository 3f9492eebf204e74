// The languages the launcher's window speaks, and which one a player gets: the first of the
// system's preferred UI languages that the launcher has, else English. Toolkit-free; each system
// supplies only its list (ProgramHost::PreferredUiLanguages).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ui {

// The game's own languages and simplified Chinese.
enum class Language {
  English,
  Czech,
  French,
  German,
  Italian,
  Japanese,
  Korean,
  Polish,
  Portuguese,
  Russian,
  Spanish,
  TraditionalChinese,
  SimplifiedChinese,
};

// The language's translation file name without ".po" (po/de.po: "de", "zh_TW"); "en" for English,
// which has no file: its texts are the program's own. Never throws.
std::string_view LanguageCode(Language language);

// The language the window speaks for a system whose preferred UI languages are `preferred`, most
// preferred first: BCP 47 names ("de-DE", "zh-Hant-TW", as Windows gives them) or POSIX locale
// names ("de_DE.UTF-8@euro", as LANGUAGE and LANG give them). The first that names one of the
// launcher's languages wins: Chinese by its script (Hant, Hans), else its region (TW, HK, MO are
// traditional), else simplified; "C" and "POSIX" name English. None of them: English. Never
// throws.
Language ChooseLanguage(std::span<const std::string> preferred);

}  // namespace ui
