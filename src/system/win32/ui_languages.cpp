#include "system/ui_languages.h"

#include <windows.h>

#include <algorithm>

#include "system/win32/utf16.h"

namespace sys {

std::vector<std::string> PreferredUiLanguages() {
  // A list of names, each ended by a null, the list by another; asked for its size first.
  ULONG count = 0;
  ULONG size = 0;
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) return {};
  std::wstring names(size, L'\0');
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) return {};
  std::vector<std::string> languages;
  for (std::size_t start = 0; start < names.size() && names[start] != L'\0';) {
    const std::size_t end = std::min(names.find(L'\0', start), names.size());
    languages.push_back(FromUtf16(names.substr(start, end - start)));
    start = end + 1;
  }
  return languages;
}

}  // namespace sys
