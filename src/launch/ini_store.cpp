/*
 * Turns the bytes of a settings file into a list of sections and back again. Load picks the
 * encoding from the leading bytes, decodes to UTF-8 and passes the text through SplitIniLines and
 * ParseLines; the read methods then search sections_. Each write changes sections_ first and ends
 * in StoreFile, which composes lines, encodes them into stored_bytes_ and parses those same lines
 * again. The model therefore holds what ParseLines makes of the lines written, not the values as
 * passed in.
 */
#include "launch/ini_store.h"

#include <cstddef>

#include "launch/text_encoding.h"

namespace launch {

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// blanks, so trimming would eat non-ASCII text.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsComment(std::string_view name) { return !name.empty() && name.front() == ';'; }

// Names the launcher can ask for; comment sections, comment entries and nameless entries are
// therefore never found.
bool CanBeFound(std::string_view name) { return !name.empty() && !IsComment(name); }

// The return type follows Items, so a const list gives a pointer to const. The first match wins:
// later duplicates stay in the model but are neither read nor changed. The pointer is good only
// until the list grows.
template <typename Items>
auto FindByName(Items& items, std::string_view name) -> decltype(&items.front()) {
  if (!CanBeFound(name)) return nullptr;
  for (auto& item : items)
    if (IniNamesEqual(item.name, name)) return &item;
  return nullptr;
}

}  // namespace

std::string_view TrimIniText(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool IniNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Capital(a[i]) != Capital(b[i])) return false;
  return true;
}

std::vector<std::string> SplitIniLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    // CR LF counts as one end: in "a\r\nb" the index goes from 1 to 3, so no empty line appears
    // between "a" and "b".
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<IniSection> ParseLines(const std::vector<std::string>& lines) {
  std::vector<IniSection> sections;
  // Points into sections, which may move when it grows; each emplace_back below therefore
  // reassigns it in the same statement.
  IniSection* current = nullptr;
  for (const std::string& line : lines) {
    const std::string_view t = TrimIniText(line);
    if (t.empty()) continue;
    if (t.front() == ';') {
      // Only the first comment before a header opens a section. The lines ";a", ";b", "[S]" give
      // section ";a" holding entry ";b", then section "S".
      if (current == nullptr) {
        current = &sections.emplace_back(IniSection{std::string(t), {}});
      } else {
        current->entries.push_back({std::string(t), {}});
      }
    } else if (t.front() == '[' && t.back() == ']') {
      // A lone "[" fails the test on the last character, so t has at least two characters here and
      // the subtraction cannot wrap; "[]" gives an empty name.
      current = &sections.emplace_back(IniSection{std::string(t.substr(1, t.size() - 2)), {}});
    } else if (current == nullptr) {
      // Lost at the next store: nothing before the first header keeps a line without a comment.
    } else if (const std::size_t eq = t.find('='); eq != std::string_view::npos) {
      current->entries.push_back(
          {std::string(TrimIniText(t.substr(0, eq))), std::string(TrimIniText(t.substr(eq + 1)))});
    } else {
      // A line "foo" is written back as "=foo", which parses to the same empty name and value
      // "foo", so repeated stores add no further "=".
      current->entries.push_back({std::string(), std::string(t)});
    }
  }
  return sections;
}

std::vector<std::string> ComposeLines(const std::vector<IniSection>& sections) {
  std::vector<std::string> lines;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const IniSection& section = sections[s];
    const bool comment_section = IsComment(section.name);
    lines.push_back(comment_section ? section.name : "[" + section.name + "]");
    for (const IniEntry& entry : section.entries) {
      if (IsComment(entry.name) && entry.value.empty())
        lines.push_back(entry.name);
      else
        lines.push_back(entry.name + "=" + entry.value);
    }
    if (s + 1 < sections.size() && !comment_section) lines.emplace_back();
  }
  return lines;
}

IniStore IniStore::Load(std::optional<std::string_view> file_bytes) {
  IniStore store;
  if (!file_bytes) return store;
  std::string_view bytes = *file_bytes;
  std::string text;
  // The mark is cut off before decoding, since DecodeUtf16 would keep it as a character and a
  // first line "[S]" would no longer begin with "[".
  if (bytes.starts_with("\xFF\xFE")) {
    store.encoding_ = IniEncoding::Utf16Le;
    store.writes_mark_ = true;
    text = DecodeUtf16(bytes.substr(2), false);
  } else if (bytes.starts_with("\xFE\xFF")) {
    store.encoding_ = IniEncoding::Utf16Be;
    store.writes_mark_ = true;
    text = DecodeUtf16(bytes.substr(2), true);
  } else {
    store.encoding_ = IniEncoding::Utf8;
    store.writes_mark_ = bytes.starts_with("\xEF\xBB\xBF");
    text = DecodeUtf8(store.writes_mark_ ? bytes.substr(3) : bytes);
  }
  store.sections_ = ParseLines(SplitIniLines(text));
  return store;
}

std::string IniStore::ReadText(std::string_view section, std::string_view key, std::string_view def) const {
  const IniSection* found_section = FindByName(sections_, section);
  if (found_section == nullptr) return std::string(def);
  const IniEntry* entry = FindByName(found_section->entries, key);
  if (entry == nullptr) return std::string(def);
  const std::string& v = entry->value;
  // The size test keeps a value that is a single quote character from matching itself at both
  // ends.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

bool IniStore::ReadFlag(std::string_view section, std::string_view key, bool def) const {
  const std::string t = ReadText(section, key, "");
  // Text that is present but does not begin with "1", such as "yes", is off whatever def says; a
  // quoted empty value still gives def.
  return t.empty() ? def : t.front() == '1';
}

void IniStore::WriteText(std::string_view section, std::string_view key, std::string_view value) {
  IniSection* found_section = FindByName(sections_, section);
  if (found_section == nullptr) found_section = &sections_.emplace_back(IniSection{std::string(section), {}});
  if (IniEntry* entry = FindByName(found_section->entries, key))
    entry->value = value;
  else
    found_section->entries.push_back({std::string(key), std::string(value)});
  StoreFile();
}

void IniStore::WriteFlag(std::string_view section, std::string_view key, bool value) {
  WriteText(section, key, value ? "1" : "0");
}

void IniStore::StoreFile() {
  const std::vector<std::string> lines = ComposeLines(sections_);
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  switch (encoding_) {
    case IniEncoding::Utf16Le:
      stored_bytes_ = (writes_mark_ ? std::string("\xFF\xFE") : std::string()) + EncodeUtf16(text, false);
      break;
    case IniEncoding::Utf16Be:
      stored_bytes_ = (writes_mark_ ? std::string("\xFE\xFF") : std::string()) + EncodeUtf16(text, true);
      break;
    case IniEncoding::None:
    case IniEncoding::Utf8:
      stored_bytes_ = writes_mark_ ? "\xEF\xBB\xBF" + text : std::move(text);
      break;
  }
  // Replaces every section and entry, so pointers that WriteText found before the store are dead
  // afterwards.
  sections_ = ParseLines(lines);
}

}  // namespace launch
