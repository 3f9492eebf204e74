// The machine-wide single-instance guard.
#pragma once

#include <string>

namespace sys {

// Takes the machine-wide lock "Global\" + `name`. Answers false when another holder has it (this
// process included); true otherwise, also when the lock cannot be made for another reason (then
// nothing is held). With `keep_lock` a true answer leaves the lock held until the process ends;
// without it the lock is released before the answer. The lock is never inherited by a child process
// and disappears when its holder ends, however it ends. Never throws (but bad_alloc).
//
// Windows: a named mutex, created owned, with an access list giving full control to SYSTEM and the
// administrators and synchronize and modify-state to everyone, opened with only those two rights so
// that another user's process still learns that it exists. POSIX: a close-on-exec Unix socket bound
// to that name in the abstract namespace, which is shared by every user of the machine.
bool IsFirstInstance(const std::string& name, bool keep_lock);

}  // namespace sys
