/*
 * Checks the INI store from its text helpers up to whole files in several encodings. Loading
 * decodes the bytes, splits them into lines and parses these into sections of entries; reads look
 * names up in that model. A write changes the model, composes the whole file from it and rebuilds
 * the model from the stored text, so what is read afterwards matches what the file holds. Most
 * tests therefore load a short text, write through the store and compare StoredBytes(), which has
 * CR LF line ends whatever the input used.
 */
#include "launch/ini_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch/settings.h"

namespace launch {
namespace {

using Lines = std::vector<std::string>;
using Model = std::vector<IniSection>;

IniStore Loaded(std::string_view bytes) { return IniStore::Load(bytes); }

// All the bytes of a literal, NULs included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  // The array size counts the closing NUL, hence N - 1. The length must be passed, since a string
  // built from the pointer alone would stop at the first NUL, which in UTF-16 follows or precedes
  // each ASCII character.
  return std::string(literal, N - 1);
}

// The lines joined, each ended by CR LF: the bytes of a UTF-8 file without a mark.
std::string Crlf(const Lines& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// ---- lines and the model ----

TEST(SplitIniLines, EndsLinesAtCrLfCrOrLf) {
  struct Case {
    std::string text;
    Lines lines;
  };
  // Only CR followed by LF is one line end. In "a\n\rb" the order is reversed, so LF ends the
  // first line and CR an empty second one. A line end closes its line and opens no further one:
  // "a\n" is one line, and "a\n\n" has an empty second.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\n", {"a", ""}},
  };
  // PrintToString shows CR and LF as escapes, so a failing case can be told from the others.
  for (const Case& c : cases) EXPECT_EQ(SplitIniLines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(TrimIniText, RemovesCodesUpToBlankFromBothEnds) {
  // The NUL among the leading codes is removed like the rest, while the blank between a and b
  // stays, as only the ends are trimmed.
  EXPECT_EQ(TrimIniText(Bytes(" \t\x01\x1F\0a b\x0B \r")), "a b");
  EXPECT_EQ(TrimIniText(" \t "), "");
  // Not a control character: the no-break space stays.
  EXPECT_EQ(TrimIniText("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");
  // Code 127 is a control character too, but it lies above the blank and so stays.
  EXPECT_EQ(TrimIniText("\x7F"
                        "x"),
            "\x7F"
            "x");
}

TEST(ParseLines, SortsEachLineIntoOneOfTheFiveKinds) {
  struct Case {
    const char* what;
    Lines lines;
    Model model;
  };
  // A model section is a name with its entries in file order. A comment is an entry with its text
  // as the key and an empty value; a line without "=" has an empty key and its text as the value.
  // A header must begin with "[" and end with "]", and what lies between is not trimmed. Where no
  // section is open yet, a comment opens one under its own text, and any other line that is no
  // header is dropped.
  const Case cases[] = {
      {"empty lines carry nothing", {"", "  ", "\t", "[S]", "", "k=v", " "}, {{"S", {{"k", "v"}}}}},
      {"a comment before every header opens a comment section",
       {"; top", "stray=1", "other", "; second", "[S]", "k=v"},
       {{"; top", {{"stray", "1"}, {"", "other"}, {"; second", ""}}}, {"S", {{"k", "v"}}}}},
      {"lines before the first header without a comment are lost", {"stray=1", "x", "[S]"}, {{"S", {}}}},
      {"later comments are entries of the section above",
       {"[A]", "; note", "a=1", "   ;  indented  ", "[B]"},
       {{"A", {{"; note", ""}, {"a", "1"}, {";  indented", ""}}}, {"B", {}}}},
      {"header names are taken whole",
       {"[ Settings ]", "[]", "[a]b]", "[x=y]"},
       {{" Settings ", {}}, {"", {}}, {"a]b", {}}, {"x=y", {}}}},
      {"a key line splits at its first = and trims both parts",
       {"[S]", "  windowed = 1  ", "Resolution=a=b", "Language=english ; note", "=x", "FPS =", "="},
       {{"S",
         {{"windowed", "1"},
          {"Resolution", "a=b"},
          {"Language", "english ; note"},
          {"", "x"},
          {"FPS", ""},
          {"", ""}}}}},
      {"anything else is a nameless entry",
       {"[S]", "Windowed", "# not a comment", "[Settings] ; main", "[open", "close]"},
       {{"S",
         {{"", "Windowed"},
          {"", "# not a comment"},
          {"", "[Settings] ; main"},
          {"", "[open"},
          {"", "close]"}}}}},
      {"a header with text after it opens no section", {"[Settings] ; main", "Windowed=1"}, {}},
      {"duplicates are kept",
       {"[S]", "k=1", "K=2", "[s]", "k=3"},
       {{"S", {{"k", "1"}, {"K", "2"}}}, {"s", {{"k", "3"}}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLines(c.lines), c.model) << c.what;
}

TEST(ComposeLines, SeparatesSectionsByOneEmptyLineExceptAfterTheOpeningComment) {
  const Model model = {{"; top", {{"stray", "1"}, {"; more", ""}}},
                       {"Display", {{"Gamma", "1.2"}, {"", "Extra"}, {"; note", ""}, {"", ""}}},
                       {"", {}},
                       {"Settings", {{"Key", " spaced "}}}};
  // An entry is written as key=value even with an empty key, which gives "=Extra" and "=", but a
  // key beginning with ";" is written alone. The opening comment section gets neither brackets nor
  // an empty line after it, and nothing follows the last section. Values are not trimmed here, so
  // " spaced " keeps its blanks.
  EXPECT_EQ(ComposeLines(model), (Lines{"; top", "stray=1", "; more", "[Display]", "Gamma=1.2", "=Extra",
                                        "; note", "=", "", "[]", "", "[Settings]", "Key= spaced "}));
  EXPECT_EQ(ComposeLines({}), Lines{});
}

TEST(IniNamesEqual, FoldsOnlyTheLettersAToZ) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // A fold that simply cleared the bit worth 32 would equate "{" (123) with "[" (91) and "`" (96)
  // with "@" (64), so the range A to Z has to be tested first.
  const Case cases[] = {
      {"Settings", "SETTINGS", true},
      {"windowed", "Windowed", true},
      {"", "", true},
      {" Settings ", "Settings", false},
      {"Settings", "Setting", false},
      {"\xC3\xA4", "\xC3\x84", false},  // a-umlaut and A-umlaut: no folding beyond ASCII
      {"a{", "A[", false},              // codes 32 apart that are no letters
      {"`", "@", false},
      {"a_b", "A_B", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IniNamesEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

// ---- reading ----

TEST(IniStoreRead, RemovesOnePairOfEqualQuotes) {
  struct Case {
    const char* value;
    const char* text;
  };
  // A pair needs two characters, so a lone quote stays although it is both first and last. Only
  // the outermost pair goes, and nothing is trimmed afterwards: quotes are how a value keeps
  // blanks at its ends.
  const Case cases[] = {
      {"'1280x720'", "1280x720"},
      {"\"1280x720\"", "1280x720"},
      {"'", "'"},
      {"\"", "\""},
      {"''", ""},
      {"\"\"", ""},
      {"'1280x720\"", "'1280x720\""},
      {"''a''", "'a'"},
      {"\"a\"b\"", "a\"b"},
      {"'a", "'a"},
      {"a'", "a'"},
      {"' spaced '", " spaced "},
      {"english ; note", "english ; note"},
      {"a=b", "a=b"},
  };
  for (const Case& c : cases) {
    const IniStore store = Loaded(std::string("[Settings]\nResolution=") + c.value + "\n");
    EXPECT_EQ(store.ReadText("Settings", "Resolution", "default"), c.text) << c.value;
  }
}

TEST(IniStoreRead, FlagIsOnExactlyWhenTheTextBeginsWith1) {
  struct Case {
    const char* line;
    int on_with_default_off;  // 1 on, 0 off, -1 the default
  };
  const Case cases[] = {
      {"Windowed=1", 1},     {"Windowed = 1", 1},   {"Windowed=1abc", 1}, {"Windowed='1'", 1},
      {"Windowed=\"1\"", 1}, {"Windowed=0", 0},     {"Windowed=true", 0}, {"Windowed=yes", 0},
      {"Windowed=2", 0},     {"Windowed=-1", 0},    {"Windowed=' 1'", 0}, {"Windowed=", -1},
      {"Windowed=''", -1},   {"Windowed=\"\"", -1}, {"Windowed", -1},     {"windowed=1", 1},
  };
  for (const Case& c : cases) {
    const IniStore store = Loaded(std::string("[Settings]\n") + c.line + "\n");
    // Both defaults are tried to tell a decided value from a fallback: "Windowed=0" must be off
    // even when the default is on.
    for (const bool def : {false, true}) {
      // An empty text, also one that is empty only after its quotes are removed, gives the
      // default, as does a line without "=". Any other text decides by its first character, so '
      // 1' in quotes is off because of its blank.
      const bool expected = c.on_with_default_off < 0 ? def : c.on_with_default_off == 1;
      EXPECT_EQ(store.ReadFlag("Settings", "Windowed", def), expected) << c.line << " default " << def;
    }
  }
}

TEST(IniStoreRead, FindsTheFirstSectionAndKeyOfAName) {
  const IniStore store = Loaded(
      "; top\n[Display]\nFPS=1fps\n[SETTINGS]\nfps=30fps\nFPS=20fps\n; note\nResolution\nLanguage=\n"
      "[Settings]\nFPS=10fps\nDevMode=1\n[ Other ]\nkey=v\n");
  // Of the four FPS entries, 1fps is in another section, 20fps is a later duplicate and 10fps is
  // in a later section of the same name.
  EXPECT_EQ(store.ReadText("Settings", "FPS", "d"), "30fps");
  EXPECT_EQ(store.ReadText("settings", "fPs", "d"), "30fps");
  EXPECT_EQ(store.ReadText("Settings", "DevMode", "d"), "d");     // only in the second "Settings"
  // For a text, an empty value counts as present and hides the default; ReadFlag treats the same
  // line as undecided.
  EXPECT_EQ(store.ReadText("Settings", "Language", "d"), "");     // present and empty
  EXPECT_EQ(store.ReadText("Settings", "Resolution", "d"), "d");  // a line without "="
  EXPECT_EQ(store.ReadText("Missing", "FPS", "d"), "d");
  EXPECT_EQ(store.ReadText("Other", "key", "d"), "d");  // the section is " Other "
  EXPECT_EQ(store.ReadText(" Other ", "key", "d"), "v");
  // Empty names and names beginning with ";" find nothing: not nameless entries, comment
  // entries or comment sections.
  EXPECT_EQ(store.ReadText("Settings", "", "d"), "d");
  EXPECT_EQ(store.ReadText("Settings", "; note", "d"), "d");
  EXPECT_EQ(store.ReadText("; top", "", "d"), "d");
  EXPECT_EQ(store.ReadText("", "key", "d"), "d");
}

// ---- writing ----

TEST(IniStoreWrite, ChangesAKeyInPlaceAndKeepsItsLetterCase) {
  IniStore store = Loaded("[SETTINGS]\nwindowed=0\nFPS=30fps\n");
  store.WriteFlag("Settings", "Windowed", true);
  // The key keeps the file's spelling "windowed" although the caller wrote "Windowed", and it
  // keeps its place before FPS.
  EXPECT_EQ(store.StoredBytes(), Crlf({"[SETTINGS]", "windowed=1", "FPS=30fps"}));
  store.WriteFlag("Settings", "Windowed", false);
  EXPECT_EQ(store.StoredBytes(), Crlf({"[SETTINGS]", "windowed=0", "FPS=30fps"}));
}

TEST(IniStoreWrite, AddsAMissingKeyAfterEverythingInTheFirstSectionOfTheName) {
  IniStore store = Loaded("[Settings]\nWindowed\n; note\n[Settings]\nFPS=30fps\n");
  store.WriteText("Settings", "FPS", "60fps");
  store.WriteFlag("Settings", "Windowed", true);
  // The FPS of the second section is neither changed nor moved, because a write goes to the same
  // first section a read looks in. The bare "Windowed" line has no key, so it does not count as
  // the setting: it is kept as "=Windowed" and a real entry is added.
  EXPECT_EQ(store.StoredBytes(), Crlf({"[Settings]", "=Windowed", "; note", "FPS=60fps", "Windowed=1", "",
                                       "[Settings]", "FPS=30fps"}));
}

TEST(IniStoreWrite, AppendsAMissingSectionAtTheEnd) {
  struct Case {
    const char* file;
    Lines written;
  };
  // "[ Settings ]" is a different name because of its blanks, so a second section is appended. The
  // empty line before the new section is left out when only the opening comment precedes it.
  const Case cases[] = {
      {"", {"[Settings]", "FPS=60fps"}},
      {"[Other]\nk=v\n", {"[Other]", "k=v", "", "[Settings]", "FPS=60fps"}},
      {"[ Settings ]\n", {"[ Settings ]", "", "[Settings]", "FPS=60fps"}},
      {"; only a comment\n", {"; only a comment", "[Settings]", "FPS=60fps"}},
      // Not a header: dropped with the lines under it.
      {"[Settings] ; main\nFPS=30fps\n", {"[Settings]", "FPS=60fps"}},
  };
  for (const Case& c : cases) {
    IniStore store = Loaded(c.file);
    store.WriteText("Settings", "FPS", "60fps");
    EXPECT_EQ(store.StoredBytes(), Crlf(c.written)) << c.file;
  }
}

TEST(IniStoreWrite, StoresTheValueUnchanged) {
  // nullopt stands for no file at all, which the store tells apart from an empty one.
  IniStore store = IniStore::Load(std::nullopt);
  store.WriteText("Settings", "Language", "'quoted' \"x\" ; =");
  EXPECT_EQ(store.StoredBytes(), Crlf({"[Settings]", "Language='quoted' \"x\" ; ="}));
  // The value begins with a quote but ends with "=", so reading finds no pair to remove. A value
  // enclosed in equal quotes would be stored with them and read back without.
  EXPECT_EQ(store.ReadText("Settings", "Language", "d"), "'quoted' \"x\" ; =");
}

// Every write stores the whole file and rebuilds the model from what it stored: the designed
// defaults written into no file pass through eight shorter files to the 134-byte one.
TEST(IniStoreWrite, FirstRunPassesThroughEightShorterFiles) {
  const Lines lines = {"[Settings]", "Windowed=0",      "VSync=1",   "PostProcess=1",
                       "DevMode=0",  "Autostart=0",     "NoMusic=0", "Resolution=1920x1080",
                       "FPS=60fps",  "Language=english"};
  IniStore store = IniStore::Load(std::nullopt);
  // With no file there is no encoding to keep; an empty file would report Utf8 instead.
  EXPECT_EQ(store.Encoding(), IniEncoding::None);
  EXPECT_FALSE(store.WritesMark());
  // Loading alone stores nothing, not even the section header.
  EXPECT_EQ(store.StoredBytes(), "");
  const LaunchSettings defaults = DesignedDefaults();
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    const SettingInfo& info = kSettings[i];
    // The settings are written in the order of kSettings, which thereby fixes the order of the
    // lines in a new file.
    if (info.kind == SettingKind::Flag)
      store.WriteFlag(kSettingsSection, info.key, defaults.Flag(info.setting));
    else
      store.WriteText(kSettingsSection, info.key, defaults.Text(info.setting));
    // The first write also creates the header, so after write i (from 0) the file has i + 2 lines:
    // two after Windowed, ten after Language.
    EXPECT_EQ(store.StoredBytes(),
              Crlf(Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i) + 2)))
        << i;
  }
  // Ten lines with 114 characters in all, and 20 bytes for their CR LF ends.
  EXPECT_EQ(store.StoredBytes().size(), 134u);
}

// Blanks around a value reach the file only in the store that writes it: the next store composes
// from the rebuilt, trimmed model.
TEST(IniStoreWrite, BlanksAroundAValueLastOnlyUntilTheNextStore) {
  IniStore store = IniStore::Load(std::nullopt);
  store.WriteText("Settings", "Resolution", "  800x600 ");
  EXPECT_EQ(store.StoredBytes(), Crlf({"[Settings]", "Resolution=  800x600 "}));
  // The model is already trimmed after the write, although the stored bytes still have the blanks.
  EXPECT_EQ(store.Sections(), (Model{{"Settings", {{"Resolution", "800x600"}}}}));
  store.WriteText("Settings", "Language", " english ");
  EXPECT_EQ(store.StoredBytes(), Crlf({"[Settings]", "Resolution=800x600", "Language= english "}));
}

TEST(IniStoreWrite, ComposesNamelessAndCommentLinesSoTheyReadBackTheSame) {
  IniStore store = Loaded("; head\nx\n[S]\nWindowed\n;c\n[T]\n");
  const Model before = store.Sections();
  store.WriteText("T", "k", "v");
  // The first write rewrites the bare lines "x" and "Windowed" with a leading "=". Both forms
  // parse to an empty key with the same value, so the bytes change but the model does not.
  EXPECT_EQ(store.StoredBytes(), Crlf({"; head", "=x", "[S]", "=Windowed", ";c", "", "[T]", "k=v"}));
  Model after = before;
  // The new entry is expected in the last section, which is [T] here; all sections before it must
  // be unchanged.
  after.back().entries.push_back({"k", "v"});
  EXPECT_EQ(store.Sections(), after);
  // Loading the stored bytes afresh gives the model in memory, so another run of the program would
  // see the same settings.
  EXPECT_EQ(Loaded(store.StoredBytes()).Sections(), store.Sections());
}

// ---- encodings ----

TEST(IniStoreEncoding, WritesTheFileBackInTheEncodingItWasFoundIn) {
  struct Case {
    const char* what;
    std::string file;
    IniEncoding encoding;
    bool mark;
    std::string written;
  };
  // The mark decides the encoding: FF FE and FE FF select the two byte orders of UTF-16, and EF BB
  // BF or no mark means UTF-8. A mark found is written again. The UTF-16 files hold one value as
  // the unit 00E4, which has to read as the UTF-8 bytes C3 A4, since callers get UTF-8 whatever
  // the file uses.
  const Case cases[] = {
      {"UTF-8", "[S]\nk=\xC3\xA4\n", IniEncoding::Utf8, false, "[S]\r\nk=x\r\n"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF[S]\nk=\xC3\xA4\n", IniEncoding::Utf8, true,
       "\xEF\xBB\xBF[S]\r\nk=x\r\n"},
      {"an empty file", "", IniEncoding::Utf8, false, "[S]\r\nk=x\r\n"},
      {"UTF-16 LE", Bytes("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xE4\0\n\0"), IniEncoding::Utf16Le, true,
       Bytes("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0x\0\r\0\n\0")},
      {"UTF-16 BE", Bytes("\xFE\xFF\0[\0S\0]\0\r\0k\0=\0\xE4\0\r"), IniEncoding::Utf16Be, true,
       Bytes("\xFE\xFF\0[\0S\0]\0\r\0\n\0k\0=\0x\0\r\0\n")},
      {"a mark only", "\xFF\xFE", IniEncoding::Utf16Le, true,
       Bytes("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0x\0\r\0\n\0")},
  };
  for (const Case& c : cases) {
    IniStore store = Loaded(c.file);
    EXPECT_EQ(store.Encoding(), c.encoding) << c.what;
    EXPECT_EQ(store.WritesMark(), c.mark) << c.what;
    // The empty file and the one of two mark bytes have no key to read; they take part only in the
    // encoding and write checks.
    if (c.file.size() > 2) {
      EXPECT_EQ(store.ReadText("S", "k", "d"), "\xC3\xA4") << c.what;
    }
    store.WriteText("S", "k", "x");
    EXPECT_EQ(store.StoredBytes(), c.written) << c.what;
  }
}

TEST(IniStoreEncoding, CharactersBeyondTheBasicPlaneSurviveUtf16) {
  IniStore store = Loaded(Bytes("\xFF\xFE[\0S\0]\0\n\0"));
  store.WriteText("S", "k", "\xF0\x9F\x8E\xAE");
  // The character U+1F3AE needs two UTF-16 units: taking off 10000 leaves F3AE, whose upper ten
  // bits give D83C and lower ten DFAE. Each unit is stored with its low byte first, as 3C D8 AE
  // DF.
  EXPECT_EQ(store.StoredBytes(), Bytes("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\x3C\xD8\xAE\xDF\r\0\n\0"));
  EXPECT_EQ(Loaded(store.StoredBytes()).ReadText("S", "k", "d"), "\xF0\x9F\x8E\xAE");
}

TEST(IniStoreEncoding, InvalidBytesReadAsReplacementCharactersAndTheFileStillLoads) {
  const IniStore utf8 = Loaded("[Settings]\nResolution=800\xFFx600\nFPS=\xC3\n\xE2\x82\nLanguage=english\n");
  // The byte FF can occur nowhere in UTF-8. It becomes one U+FFFD, the bytes EF BF BD, and the
  // characters around it are kept.
  EXPECT_EQ(utf8.ReadText("Settings", "Resolution", "d"), "800\xEF\xBF\xBDx600");
  // C3 announces a second byte, but the line end comes instead. The line end must not be swallowed
  // with it, or the next line would run into this value.
  EXPECT_EQ(utf8.ReadText("Settings", "FPS", "d"), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8.ReadText("Settings", "Language", "d"), "english");
  // An unpaired surrogate and an odd last byte in UTF-16.
  const IniStore utf16 = Loaded(Bytes("\xFF\xFE[\0S\0]\0\n\0k\0=\0\x00\xDC\n\0j\0=\0v"));
  // The unit DC00 is the second half of a pair without its first, so it is replaced on its own.
  EXPECT_EQ(utf16.ReadText("S", "k", "d"), "\xEF\xBF\xBD");
  // The file ends after one byte of the last unit; that half unit is replaced rather than dropped
  // or read beyond the end.
  EXPECT_EQ(utf16.ReadText("S", "j", "d"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace launch
