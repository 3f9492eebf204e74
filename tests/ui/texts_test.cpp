// The window's languages: which one a player gets, the texts in it, and the translations the build
// made from po/*.po, every one complete.
#include "ui/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "ui/catalogs.h"
#include "ui/program.h"

namespace {

using ui::Language;

// The languages that need a catalog of their own. English is left out because its texts are the
// keys the catalogs are looked up by. Both TranslationsTest cases loop over this list, so a
// language missing here goes unchecked.
constexpr Language kTranslated[] = {
    Language::Czech,
    Language::French,
    Language::German,
    Language::Italian,
    Language::Japanese,
    Language::Korean,
    Language::Polish,
    Language::Portuguese,
    Language::Russian,
    Language::Spanish,
    Language::TraditionalChinese,
    Language::SimplifiedChinese,
};

// The rows also fix how a tag is read: letter case and the separator do not matter ("ES_es" is
// Spanish), an encoding or modifier is ignored, and the language part must match whole ("dee" is
// not German). "C" counts as a request for English, so {"C", "de"} stops there, while an empty
// entry is passed over.
TEST(ChooseLanguageTest, TheFirstPreferredLanguageTheLauncherHas) {
  using List = std::vector<std::string>;
  const struct Case {
    List preferred;
    Language expected;
  } cases[] = {
      {{}, Language::English},
      {{"C"}, Language::English},
      {{"POSIX"}, Language::English},
      {{"C.UTF-8"}, Language::English},
      {{"en_US.UTF-8"}, Language::English},
      {{"en-GB", "de-DE"}, Language::English},
      {{"de_DE.UTF-8"}, Language::German},
      {{"de-CH"}, Language::German},
      {{"de_DE@euro"}, Language::German},
      {{"cs_CZ"}, Language::Czech},
      {{"fr-CA"}, Language::French},
      {{"it_IT"}, Language::Italian},
      {{"ja-JP"}, Language::Japanese},
      {{"ko_KR.UTF-8"}, Language::Korean},
      {{"pl"}, Language::Polish},
      {{"pt_BR"}, Language::Portuguese},
      {{"pt-PT"}, Language::Portuguese},
      {{"ru_RU.KOI8-R"}, Language::Russian},
      {{"es-419"}, Language::Spanish},
      {{"ES_es"}, Language::Spanish},
      // Chinese: the script first, then the region; plain Chinese is simplified.
      {{"zh_TW.UTF-8"}, Language::TraditionalChinese},
      {{"zh-HK"}, Language::TraditionalChinese},
      {{"zh_MO"}, Language::TraditionalChinese},
      {{"zh-Hant"}, Language::TraditionalChinese},
      {{"zh-Hant-CN"}, Language::TraditionalChinese},
      {{"zh_CN.GB18030"}, Language::SimplifiedChinese},
      {{"zh-SG"}, Language::SimplifiedChinese},
      {{"zh-Hans-HK"}, Language::SimplifiedChinese},
      {{"zh"}, Language::SimplifiedChinese},
      // Languages the launcher lacks are passed over for the next one; none left: English.
      {{"sv_SE", "nb", "ja_JP"}, Language::Japanese},
      {{"sv-SE", "fi-FI"}, Language::English},
      {{"", "de"}, Language::German},
      {{"dee", "german"}, Language::English},
      {{"C", "de"}, Language::English},
  };
  for (const Case& c : cases) {
    // The first row's list is empty, and front() on an empty vector is undefined, so that row gets
    // a label of its own.
    SCOPED_TRACE(c.preferred.empty() ? std::string("(none)") : c.preferred.front());
    EXPECT_EQ(ui::ChooseLanguage(c.preferred), c.expected);
  }
}

// Arguments are inserted without being scanned again, so a "%s" inside one survives. A placeholder
// without an argument becomes empty, a surplus argument is dropped, and sequences that are not
// placeholders ("%d", "% s", a lone "%") are copied through.
TEST(FormatTest, FillsThePlaceholdersWithTheArgumentsAsTheyAre) {
  const struct Case {
    const char* pattern;
    // The array behind each list lives as long as `cases`, because the list is a member
    // initialized in place; the views in it point at string literals.
    std::initializer_list<std::string_view> arguments;
    const char* expected;
  } cases[] = {
      {"File %s not found!", {"game.exe"}, "File game.exe not found!"},
      {"Unable to start \"%s\": %s",
       {"C:\\g\\game.exe", "Access is denied."},
       "Unable to start \"C:\\g\\game.exe\": Access is denied."},
      {"%2$s (%1$s)", {"path", "why"}, "why (path)"},
      {"100%% %s", {"done"}, "100% done"},
      {"%s and %s", {"one"}, "one and "},
      {"no placeholder", {"unused"}, "no placeholder"},
      {"an argument is no pattern: %s", {"%s %2$s %%"}, "an argument is no pattern: %s %2$s %%"},
      {"%d and % s and %", {"x"}, "%d and % s and %"},
      {"%9$s", {"x"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::Format(c.pattern, c.arguments), c.expected) << c.pattern;
}

// Every text the launcher shows: the window's captions and hints and its messages.
std::vector<ui::Text> ShownTexts() {
  std::vector<ui::Text> texts(std::begin(ui::kMessageTexts), std::end(ui::kMessageTexts));
  for (const ui::ControlLayout& control : ui::kLayout) {
    // An empty caption or hint is nothing to translate, and listing it would make the completeness
    // test demand a translation for it.
    if (!control.caption.empty()) texts.push_back(ui::CaptionText(control));
    if (!control.hint.empty()) texts.push_back(ui::HintText(control));
  }
  return texts;
}

// The printf conversions of a text, in the order of their arguments.
std::vector<std::string> Placeholders(std::string_view text) {
  // Group 1 is the optional argument number, group 2 the conversion letter or a second percent
  // sign. Flags and widths are not recognized, so "% s" does not count as a placeholder.
  static const std::regex conversion(R"(%(?:([1-9][0-9]*)\$)?([a-zA-Z%]))");
  // Keyed by argument number, so a translation may reorder: "%2$s %1$d" and "%d %s" both give
  // {"d", "s"}.
  std::map<int, std::string> ordered;
  int next = 1;
  // The regex iterators point into this string, so it has to outlive the loop.
  const std::string s(text);
  for (auto it = std::sregex_iterator(s.begin(), s.end(), conversion); it != std::sregex_iterator(); ++it) {
    // "%%" is matched only to consume both signs, so that "%%s" is not taken for a placeholder; it
    // uses up no argument number.
    if ((*it)[2] == "%") continue;
    const int position = (*it)[1].matched ? std::stoi((*it)[1]) : next++;
    ordered[position] = (*it)[2];
  }
  std::vector<std::string> list;
  for (const auto& [position, kind] : ordered) list.push_back(kind);
  return list;
}

// The translation of `text` in the file of `language`; empty where the file has none.
std::string_view TranslationInFile(Language language, const ui::Text& text) {
  for (const ui::Catalog& catalog : ui::kCatalogs) {
    if (catalog.code != ui::LanguageCode(language)) continue;
    for (std::size_t key = 0; key < ui::kCatalogKeys.size(); ++key) {
      // Context and English text must both match. The key's index also selects the entry in
      // `translated`, and a null entry becomes "" because a string_view must not be built from a
      // null pointer.
      if (ui::kCatalogKeys[key].context == text.context && ui::kCatalogKeys[key].english == text.english)
        return catalog.translated[key] ? catalog.translated[key] : "";
    }
  }
  return {};
}

// Looks in the catalogs directly, since ui::Translate falls back to the English text and would
// hide a gap. The last check then ties Translate to the same entry.
TEST(TranslationsTest, EveryLanguageTranslatesEveryTextWithItsPlaceholders) {
  const std::vector<ui::Text> texts = ShownTexts();
  for (Language language : kTranslated) {
    SCOPED_TRACE(std::string(ui::LanguageCode(language)));
    for (const ui::Text& text : texts) {
      const std::string_view translated = TranslationInFile(language, text);
      EXPECT_FALSE(translated.empty()) << "no translation of \"" << text.english << "\"";
      EXPECT_EQ(Placeholders(translated), Placeholders(text.english)) << text.english;
      EXPECT_EQ(ui::Translate(language, text), translated);
    }
  }
}

TEST(TranslationsTest, EachLanguageHasItsOwnFile) {
  for (Language language : kTranslated) {
    const std::string_view code = ui::LanguageCode(language);
    // Exactly one: zero means the language has no catalog, two means its code is used twice.
    EXPECT_EQ(std::count_if(ui::kCatalogs.begin(), ui::kCatalogs.end(),
                            [code](const ui::Catalog& catalog) { return catalog.code == code; }),
              1)
        << code;
  }
  EXPECT_EQ(ui::LanguageCode(Language::English), "en");
}

TEST(TranslateTest, EnglishAndWhatHasNoTranslationStayAsTheyAre) {
  // Compares the pointers, not the characters: English must come back as the very same text, not
  // as an equal copy.
  for (const ui::Text& text : ShownTexts())
    EXPECT_EQ(ui::Translate(Language::English, text).data(), text.english.data()) << text.english;
  // A text the files do not know, and a known text in another context.
  EXPECT_EQ(ui::Translate(Language::German, {"", "No such text"}), "No such text");
  EXPECT_EQ(ui::Translate(Language::German, {"nowhere", "Main settings"}), "Main settings");
}

TEST(TranslateTest, TheContextTellsTheTextApart) {
  // The group caption is translated in its own context only.
  const std::string_view group = ui::Translate(Language::German, {"group", "Main settings"});
  EXPECT_NE(group, "Main settings");
  // The same words without the context are unknown to the catalog and fall back to English.
  EXPECT_EQ(ui::Translate(Language::German, {"", "Main settings"}), "Main settings");
}

TEST(ErrorReportTextTest, TheFixedSentencesInTheLanguage) {
  EXPECT_EQ(ui::ErrorReportText("Boom", Language::English),
            "Boom.\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.");
  const std::string german = ui::ErrorReportText("Boom", Language::German);
  // Built from Translate, so rewording the German sentences does not break this test; the message
  // itself stays untranslated and only gains a full stop.
  EXPECT_EQ(german, "Boom.\r\n\r\n" +
                        std::string(ui::Translate(Language::German, ui::kReportIgnoreSentence)) + "\r\n" +
                        std::string(ui::Translate(Language::German, ui::kReportAbortSentence)));
  // Needed beside the check above, which would also pass if both sentences fell back to English.
  EXPECT_NE(german, ui::ErrorReportText("Boom", Language::English));
}

}  // namespace
