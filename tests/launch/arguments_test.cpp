/*
 * Checks the two directions of command-line text: SplitArguments takes a text apart by the C
 * runtime's quoting rules, while QuoteArgument and JoinCommandLine put arguments together so that
 * splitting restores them. Fixed tables pin the exact bytes of each direction, and one shared list
 * of awkward arguments is then sent through both. ProgramArguments is checked last, as it builds
 * an argument vector from a known path and a command text whose first word may differ from that
 * path.
 */
#include "launch/arguments.h"

#include <gtest/gtest.h>

#include "launch/locations.h"

namespace launch {
namespace {

using Args = std::vector<std::string>;

TEST(SplitArguments, FollowsTheCRuntimeRules) {
  struct Case {
    const char* text;
    Args arguments;
  };
  // Backslashes are special only in front of a quote. An even run is halved and the quote opens or
  // closes a part; an odd run is halved and the quote is a literal character. So three backslashes
  // and a quote after a give a, one backslash and a quote, and the blank behind them still
  // separates; with four, two backslashes remain and the quote opens a part that keeps its blank.
  const Case cases[] = {
      {"", {}},
      {" \t ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"  a  ", {"a"}},
      {R"("abc" d e)", {"abc", "d", "e"}},
      {R"(a\\b d"e f"g h)", {R"(a\\b)", "de fg", "h"}},
      {R"(a\\\"b c d)", {R"(a\"b)", "c", "d"}},
      {R"(a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
      {R"("a b\\" c)", {R"(a b\)", "c"}},
      {R"(\\\\)", {R"(\\\\)"}},
      {R"(a\)", {R"(a\)"}},
      {R"(\")", {R"(")"}},
      {R"(\\")", {R"(\)"}},
      {R"("")", {""}},
      {R"("" "")", {"", ""}},
      {R"(a "" b)", {"a", "", "b"}},
      // Two quotes inside a quoted part are one quote, and the quoted part goes on.
      {R"(a"b"" c d)", {R"(ab" c d)"}},
      {R"("a""b")", {R"(a"b)"}},
      {R"("""")", {R"(")"}},
      // The text may end inside a quoted part.
      {R"("a b)", {"a b"}},
      {R"(x"y z)", {"xy z"}},
      {"\"a\tb\"", {"a\tb"}},
      // Only blanks and tabs separate; other control characters are ordinary.
      {"a\nb\vc", {"a\nb\vc"}},
      {"\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD \"k\xC5\xAF\xC5\x88 \xC3\xBA\"",
       {"\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD", "k\xC5\xAF\xC5\x88 \xC3\xBA"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitArguments(c.text), c.arguments) << "text: [" << c.text << "]";
}

TEST(QuoteArgument, QuotesOnlyWhatNeedsIt) {
  struct Case {
    const char* argument;
    const char* quoted;
  };
  // An empty argument needs quotes or it would vanish. Backslashes are doubled only before a
  // quote, the closing one included: one backslash and a quote inside become three backslashes and
  // a quote, and a quoted argument ending in one backslash ends in two, since a single one would
  // turn the closing quote into a literal.
  const Case cases[] = {
      {"-width", "-width"},
      {R"(C:\Games\)", R"(C:\Games\)"},
      {"", R"("")"},
      {"a b", R"("a b")"},
      {"a\tb", "\"a\tb\""},
      {"a\nb", "\"a\nb\""},
      {R"(a"b)", R"("a\"b")"},
      {R"(a\"b)", R"("a\\\"b")"},
      {R"(a b\)", R"("a b\\")"},
      {R"(a b\\)", R"("a b\\\\")"},
      {R"(a\b c)", R"("a\b c")"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QuoteArgument(c.argument), c.quoted) << "argument: [" << c.argument << "]";
}

// Arguments that a launcher may be given and that must reach the game unchanged.
const Args kAdversarial = {
    "",
    " ",
    "  two  blanks  ",
    "\t",
    "tab\tinside",
    "\"",
    "\"\"",
    "say \"hi\"",
    "\\",
    "\\\\",
    "trailing\\",
    "trailing blank\\",
    "a\\\"b",
    "a\\\\\"b",
    "\\\"",
    "C:\\Program Files\\",
    "-x",
    "--opt=\"v a l\"",
    "line\nfeed",
    "\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88",
    "\xE6\x97\xA5\xE6\x9C\xAC\"\xE8\xAA\x9E\\",
};

TEST(QuoteArgument, EveryArgumentSplitsBackToItself) {
  // Comparing with a list of exactly one argument catches both an argument that falls apart at a
  // blank and an empty one that disappears.
  for (const std::string& a : kAdversarial)
    EXPECT_EQ(SplitArguments(QuoteArgument(a)), Args{a}) << "[" << a << "]";
}

TEST(JoinCommandLine, TheTailAfterTheProgramNameSplitsBackIntoTheArguments) {
  // The program names cover plain, blank, tab, empty and quote-bearing text, because
  // GetCmdLineTail has to find the end of the name before the arguments can be split.
  for (const char* program : {"launcher", "/opt/Vorna Game/launcher", "./a\tb", "", "/odd\"name"}) {
    Args argv{program};
    argv.insert(argv.end(), kAdversarial.begin(), kAdversarial.end());
    const std::string line = JoinCommandLine(argv);
    EXPECT_EQ(SplitArguments(GetCmdLineTail(line)), Args(kAdversarial.begin(), kAdversarial.end()))
        << "program: [" << program << "] line: [" << line << "]";
  }
}

TEST(JoinCommandLine, QuotesTheProgramNameOnlyWhenItMust) {
  EXPECT_EQ(JoinCommandLine(Args{"./launcher", "-x", "a b"}), R"(./launcher -x "a b")");
  EXPECT_EQ(JoinCommandLine(Args{"/opt/Vorna Game/launcher"}), R"("/opt/Vorna Game/launcher")");
  // A quote inside the program name is dropped, not escaped: the name's rule knows no escape by
  // backslash.
  EXPECT_EQ(JoinCommandLine(Args{"/odd\"name", "-x"}), "/oddname -x");
  EXPECT_EQ(JoinCommandLine(Args{"", "-x"}), R"("" -x)");
  EXPECT_EQ(JoinCommandLine(Args{"launcher"}), "launcher");
  EXPECT_EQ(JoinCommandLine(Args{}), "");
  // Only what follows the program name is quoted by the argument rule: a backslash before the
  // closing quote of a program name stays single.
  EXPECT_EQ(JoinCommandLine(Args{"C:\\a b\\", "x"}), R"("C:\a b\" x)");
}

TEST(ProgramArguments, ThePathIsArgvZeroAndTheRestIsSplit) {
  struct Case {
    const char* what;
    const char* path;
    const char* command;
    Args argv;
  };
  // The path is compared with the start of the command text first, and counts only when a blank, a
  // tab or the end follows. Otherwise the unquoted "My Games" folder would leave "Games/game.exe"
  // behind as an argument. When it does not match, as with "game.exe2", the first word is skipped
  // as the program name, quotes in its middle included, and argv[0] is the given path all the
  // same.
  const Case cases[] = {
      {"worked example, folder with blanks, unquoted",
       "/home/u/My Games/game.exe",
       "/home/u/My Games/game.exe -width 1920 -height 1080 -60fps -language english -vsync ",
       {"/home/u/My Games/game.exe", "-width", "1920", "-height", "1080", "-60fps", "-language", "english",
        "-vsync"}},
      {"pass-through arguments keep their quoting",
       "/g/game.exe",
       R"(/g/game.exe -vsync "a b" "" \"c\")",
       {"/g/game.exe", "-vsync", "a b", "", "\"c\""}},
      {"the command text is the path alone", "/g/game.exe", "/g/game.exe", {"/g/game.exe"}},
      {"the path followed by a tab", "/g/game.exe", "/g/game.exe\t-x", {"/g/game.exe", "-x"}},
      {"a longer first word is not the path", "/g/game.exe", "/g/game.exe2 -x", {"/g/game.exe", "-x"}},
      {"quoted program name", "/g h/game.exe", R"("/g h/game.exe" -x)", {"/g h/game.exe", "-x"}},
      {"another program name", "/g/game.exe", "game -x y", {"/g/game.exe", "-x", "y"}},
      {"program name quoted in the middle", "/g/game.exe", R"(/a" b"/c -x)", {"/g/game.exe", "-x"}},
      {"empty command text", "/g/game.exe", "", {"/g/game.exe"}},
      {"non-ASCII folder",
       "/hry/\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88/game.exe",
       "/hry/\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88/game.exe -a",
       {"/hry/\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88/game.exe", "-a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramArguments(c.path, c.command), c.argv) << c.what;
}

}  // namespace
}  // namespace launch
