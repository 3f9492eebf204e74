// Where the launcher's files lie and what it passes on to the game.
//
// Pure text rules over UTF-8: the separators, quotes, blanks and dots they look for are ASCII and
// never occur inside a multi-byte character, so walking bytes walks characters here.
#pragma once

#include <string>
#include <string_view>

namespace launch {

inline constexpr std::string_view kSettingsExtension = ".ini";

// The part of a raw command line after the program name, unparsed (the pass-through arguments).
// Quoted program name: the tail starts after the closing quote, skipping one blank if one follows
// directly (an argument written right after the quote keeps its first character). Unquoted: the
// tail starts after the line's first blank (code 32, not a tab). Empty when there is no closing
// quote, no blank, or nothing after them. Never throws.
std::string GetCmdLineTail(std::string_view command_line);

// Everything up to and including the last backslash, slash or colon; empty when there is none.
std::string FolderPart(std::string_view path);

// Everything after the last backslash, slash or colon; the whole path when there is none.
std::string FileNamePart(std::string_view path);

// Replaces the file name's extension (from its last dot on) by `extension`; appends it when the
// name has no dot or its only dot is its first character. Letter case is kept.
std::string ChangeExtension(std::string_view file_name, std::string_view extension);

}  // namespace launch
