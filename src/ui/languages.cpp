/*
 * Turns a system's list of locale names into one of the launcher's languages, and a language into
 * its code. A name is cut into lower-case subtags and the first one is looked up in a table;
 * Chinese alone depends on the later ones. A name that matches nothing is passed over for the next
 * in the list.
 */
#include "ui/languages.h"

#include <array>
#include <optional>
#include <vector>

namespace ui {
namespace {

struct Named {
  std::string_view code;
  Language language;
};
// Every language but Chinese goes by its primary subtag alone (pt_BR is Portuguese).
constexpr std::array<Named, 13> kCodes = {{
    {"en", Language::English},
    {"cs", Language::Czech},
    {"fr", Language::French},
    {"de", Language::German},
    {"it", Language::Italian},
    {"ja", Language::Japanese},
    {"ko", Language::Korean},
    {"pl", Language::Polish},
    {"pt", Language::Portuguese},
    {"ru", Language::Russian},
    {"es", Language::Spanish},
    {"zh_TW", Language::TraditionalChinese},
    {"zh_CN", Language::SimplifiedChinese},
}};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The name's subtags, lower case: "zh-Hant_TW.UTF-8@x" gives zh, hant, tw. A POSIX name's codeset
// and modifier say nothing of the language.
std::vector<std::string> Subtags(std::string_view name) {
  name = name.substr(0, name.find_first_of(".@"));
  // Starts with one empty subtag, so back() and the caller's front() are valid even for an empty
  // name, which then matches no language.
  std::vector<std::string> subtags(1);
  for (char c : name) {
    if (c == '-' || c == '_')
      subtags.emplace_back();
    else
      subtags.back() += Lower(c);
  }
  return subtags;
}

Language Chinese(const std::vector<std::string>& subtags) {
  // Scripts are looked for in all subtags before any region counts: "zh-Hans-HK" is simplified,
  // while "zh-HK" is traditional.
  for (std::size_t i = 1; i < subtags.size(); ++i) {
    if (subtags[i] == "hant") return Language::TraditionalChinese;
    if (subtags[i] == "hans") return Language::SimplifiedChinese;
  }
  for (std::size_t i = 1; i < subtags.size(); ++i)
    if (subtags[i] == "tw" || subtags[i] == "hk" || subtags[i] == "mo") return Language::TraditionalChinese;
  return Language::SimplifiedChinese;
}

std::optional<Language> LanguageOf(std::string_view name) {
  const std::vector<std::string> subtags = Subtags(name);
  const std::string& primary = subtags.front();
  if (primary == "c" || primary == "posix") return Language::English;
  if (primary == "zh") return Chinese(subtags);
  // The size test keeps the two Chinese rows out; their codes serve LanguageCode, and "zh" has
  // been dealt with above.
  for (const Named& named : kCodes)
    if (named.code.size() == 2 && primary == named.code) return named.language;
  return std::nullopt;
}

}  // namespace

std::string_view LanguageCode(Language language) {
  for (const Named& named : kCodes)
    if (named.language == language) return named.code;
  return "en";
}

Language ChooseLanguage(std::span<const std::string> preferred) {
  // "nl-NL", "de-DE" gives German; "nl-NL", "C", "de-DE" gives English, since "C" counts as a
  // match and ends the search.
  for (const std::string& name : preferred)
    if (const std::optional<Language> language = LanguageOf(name)) return *language;
  return Language::English;
}

}  // namespace ui
