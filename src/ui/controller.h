// A game controller as another keyboard: readings of the first connected controller, taken with
// their times, become the keys the launcher window and its boxes already understand. Decided here
// once, without a toolkit, so that the Windows (XInput) and the Linux (SDL) window behave alike:
// each only reads the controller and delivers the keys. The Linux window reads it on a thread of
// its own (starting SDL and opening a device can take seconds); the Windows window reads it on its
// own thread, in its timer (XInputGetState only copies the state the system keeps), and loads
// XInput's DLL on another.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

namespace ui {

using ControllerClock = std::chrono::milliseconds;

// How far a stick axis must be pushed (of 32767) to count as a direction.
inline constexpr int kStickPush = 16384;
// A stick's direction lasts until its own axis is back within this distance from the middle; a
// stick between here and kStickPush neither repeats its direction nor pushes anew.
inline constexpr int kStickDeadZone = 8000;
// A direction held repeats like a held key: the first repeat after this delay...
inline constexpr ControllerClock kFirstRepeatDelay{400};
// ...and then one every interval.
inline constexpr ControllerClock kRepeatInterval{100};
// How often a window asks for a reading while it or one of its boxes is active.
inline constexpr ControllerClock kControllerPollInterval{16};
// A reading that comes this long after the one before (a few polls: the window was not reading,
// or could not), or that the window takes this long after it was taken (it was busy, and the
// reading waited), starts afresh, as the first one does.
inline constexpr ControllerClock kReadingGap{100};

// The steady clock's time, as readings are taken.
inline ControllerClock ControllerNow() {
  return std::chrono::duration_cast<ControllerClock>(std::chrono::steady_clock::now().time_since_epoch());
}

// One reading of a controller in the terms both systems share (the Xbox layout: A is the bottom face
// button, Start the menu button). Stick axes run from -32768 to 32767, x to the right and y
// downwards.
struct ControllerReading {
  bool dpad_up = false;
  bool dpad_down = false;
  bool dpad_left = false;
  bool dpad_right = false;
  bool a = false;
  bool b = false;
  bool start = false;
  int stick_x = 0;
  int stick_y = 0;
};

// What the window is doing when a reading is taken or a key is delivered.
struct ControllerWindowState {
  bool active = false;         // the launcher window, or one of the launcher's boxes, is the active window
  bool box_shown = false;      // one of the launcher's boxes is open (the window itself takes no input)
  bool focus_on_list = false;  // the focus is on a drop-down list (or its text field)
  bool list_open = false;      // that list's drop-down is open
};

// The keys a controller gives, each delivered as the keyboard's key would be.
enum class WindowKey {
  Tab,        // next control in tab order
  ShiftTab,   // previous control
  Space,      // toggles a check box, presses the button
  F4,         // opens the focused list's drop-down
  Up,         // in an open drop-down: the previous entry
  Down,       // in an open drop-down: the next entry
  Enter,      // in an open drop-down: takes the entry and closes it
  Escape,     // in an open drop-down: closes it without a change (on every system)
  Launch,     // a click on Launch, wherever the focus is
  BoxEnter,   // Enter to the launcher's box that is shown
  BoxEscape,  // Escape to the launcher's box that is shown
};

// What the player did at one reading, before it means a key: a button that went down, or a
// direction that began or repeats.
enum class ControllerPress { A, B, Start, Up, Down, Left, Right };

// Turns controller readings into keys. In the window: d-pad and stick down or right give Tab, up or
// left Shift+Tab; in an open drop-down up and down move through the entries (left and right do
// nothing). A: Space, F4 on a closed list, Enter in an open one. B: Escape in an open drop-down,
// else nothing. Start: Launch, after closing an open drop-down without a change. While one of the
// launcher's boxes is shown, A answers it as Enter does and B as Escape does; nothing else reaches
// it. Other buttons do nothing.
//
// Buttons count when they go down and act on what has the focus then: in one reading they come
// before the direction. A direction gives its key when it begins and repeats while held
// (kFirstRepeatDelay, then every kRepeatInterval; repeats missed by a late reading are dropped, not
// caught up). The first reading of a controller (at the start, or once one is plugged in), the first
// after StartAfresh and the first after a gap longer than kReadingGap only note what is held: it
// counts once let go and pressed again. Nothing counts while
// nothing of the launcher is active; a direction held while a box appears or goes away counts once
// let go.
//
// Readings taken while the window was busy (a handler ran, the window's thread was held up) count
// for nothing, on both windows alike: a reading that waited longer than kReadingGap to be delivered
// only notes what is held, and so does the first reading after such a gap. Whatever was pressed
// meanwhile is dropped, not replayed; what is still held counts once let go.
class ControllerKeys {
 public:
  // The presses of one reading (nullopt: no controller connected; everything is let go) taken at
  // `taken_at` (any steady clock, never going back) in the window state `window`, in order.
  std::vector<ControllerPress> Presses(const std::optional<ControllerReading>& reading,
                                       ControllerClock taken_at, const ControllerWindowState& window);

  // The keys a press gives in the window state `window`, in order.
  static std::vector<WindowKey> KeysFor(ControllerPress press, const ControllerWindowState& window);

  // The window stops asking for readings (nothing of the launcher is active): the next reading
  // only notes what is held.
  void StartAfresh() { afresh_ = true; }

  // Delivers the keys of one reading, taken at `taken_at` and delivered at `delivered_at` (the same
  // clock): Launch to `launch()`, each other key to `deliver(key)`, each chosen from
  // `window_state()` as it is just before. A reading that waited longer than kReadingGap only notes
  // what is held. A reading's keys all go to the window or all to a box: once a key has opened or
  // ended a box (or the launcher is no longer active) the rest are dropped, and so are they when
  // the box's own message loop took newer readings meanwhile.
  template <typename WindowState, typename KeyDeliverer, typename Launcher>
  void Deliver(const std::optional<ControllerReading>& reading, ControllerClock taken_at,
               ControllerClock delivered_at, WindowState window_state, KeyDeliverer deliver,
               Launcher launch) {
    const unsigned delivery = ++deliveries_;
    const ControllerWindowState first = window_state();
    if (delivered_at - taken_at > kReadingGap) StartAfresh();  // taken while the window was busy
    for (ControllerPress press : Presses(reading, taken_at, first)) {
      for (WindowKey key : KeysFor(press, window_state())) {
        const ControllerWindowState now = window_state();
        if (deliveries_ != delivery || !now.active || now.box_shown != first.box_shown) return;
        if (key == WindowKey::Launch)
          launch();
        else
          deliver(key);
      }
    }
  }

 private:
  enum class Direction { None, Up, Down, Left, Right };
  // The stick's direction; `pushed`: far enough out to repeat.
  Direction StickDirection(const ControllerReading& reading, bool& pushed);

  ControllerReading previous_;
  std::optional<ControllerClock> previous_time_;
  Direction stick_ = Direction::None;  // the stick's direction, held until its axis is back in the middle
  Direction held_ = Direction::None;   // the direction whose press was given and repeats
  ControllerClock next_repeat_{};
  bool wait_for_release_ = false;  // held from a reading that only noted it: counts only once let go
  bool box_shown_ = false;         // at the previous reading
  bool afresh_ = true;
  unsigned deliveries_ = 0;
};

}  // namespace ui
