// The desktop's notification service (freedesktop Notifications on the session bus), for what the
// launcher has to tell a player when it cannot show a window: started from a menu, the player sees
// no standard error.
#pragma once

#include <string_view>

namespace ui {

// Shows `summary` and `body` as a notification of this program (its title as the application's
// name, its desktop name as the icon and desktop entry) when the session has a bus: the one
// DBUS_SESSION_BUS_ADDRESS names, or else $XDG_RUNTIME_DIR/bus. libdbus is opened at run time (the
// launcher links nothing of it) and never starts a bus of its own. Bytes that are not UTF-8 are
// shown as U+FFFD; where the service reads markup in the body (its capability "body-markup"), the
// body's &, < and > are sent as entities, so that it shows as it is. Returns within about two
// seconds of its call, whatever the bus does: the whole conversation (loading libdbus, connecting,
// authenticating, Hello, Notify) runs in a child process, ended at that deadline, that holds no
// descriptor of the caller's (so never its single-instance lock) and dies with the caller. Does
// nothing, without a word, when there is no bus, no libdbus, no service or no child process.
void NotifyDesktop(std::string_view summary, std::string_view body);

}  // namespace ui
