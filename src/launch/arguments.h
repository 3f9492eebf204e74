// Command lines by the Windows C-runtime rules, so that one text means the same arguments to a
// Windows program and to the game started on POSIX.
//
// The rules followed (the Visual C++ runtime's since 2008, the Universal CRT's today):
// - Arguments are separated by runs of blanks and tabs outside quotes; blanks and tabs before the
//   first argument and after the last one make no argument.
// - A double quote not preceded by a backslash starts or ends a quoted part; the quote itself is
//   dropped. Inside a quoted part blanks and tabs are ordinary characters; a quoted part may begin or
//   end in the middle of an argument ("a"b is ab). The text may end inside a quoted part.
// - Inside a quoted part, two double quotes in a row stand for one double quote, and the quoted part
//   goes on ("a""b" is a"b).
// - 2N backslashes directly before a double quote give N backslashes, and the quote acts as above.
//   2N+1 backslashes directly before a double quote give N backslashes and a literal double quote.
//   Backslashes anywhere else are literal, however many.
// - "" on its own is an empty argument.
// - Every other character, control characters other than the tab and every byte above 127 included,
//   is an ordinary character; UTF-8 passes through untouched since all the characters that the rules
//   look at are ASCII.
// - The program name (the first word of a whole command line) has a rule of its own: double quotes
//   only switch the quoted part on and off and are dropped, backslashes are literal, and the name
//   ends at the first blank or tab outside quotes.
//
// The quoting below never writes two quotes in a row inside a quoted part, so its output means the
// same under the older runtimes too, which read "" inside quotes differently.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace launch {

// `argument` as one word of a command line: unchanged when it is not empty and holds no blank, tab,
// line feed, vertical tab or double quote; otherwise enclosed in double quotes, every double quote
// escaped by a backslash and the backslashes directly before a double quote (or before the closing
// quote) doubled. SplitArguments(QuoteArgument(a)) is {a} for every a. Never throws but bad_alloc.
std::string QuoteArgument(std::string_view argument);

// A whole command line from a program's argv: the program name, then each argument quoted by
// QuoteArgument, separated by single blanks. The program name is enclosed in double quotes when it
// is empty or holds a blank or tab; since the program-name rule cannot carry a double quote, any
// double quote in it is left out (nothing reads the name back from the line; the tail after it,
// which GetCmdLineTail takes, stays exact). An empty argv gives an empty line.
std::string JoinCommandLine(std::span<const std::string> argv);

// The arguments of a text that holds arguments only (no program name), by the rules above.
std::vector<std::string> SplitArguments(std::string_view text);

// The argv with which `path` is started for the command text `command` on a system that takes an
// argument vector: the path itself, then the arguments of the command text after its program name.
// When the command text starts with `path` followed by a blank, a tab or its end, that prefix is the
// program name, even when the path holds blanks and is not quoted (the launcher writes the game
// path so); otherwise the program name is the first word by the program-name rule.
std::vector<std::string> ProgramArguments(std::string_view path, std::string_view command);

}  // namespace launch
