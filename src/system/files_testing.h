// Faults injected into a store, for tests of sys::ReplaceFile's failure paths that a real system
// cannot be made to produce on demand, and the store's waiting made visible to them. The launcher
// never calls this: it stores through ReplaceFile, which injects nothing, and nothing a user types or
// a file holds leads here.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

struct StoreFaults {
  // How many bytes the disk takes before it reports itself full; unlimited when empty.
  std::optional<std::size_t> disk_space;
  // Runs once the temporary file is written, flushed and closed, right before it replaces the
  // target; an exception from it is a failure at that moment and leaves ReplaceFile.
  std::function<void()> before_replace;
  // Runs each time the store pauses before it asks again for a file that another program holds
  // (on Windows; a POSIX store never waits), so that a test sees whether it waited without timing it.
  std::function<void()> pausing;
};

// sys::ReplaceFile with `faults` injected; same contract otherwise.
void ReplaceFileWithFaults(const std::string& path, std::string_view bytes, const StoreFaults& faults);

}  // namespace sys
