// Whether a settings file is whole, as a store of the launcher leaves it: for the end-to-end tests
// whose input leaves the values to chance.
#pragma once

#include <string>
#include <string_view>

#include "launch/settings.h"

namespace test_support {

// The section line, then the nine keys in their order with any value, every line ended by CR LF and
// nothing after the last.
inline bool IsWholeSettingsFile(std::string_view bytes) {
  const std::string section = "[" + std::string(launch::kSettingsSection) + "]\r\n";
  if (bytes.substr(0, section.size()) != section) return false;
  bytes.remove_prefix(section.size());
  for (const launch::SettingInfo& info : launch::kSettings) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos ||
        bytes.substr(0, info.key.size() + 1) != std::string(info.key) + "=" ||
        bytes.substr(0, end).find('\n') != std::string_view::npos)
      return false;
    bytes.remove_prefix(end + 2);
  }
  return bytes.empty();
}

}  // namespace test_support
