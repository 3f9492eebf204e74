/*
 * Checks how a raw command line and a path are cut into parts, comparing exact strings. The
 * command-line rows form a parameterized suite, so each row runs as a test of its own, while the
 * path and extension rows loop inside one test and print the input on failure. The paths are plain
 * strings that no test creates on disk.
 */
#include "launch/locations.h"

#include <gtest/gtest.h>

namespace launch {
namespace {

struct TailCase {
  // Printed on failure, because the generated test name carries only the row's index.
  const char* what;
  const char* line;
  const char* tail;
};

class CmdLineTail : public testing::TestWithParam<TailCase> {};

// At most one blank is dropped after the program name: two blanks before -a leave " -a". A quoted
// name ends at its closing quote, an unquoted one at the first blank, and a missing end gives an
// empty tail.
TEST_P(CmdLineTail, IsTheTextAfterTheProgramName) {
  EXPECT_EQ(GetCmdLineTail(GetParam().line), GetParam().tail) << GetParam().what;
}

// Test names follow row order, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CmdLineTail,
    testing::Values(
        TailCase{"quoted, one blank, arguments", R"("C:\Games\launcher.exe" -a -b)", "-a -b"},
        TailCase{"quoted, two blanks: the tail starts with one", R"("C:\Games\launcher.exe"  -a)", " -a"},
        // Mended: the character after the closing quote is skipped only when it is a blank.
        TailCase{"quoted, argument right after the quote keeps its first character",
                 R"("C:\Games\launcher.exe"-x)", "-x"},
        TailCase{"quoted, tab after the quote is kept", "\"C:\\l.exe\"\t-x", "\t-x"},
        TailCase{"quoted and nothing else", R"("C:\Games\launcher.exe")", ""},
        TailCase{"quoted and a single blank", R"("C:\Games\launcher.exe" )", ""},
        TailCase{"no closing quote", R"("C:\Games\launcher.exe -a)", ""},
        TailCase{"empty quotes then arguments", R"("" -a)", "-a"},
        TailCase{"unquoted path with a blank: split at the first blank",
                 R"(C:\Program Files\launcher.exe -x)", R"(Files\launcher.exe -x)"},
        TailCase{"unquoted without arguments", R"(C:\Games\launcher.exe)", ""},
        TailCase{"unquoted, a tab does not split", "C:\\l.exe\t-x", ""},
        TailCase{"unquoted, trailing blank", "launcher.exe ", ""}, TailCase{"empty line", "", ""},
        TailCase{"quotes, blanks and tabs reach the tail unchanged", R"("l.exe" -a "b c"  "" \"d\"	e  )",
                 R"(-a "b c"  "" \"d\"	e  )"},
        TailCase{"non-ASCII program name and argument", "\"C:\\Spi\xC4\x9B\\l.exe\" \xC5\xBE", "\xC5\xBE"}));

struct PathCase {
  const char* path;
  const char* folder;
  const char* file;
};

// In each row folder plus file gives back the path. The last separator decides, be it a slash, a
// backslash or a drive colon: C:launcher.exe splits into C: and launcher.exe.
TEST(PathParts, FolderEndsWithItsSeparatorAndFileIsTheRest) {
  const PathCase cases[] = {
      {R"(C:\Games\launcher.exe)", R"(C:\Games\)", "launcher.exe"},
      {"/opt/vorna/launcher", "/opt/vorna/", "launcher"},
      {"C:launcher.exe", "C:", "launcher.exe"},
      {R"(C:\my.games\launcher)", R"(C:\my.games\)", "launcher"},
      {R"(C:\a/b\c)", R"(C:\a/b\)", "c"},
      {"launcher.exe", "", "launcher.exe"},
      {"", "", ""},
      {R"(C:\Games\)", R"(C:\Games\)", ""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(FileNamePart(c.path), c.file) << c.path;
  }
}

// A dot in first position starts no extension, so .exe gains a suffix and becomes .exe.ini, while
// the final dot of "launcher." is replaced.
TEST(ChangeExtension, ReplacesFromTheLastDotOrAppends) {
  const std::pair<const char*, const char*> cases[] = {
      {"launcher.exe", "launcher.ini"},
      {"my.launcher.exe", "my.launcher.ini"},
      {"launcher", "launcher.ini"},
      {"launcher.", "launcher.ini"},
      {".exe", ".exe.ini"},
      {"LAUNCHER.EXE", "LAUNCHER.ini"},
      {"game-setup.exe", "game-setup.ini"},
      {"", ".ini"},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(ChangeExtension(name, kSettingsExtension), expected) << name;
}

}  // namespace
}  // namespace launch
