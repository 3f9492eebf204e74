// The settings file's store: an INI-style text file loaded into a model of sections and entries,
// read from the model and composed back into bytes after every change.
//
// Pure: bytes in, bytes out. Finding, reading and replacing the file on disk belong to the caller
// (sys::ReadFileIfExists and sys::ReplaceFile), so every rule here is tested without a file system.
//
// Text is UTF-8 throughout; the rules look only at ASCII characters (blanks and control codes 0 to
// 32, ";", "[", "]", "=", quotes, "1", the letters a to z), which never occur inside a multi-byte
// character, so they hold for code points although they walk bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launch {

// The text encoding a settings file was found in. None: there was no file; it is written as UTF-8.
enum class IniEncoding { None, Utf8, Utf16Le, Utf16Be };

// One line under a section. Besides name=value it stands for two special lines: a comment entry
// (name is the whole comment line, beginning with ";", value empty) and a nameless entry (name
// empty, value the whole line of a line that is no key line).
struct IniEntry {
  std::string name;
  std::string value;

  bool operator==(const IniEntry&) const = default;
};

// A section. A comment section's name is a whole comment line (beginning with ";"): the comment
// that stands before the file's first header, whose entries are the lines after it up to that
// header.
struct IniSection {
  std::string name;
  std::vector<IniEntry> entries;

  bool operator==(const IniSection&) const = default;
};

// `text` without the characters of codes 0 to 32 at either end.
std::string_view TrimIniText(std::string_view text);

// Whether two names are equal when the letters a to z count as their capitals; nothing else folds.
bool IniNamesEqual(std::string_view a, std::string_view b);

// The lines of `text`: a line ends at CR LF, at CR alone or at LF alone; text after the last line
// end is a last line, and text that ends with a line end gives no empty last line.
std::vector<std::string> SplitIniLines(std::string_view text);

// The model of `lines`, each trimmed and then: empty (dropped), a comment (";" first), a header
// ("[" first and "]" last; the name between them taken whole), a key line (split at its first "=",
// name and value trimmed) or any other line (a nameless entry). A comment before every header opens
// a comment section; other lines before the first header are dropped. Duplicates are kept.
std::vector<IniSection> ParseLines(const std::vector<std::string>& lines);

// The file's lines for `sections`: per section its header ("[name]", or the name alone for a
// comment section), then one line per entry (the name alone for a comment entry, otherwise
// name=value, so a nameless entry begins with "="), then an empty line unless the section is the
// last one or a comment section.
std::vector<std::string> ComposeLines(const std::vector<IniSection>& sections);

class IniStore {
 public:
  // A store of a file with these bytes, or of no file (nullopt: empty model, no encoding, no mark).
  // The encoding is taken from the first bytes (FF FE: UTF-16 LE, FE FF: UTF-16 BE, EF BB BF: UTF-8,
  // otherwise UTF-8 without a mark); the mark is written back exactly when one was found. Bytes that
  // are not valid in that encoding read as U+FFFD. Never throws but bad_alloc.
  static IniStore Load(std::optional<std::string_view> file_bytes);

  // The value of `key` in the first section named `section`, with one pair of enclosing double
  // quotes or apostrophes removed; `def` when there is no such section or key. An empty name, or one
  // beginning with ";", finds nothing. A key with an empty value gives the empty text.
  std::string ReadText(std::string_view section, std::string_view key, std::string_view def) const;

  // ReadText with the empty text as default: `def` when that is empty, otherwise whether it begins
  // with "1".
  bool ReadFlag(std::string_view section, std::string_view key, bool def) const;

  // Sets `key` of the first section named `section` to `value` unchanged, appending the section at
  // the end of the model or the key at the end of its section when missing; then stores: composes
  // the file (StoredBytes) and rebuilds the model from the composed lines, which trims the value.
  void WriteText(std::string_view section, std::string_view key, std::string_view value);

  // WriteText with "1" for on and "0" for off.
  void WriteFlag(std::string_view section, std::string_view key, bool value);

  // The whole file as the last store composed it: the mark when one is to be written, then every
  // line in the recorded encoding (UTF-8 when none), each ended by CR LF. Empty before any store.
  const std::string& StoredBytes() const { return stored_bytes_; }

  // The model, in file order.
  const std::vector<IniSection>& Sections() const { return sections_; }

  IniEncoding Encoding() const { return encoding_; }

  // Whether a byte-order mark is written before the lines.
  bool WritesMark() const { return writes_mark_; }

 private:
  void StoreFile();

  std::vector<IniSection> sections_;
  IniEncoding encoding_ = IniEncoding::None;
  bool writes_mark_ = false;
  std::string stored_bytes_;
};

}  // namespace launch
