#include "system/ui_languages.h"

#include <cstdlib>
#include <string_view>

namespace sys {
namespace {

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

bool IsCLocale(std::string_view locale) {
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  return name == "C" || name == "POSIX";
}

}  // namespace

std::vector<std::string> PreferredUiLanguages() {
  std::string_view locale = Variable("LC_ALL");
  if (locale.empty()) locale = Variable("LC_MESSAGES");
  if (locale.empty()) locale = Variable("LANG");
  if (locale.empty() || IsCLocale(locale)) return {"C"};
  std::vector<std::string> languages;
  std::string_view list = Variable("LANGUAGE");
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (!entry.empty()) languages.emplace_back(entry);
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  languages.emplace_back(locale);
  return languages;
}

}  // namespace sys
