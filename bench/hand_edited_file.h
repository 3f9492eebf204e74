// Settings files for the benchmarks, made afresh and byte for byte the same on every run: the
// launcher's own first-run file and files as a user who edits by hand leaves them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bench {

enum class FileEncoding { Utf8, Utf16Le };

// UTF-8 text of at least `text_bytes` bytes (one section more at most): a comment block with a
// stray line before the first header, then many sections of key lines with blanks around names and
// values, quoted values, comments, "#" lines and other lines without "=", empty lines, LF and CR LF
// line ends, non-ASCII names and values, and one section "settings" near the middle that holds five
// of the nine keys. Every line is shorter than 200 bytes, so a parser with a line limit reads it
// whole.
std::string HandEditedText(std::size_t text_bytes);

// `utf8_text` as a file: unchanged for UTF-8 (no mark), with the mark FF FE for UTF-16 LE.
std::string FileBytes(std::string_view utf8_text, FileEncoding encoding);

// The file the launcher creates on a first run, 134 bytes.
std::string FirstRunFile();

}  // namespace bench
