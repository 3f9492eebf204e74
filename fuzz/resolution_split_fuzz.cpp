// The resolution split (ParseResText's list). Any bytes are a resolution text.
//
// Invariants held for every input:
// 1. No item at all exactly when the text is empty or blanks only (codes 0 to 32); items 0 and 1
//    are read, or the list-index error names the first missing one.
// 2. Every item, written between double quotes with its double quotes doubled and the items joined
//    by "x", splits back into the same items.
// 3. For a text without double quotes: no item holds an x or a blank, and the items joined by "x"
//    split back into the same items.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "launch/command_line.h"
#include "launch/error.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string Joined(const std::vector<std::string>& items, bool quote) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += 'x';
    if (!quote) {
      text += items[i];
      continue;
    }
    text += '"';
    for (char c : items[i]) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += '"';
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz::Check;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> items = launch::SplitResolution(text);
  bool blanks_only = true;
  for (char c : text) blanks_only = blanks_only && IsBlank(c);
  Check(items.empty() == blanks_only, "no item exactly for an empty or blank text");
  for (int index : {0, 1}) {
    try {
      const std::string& item = launch::ListItem(items, index);
      Check(static_cast<std::size_t>(index) < items.size(), "an item past the end is not read");
      Check(&item == &items[static_cast<std::size_t>(index)], "an item is read in place");
    } catch (const launch::ListIndexError& error) {
      Check(static_cast<std::size_t>(index) >= items.size(), "an item that is there is read");
      Check(error.what() == "List index (" + std::to_string(index) + ") out of bounds",
            "the error's message");
    }
  }

  Check(launch::SplitResolution(Joined(items, true)) == items, "quoted items joined by x split back");
  if (text.find('"') == std::string_view::npos) {
    for (const std::string& item : items)
      for (char c : item) Check(c != 'x' && !IsBlank(c), "an unquoted item holds no x and no blank");
    Check(launch::SplitResolution(Joined(items, false)) == items, "unquoted items joined by x split back");
  }
  return 0;
}
