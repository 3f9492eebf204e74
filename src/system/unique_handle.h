// The one owner of a system handle or descriptor, for every platform file: each platform's kinds of
// handle are named in its own handles.h (posix/, win32/).
#pragma once

#include <utility>

namespace sys {

// Owns one handle of the kind `Traits` describes: `Traits::Invalid()` is the value that holds
// nothing, and `Traits::Close(handle)` gives a valid handle back to the system and answers whether
// the system took it. Moves, never copies; closes what it holds when it goes.
template <typename Traits>
class UniqueHandle {
 public:
  using Value = decltype(Traits::Invalid());

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Value handle) noexcept : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  Value get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != Traits::Invalid(); }

  // Lets go of the handle without closing it.
  Value release() noexcept { return std::exchange(handle_, Traits::Invalid()); }
  // Closes what it holds and takes `handle`.
  void reset(Value handle = Traits::Invalid()) noexcept {
    const Value old = std::exchange(handle_, handle);
    if (old != Traits::Invalid()) Traits::Close(old);
  }
  // Closes now and answers whether the system took the handle (a written file's close can fail);
  // holding nothing, true.
  bool Close() noexcept {
    const Value old = release();
    return old == Traits::Invalid() || Traits::Close(old);
  }

 private:
  Value handle_ = Traits::Invalid();
};

}  // namespace sys
