// The translations as the build made them (cmake/po-tables, from po/*.po): texts.h reads them.
#pragma once

#include <span>
#include <string_view>

namespace ui {

// Every text that some file translates, each once: its gettext context ("" for none) and its
// English text (the msgid).
struct CatalogKey {
  std::string_view context;
  std::string_view english;
};
extern const std::span<const CatalogKey> kCatalogKeys;

// One translation file: its language's code (LanguageCode) and, for each of kCatalogKeys in its
// order, the translation, never empty; null where the file has none (no entry, an empty or a fuzzy
// msgstr: the English text stays).
struct Catalog {
  std::string_view code;
  const char* const* translated;
};

// Every po/*.po file, in the order of their codes.
extern const std::span<const Catalog> kCatalogs;

}  // namespace ui
