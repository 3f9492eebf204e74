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
// shown as U+FFFD. Waits at most about two seconds for the service's answer; does nothing, without a
// word, when there is no bus, no libdbus or no service. Safe to call only where no other thread uses
// libdbus (the launcher before its window exists).
void NotifyDesktop(std::string_view summary, std::string_view body);

}  // namespace ui
