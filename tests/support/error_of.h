// The message a failing operation shows the user, for tests that compare it whole.
#pragma once

#include <string>

#include "launch/error.h"

namespace test_support {

// The what() of the launch::LaunchError that `operation` throws, or "(no error)".
template <typename F>
std::string ErrorOf(F operation) {
  try {
    operation();
  } catch (const launch::LaunchError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace test_support
