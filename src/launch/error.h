// The launcher's failures.
//
// Every failure of a platform operation that reaches the user is an exception derived from
// LaunchError. Its what() is the exact message the error report shows, before the report adds its
// full stop and its two lines about OK and Abort.
#pragma once

#include <stdexcept>
#include <string>

namespace launch {

class LaunchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reading an item that a split text does not have: "List index (1) out of bounds".
class ListIndexError : public LaunchError {
 public:
  explicit ListIndexError(int index);
  int Index() const { return index_; }

 private:
  int index_;
};

}  // namespace launch
