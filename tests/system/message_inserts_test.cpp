// Filling the inserts of a system message: the messages the launcher meets, and every sequence kind.
#include "system/message_inserts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* message;
  std::vector<std::string> inserts;
  const char* filled;
};

const std::vector<std::string> kPath = {"C:\\Games\\Vorna\\game.exe"};

const Case kCases[] = {
    // The texts of a start that fails on a file that is no program: wine's and Windows'.
    {"Bad EXE format for %1.", kPath, "Bad EXE format for C:\\Games\\Vorna\\game.exe."},
    {"%1 is not a valid Win32 application.", kPath,
     "C:\\Games\\Vorna\\game.exe is not a valid Win32 application."},
    {"The system cannot find the file specified.", kPath, "The system cannot find the file specified."},
    // An insert with its printf format, which is dropped; a format that is not closed is text.
    {"%1!s! failed", kPath, "C:\\Games\\Vorna\\game.exe failed"},
    {"<%1!d!>", {"7"}, "<7>"},
    {"%1!s", {"a"}, "a!s"},
    // Two digits at most: %123 is insert 12 followed by "3".
    {"%12|%123", std::vector<std::string>(12, "x"), "x|x3"},
    {"%2 and %1", {"first", "second"}, "second and first"},
    // An insert without a text leaves nothing behind, not the placeholder.
    {"%1 in %2", kPath, "C:\\Games\\Vorna\\game.exe in "},
    {"Failed: %1", {}, "Failed: "},
    {"%99!s!.", {}, "."},
    // An inserted text is never read for sequences.
    {"%1", {"100%2 %n"}, "100%2 %n"},
    // Escapes: %% %. %! "% " stand for their character; %n %r %t; %0 ends the text.
    {"100%% sure%. Go%! Now% ", {}, "100% sure. Go! Now "},
    {"one%ntwo%rthree%tfour", {}, "one\r\ntwo\rthree\tfour"},
    {"kept%0dropped %1", kPath, "kept"},
    {"trailing %", {}, "trailing %"},
    {"", kPath, ""},
    // UTF-8 passes unchanged.
    {"\xC3\xA4%1\xE2\x82\xAC", {"\xE6\x97\xA5"}, "\xC3\xA4\xE6\x97\xA5\xE2\x82\xAC"},
};

TEST(FillMessageInserts, FillsEverySequenceKind) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(sys::FillMessageInserts(c.message, c.inserts), c.filled);
  }
}

}  // namespace
