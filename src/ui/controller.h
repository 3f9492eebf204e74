// A game controller as another keyboard: readings of the first connected controller, taken with
// their times, become the keys the launcher window already understands. Decided here once, without
// a toolkit, so that the Windows (XInput) and the Linux (SDL) window behave alike: each only reads
// the controller and delivers the keys.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

namespace ui {

using ControllerClock = std::chrono::milliseconds;

// How far a stick axis must be pushed (of 32767) to count as a direction.
inline constexpr int kStickPush = 16384;
// Within this distance from the middle on both axes the stick is back in the middle; a push counts
// as one press until it gets there.
inline constexpr int kStickDeadZone = 8000;
// A direction held repeats like a held key: the first repeat after this delay...
inline constexpr ControllerClock kFirstRepeatDelay{400};
// ...and then one every interval.
inline constexpr ControllerClock kRepeatInterval{100};
// How often a toolkit reads the controller while its window is active.
inline constexpr ControllerClock kControllerPollInterval{16};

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

// What the window is doing when a reading is taken.
struct ControllerWindowState {
  bool active = false;         // the launcher window is the active window
  bool box_shown = false;      // one of the launcher's boxes is open (the window takes no input)
  bool focus_on_list = false;  // the focus is on a drop-down list (or its text field)
  bool list_open = false;      // that list's drop-down is open
};

// The keys a controller gives the window, each delivered as the keyboard's key would be.
enum class WindowKey {
  Tab,       // next control in tab order
  ShiftTab,  // previous control
  Space,     // toggles a check box, presses the button
  F4,        // opens the focused list's drop-down
  Up,        // in an open drop-down: the previous entry
  Down,      // in an open drop-down: the next entry
  Enter,     // in an open drop-down: takes the entry and closes it
  Escape,    // in an open drop-down: closes it without a change
  Launch,    // a click on Launch (Start), wherever the focus is
};

// Turns controller readings into window keys. D-pad and stick down or right: Tab; up or left:
// Shift+Tab; in an open drop-down up and down move through the entries (left and right do nothing).
// A: Space, F4 on a closed list, Enter in an open one. B: Escape in an open drop-down, else nothing.
// Start: Launch. Other buttons do nothing. Buttons count when they go down; a direction gives its
// key when it begins and repeats while held (kFirstRepeatDelay, then every kRepeatInterval; repeats
// missed by a late reading are dropped, not caught up). Nothing is taken while the window is not
// active or a box is shown, and what is held then counts only once let go and pressed again.
class ControllerKeys {
 public:
  // One reading (nullopt: no controller connected) at `now` (any steady clock, never going back).
  // Answers the keys to deliver, in order.
  std::vector<WindowKey> Read(const std::optional<ControllerReading>& reading, ControllerClock now,
                              const ControllerWindowState& window);

  // One timer tick of a window: `read_controller()` gives the reading, taken at the steady clock's
  // time; each of its keys goes to `deliver(key)` while `window()` (asked before the reading's keys
  // and again before each key) still takes input, since an earlier key may have opened a box or
  // ended the run. A tick that comes while an earlier one is still delivering (a box's own message
  // loop runs the window's timers) does nothing.
  template <typename ReadController, typename WindowState, typename Deliver>
  void Tick(ReadController read_controller, WindowState window, Deliver deliver) {
    if (delivering_) return;
    delivering_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{delivering_};
    const std::optional<ControllerReading> reading = read_controller();
    const auto now =
        std::chrono::duration_cast<ControllerClock>(std::chrono::steady_clock::now().time_since_epoch());
    for (WindowKey key : Read(reading, now, window())) {
      const ControllerWindowState state = window();
      if (!state.active || state.box_shown) break;
      deliver(key);
    }
  }

 private:
  enum class Direction { None, Up, Down, Left, Right };
  Direction StickDirection(const ControllerReading& reading);
  static std::optional<WindowKey> DirectionKey(Direction direction, const ControllerWindowState& window);

  ControllerReading previous_;
  Direction stick_ = Direction::None;  // the stick's push, held until it is back in the middle
  Direction held_ = Direction::None;   // the direction whose key was given and repeats
  ControllerClock next_repeat_{};
  bool wait_for_release_ = false;  // held through a time without input: counts only once let go
  bool delivering_ = false;        // a tick is handing out its keys
};

}  // namespace ui
