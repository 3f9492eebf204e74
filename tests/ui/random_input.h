// What the end-to-end tests of random player input share: their seed, and what they ask of the
// settings file whose values they leave to chance.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "launch/settings.h"

namespace test_support {

// The seed of a random test: VORNA_RANDOM_SEED when it is set, else a fresh one. Printed and recorded
// with the test's results, so that a failure can be replayed.
inline unsigned RandomInputSeed() {
  const char* chosen = std::getenv("VORNA_RANDOM_SEED");
  const unsigned seed =
      chosen && *chosen ? static_cast<unsigned>(std::strtoul(chosen, nullptr, 10)) : std::random_device()();
  std::printf("random input seed %u (VORNA_RANDOM_SEED=%u replays it)\n", seed, seed);
  ::testing::Test::RecordProperty("seed", std::to_string(seed));
  return seed;
}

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
