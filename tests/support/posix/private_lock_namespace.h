// The launcher's single-instance lock is machine-wide: an abstract Unix socket, which each network
// namespace has a set of its own. A test program that starts launchers enters a network namespace
// of its own before its first test (directly, or inside a user namespace of its own where it may not
// do that), so that other launchers on the machine neither block its launchers nor are blocked by
// them. Where neither is allowed it says so and goes on in the machine's namespace.
#pragma once

#include <sched.h>

#include <cstdio>

namespace test_support {

inline void EnterPrivateLockNamespace() {
  if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
    std::fprintf(stderr,
                 "note: no private network namespace; another launcher on the machine can interfere\n");
}

}  // namespace test_support
