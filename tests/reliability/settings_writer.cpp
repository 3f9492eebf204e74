// A process that stores the launcher's settings over and over, for the kill test: the launcher's own
// store (ui::WriteSettings) of the file named, alternating between two sets of the nine values,
// until it is killed (or after a bound, so that a stray writer ends by itself).
//
//   vorna_settings_writer FILE
//
// The two sets are SettingsA and SettingsB of settings_writer.h. Exit code 0 after the bound, 1 when
// a store failed, 2 on wrong use.
#include <cstdio>
#include <exception>

#include "reliability/settings_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const launch::LaunchSettings sets[2] = {reliability::SettingsA(), reliability::SettingsB()};
  for (int i = 0; i < reliability::kWriterStores; ++i) {
    try {
      reliability::StoreSettings(sets[i % 2], argv[1]);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "settings_writer: %s\n", error.what());
      return 1;
    }
  }
  return 0;
}
