/*
 * Finds a text's translation by a linear search of the catalog keys, and fills placeholders in a
 * pattern in one pass from left to right.
 */
#include "ui/texts.h"

#include <vector>

#include "ui/catalogs.h"

namespace ui {

std::string_view Translate(Language language, Text text) {
  const std::string_view code = LanguageCode(language);
  // The index of a key is also the index of its translation in each catalog.
  for (std::size_t key = 0; key < kCatalogKeys.size(); ++key) {
    if (kCatalogKeys[key].context != text.context || kCatalogKeys[key].english != text.english) continue;
    // A null entry counts as no translation, so the English text is returned below.
    for (const Catalog& catalog : kCatalogs)
      if (catalog.code == code && catalog.translated[key]) return catalog.translated[key];
    break;
  }
  return text.english;
}

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
  const std::vector<std::string_view> args(arguments);
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    if (pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (pattern[i + 1] == 's') {
      if (next < args.size()) out += args[next];
      // Advances even without an argument left; "%N$s" leaves it alone, so "%2$s %s" with a and b
      // gives "b a".
      ++next;
      ++i;
      continue;
    }
    // "%N$s"
    std::size_t j = i + 1;
    // Stopping at 100 keeps the number from overflowing: "%100$s" is still a placeholder, while
    // "%1000$s" stops before its last 0, finds no "$" there and stays as text.
    std::size_t position = 0;
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && position < 100)
      position = position * 10 + static_cast<std::size_t>(pattern[j++] - '0');
    if (position > 0 && j + 1 < pattern.size() && pattern[j] == '$' && pattern[j + 1] == 's') {
      if (position <= args.size()) out += args[position - 1];
      i = j + 1;
      continue;
    }
    // Only the "%" is written; the loop copies what follows it as ordinary text.
    out += '%';
  }
  return out;
}

}  // namespace ui
