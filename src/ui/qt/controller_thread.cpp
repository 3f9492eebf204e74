#include "ui/qt/controller_thread.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "ui/barrier.h"

namespace ui {

// What the window's side and the reader's thread share; the last of the two to let go frees it.
struct ControllerThread::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  bool wanted = false;
  bool ending = false;
  Handoff handoff;  // cleared when the window's side ends: from then on nothing is handed over
  std::unique_ptr<ControllerSource> source;
};

ControllerThread::ControllerThread(std::unique_ptr<ControllerSource> source, Handoff handoff)
    : shared_(std::make_shared<Shared>()) {
  shared_->source = std::move(source);
  shared_->handoff = std::move(handoff);
}

ControllerThread::~ControllerThread() {
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->ending = true;
    shared_->handoff = nullptr;
  }
  shared_->wake.notify_one();
}

void ControllerThread::Want(bool wanted) {
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->wanted = wanted;
  }
  shared_->wake.notify_one();
  if (started_ || !wanted) return;
  started_ = true;
  // A thread the system refuses is a controller never read, as when its library is missing.
  RunCaught([this] { std::thread(&ControllerThread::ReadUntilEnded, shared_).detach(); });
}

void ControllerThread::ReadUntilEnded(const std::shared_ptr<Shared>& shared) {
  // A source or a handoff that raises ends the reading, as a missing controller library does: the
  // window goes on without a controller.
  RunCaught([&shared] {
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
      shared->wake.wait(lock, [&] { return shared->wanted || shared->ending; });
      if (shared->ending) break;
      lock.unlock();
      const std::optional<ControllerReading> reading = shared->source->Read();
      const ControllerClock taken_at = ControllerNow();
      lock.lock();
      // Handed over under the lock, so that the window's side, once it has cleared the handoff,
      // is never called again.
      if (shared->handoff) shared->handoff(reading, taken_at);
      shared->wake.wait_for(lock, kControllerPollInterval, [&] { return shared->ending; });
    }
  });
  std::unique_lock<std::mutex> lock(shared->mutex);
  std::unique_ptr<ControllerSource> source = std::move(shared->source);
  lock.unlock();
  source.reset();  // the library ends on the thread that started it
}

}  // namespace ui
