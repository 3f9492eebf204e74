// What a test puts on the machine while it runs (temporary folders, servers with sockets of their
// own), listed so that a test process that does not end the usual way still takes it away: one that
// runs past its time limit or is ended by a signal (support/posix/time_limit.cpp) removes every
// folder and stops every server listed at that moment, before it ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace test_support {

// Removes `folder` with its content, read-only files and closed folders included.
inline void RemoveFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
  for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (error) break;
    if (!it->is_symlink(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  // A test thread may still write into the folder while a test program that ran out of time takes
  // it away.
  for (int attempt = 0; attempt < 5 && fs::remove_all(folder, error) == static_cast<std::uintmax_t>(-1);
       ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

class Leftovers {
 public:
  using Id = std::uint64_t;

  // Lists `folder` (removed with its content) or `stop` (run first, newest first); the id takes it
  // off the list again once the test has taken it away itself.
  static Id AddFolder(const std::filesystem::path& folder) {
    return Add([folder] { RemoveFolder(folder); }, false);
  }
  static Id AddStop(std::function<void()> stop) { return Add(std::move(stop), true); }
  static void Remove(Id id) {
    const std::lock_guard<std::mutex> lock(Mutex());
    Entries().erase(id);
  }

  // Stops every listed server, runs `between` (which ends whatever else still writes into the
  // folders), then removes every listed folder. The list closes: whatever a test thread still adds
  // is taken away at once, and that thread waits for the end of the process.
  static void TakeAway(const std::function<void()>& between = {}) {
    std::map<Id, Entry> entries;
    {
      const std::lock_guard<std::mutex> lock(Mutex());
      entries.swap(Entries());
      Closed() = true;
    }
    for (bool stops : {true, false}) {
      if (!stops && between) between();
      for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->second.stop == stops) it->second.take_away();
    }
  }

 private:
  struct Entry {
    std::function<void()> take_away;
    bool stop;
  };
  static Id Add(std::function<void()> take_away, bool stop) {
    static Id next = 0;
    {
      const std::lock_guard<std::mutex> lock(Mutex());
      if (!Closed()) {
        Entries()[++next] = {std::move(take_away), stop};
        return next;
      }
    }
    take_away();
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  static bool& Closed() {
    static bool closed = false;
    return closed;
  }
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::map<Id, Entry>& Entries() {
    static std::map<Id, Entry> entries;
    return entries;
  }
};

}  // namespace test_support
