// Waiting in tests for something another process does: a limit, not a measure; it only keeps a
// broken program from hanging the test.
#pragma once

#include <chrono>
#include <thread>

namespace test_support {

// Checks `condition` every 10 ms until it holds; false when it still did not hold after `limit`.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace test_support
