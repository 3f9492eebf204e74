// What the settings rules give back for a stored value, for the targets' invariants.
#pragma once

#include <string>
#include <string_view>

#include "launch/ini_store.h"

namespace fuzz {

// What ReadText gives for a text once stored: trimmed by the reload (codes 0 to 32 at either end),
// then one pair of enclosing double quotes or apostrophes removed.
inline std::string ReadBack(std::string_view written) {
  std::string_view v = launch::TrimIniText(written);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

}  // namespace fuzz
