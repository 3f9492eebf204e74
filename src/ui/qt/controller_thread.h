// A game controller read on a thread of its own, so that the window never waits for it: starting a
// controller library opens and probes devices, which takes from hundreds of milliseconds to seconds
// on some machines, and so can opening a controller plugged in later. No Qt here.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "ui/controller.h"

namespace ui {

// Where readings come from: everything it does (loading and starting its library, opening
// devices, reading) runs on the reader's thread, one call at a time.
class ControllerSource {
 public:
  virtual ~ControllerSource() = default;
  // The reading of the first connected controller; nullopt when there is none.
  virtual std::optional<ControllerReading> Read() = 0;
};

class ControllerThread {
 public:
  // `handoff` receives each reading with the time it was taken, on the reader's thread: it only
  // passes it on to the window's thread.
  using Handoff = std::function<void(const std::optional<ControllerReading>&, ControllerClock)>;

  ControllerThread(std::unique_ptr<ControllerSource> source, Handoff handoff);
  // Tells the thread to end and returns at once, without waiting for a reading under way (whose
  // result is dropped); the thread ends the source itself once it is free.
  ~ControllerThread();
  ControllerThread(const ControllerThread&) = delete;
  ControllerThread& operator=(const ControllerThread&) = delete;

  // Whether readings are wanted: while they are, the thread takes one every
  // kControllerPollInterval (at its own pace, whatever the window's thread is doing) and hands it
  // over. Returns at once. The thread starts the first time readings are wanted. A source or a
  // handoff that raises (or a thread the system refuses) ends the reading for good, as a missing
  // controller library does: nothing more is handed over, and the window goes on.
  void Want(bool wanted);

 private:
  struct Shared;
  // The reader thread's body.
  static void ReadUntilEnded(const std::shared_ptr<Shared>& shared);
  std::shared_ptr<Shared> shared_;
  bool started_ = false;
};

}  // namespace ui
