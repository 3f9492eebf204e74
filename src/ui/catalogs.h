// The translations as the build made them (cmake/po-tables, from po/*.po): texts.h reads them.
#pragma once

#include <span>
#include <string_view>

namespace ui {

// One translated text: its gettext context ("" for none), its English text (the msgid) and its
// translation, never empty (an empty or fuzzy msgstr is left out: the English text stays).
struct Translation {
  std::string_view context;
  std::string_view english;
  std::string_view translated;
};

// One translation file: its language's code (LanguageCode) and its translations.
struct Catalog {
  std::string_view code;
  std::span<const Translation> translations;
};

// Every po/*.po file, in the order of their codes.
extern const std::span<const Catalog> kCatalogs;

}  // namespace ui
