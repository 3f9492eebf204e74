#include "ui/controller.h"

#include <cstdlib>

namespace ui {

ControllerKeys::Direction ControllerKeys::StickDirection(const ControllerReading& reading, bool& pushed) {
  const int x = std::abs(reading.stick_x);
  const int y = std::abs(reading.stick_y);
  if (stick_ != Direction::None) {
    // A direction lasts until its own axis is back in the middle: a stick that wobbles around the
    // push distance gives no second press, and one rolled to another side gives that side's press
    // as soon as it has left the first.
    const int own = stick_ == Direction::Up || stick_ == Direction::Down ? y : x;
    if (own >= kStickDeadZone) {
      pushed = own >= kStickPush;
      return stick_;
    }
    stick_ = Direction::None;
  }
  pushed = x >= kStickPush || y >= kStickPush;
  if (!pushed) return Direction::None;
  if (x > y)
    stick_ = reading.stick_x > 0 ? Direction::Right : Direction::Left;
  else
    stick_ = reading.stick_y > 0 ? Direction::Down : Direction::Up;
  return stick_;
}

std::vector<ControllerPress> ControllerKeys::Presses(const std::optional<ControllerReading>& reading,
                                                     ControllerClock taken_at,
                                                     const ControllerWindowState& window) {
  const bool gap = previous_time_ && taken_at - *previous_time_ > kReadingGap;
  previous_time_ = taken_at;
  if (!reading) {  // unplugged: everything let go; a controller plugged in starts afresh
    previous_ = ControllerReading();
    stick_ = held_ = Direction::None;
    wait_for_release_ = false;
    afresh_ = true;
    return {};
  }
  const ControllerReading& current = *reading;
  bool repeats = true;
  Direction direction = StickDirection(current, repeats);
  if (current.dpad_up || current.dpad_down || current.dpad_left || current.dpad_right) {
    repeats = true;
    direction = current.dpad_up     ? Direction::Up
                : current.dpad_down ? Direction::Down
                : current.dpad_left ? Direction::Left
                                    : Direction::Right;
  }

  std::vector<ControllerPress> presses;
  if (afresh_ || gap || !window.active) {
    // What is held now was pressed for something else (another window, a box that has gone, the
    // game that started the launcher) or went down while nobody was reading.
    afresh_ = false;
    held_ = direction;
    wait_for_release_ = direction != Direction::None;
    box_shown_ = window.box_shown;
    previous_ = current;
    return presses;
  }
  if (window.box_shown != box_shown_) {
    // A direction held while a box appears or goes away was meant for what was there before.
    box_shown_ = window.box_shown;
    wait_for_release_ = held_ != Direction::None;
  }

  // Buttons first: they act on what has the focus as they go down, before a direction moves it.
  if (current.a && !previous_.a) presses.push_back(ControllerPress::A);
  if (current.b && !previous_.b) presses.push_back(ControllerPress::B);
  if (current.start && !previous_.start) presses.push_back(ControllerPress::Start);
  previous_ = current;

  const auto press = [](Direction d) {
    switch (d) {
      case Direction::Up:
        return ControllerPress::Up;
      case Direction::Down:
        return ControllerPress::Down;
      case Direction::Left:
        return ControllerPress::Left;
      default:
        return ControllerPress::Right;
    }
  };
  if (direction != held_) {
    held_ = direction;
    wait_for_release_ = false;
    if (direction != Direction::None) presses.push_back(press(direction));
    next_repeat_ = taken_at + kFirstRepeatDelay;
  } else if (direction != Direction::None && !wait_for_release_ && repeats && taken_at >= next_repeat_) {
    presses.push_back(press(direction));
    next_repeat_ += kRepeatInterval;
    if (next_repeat_ <= taken_at) next_repeat_ = taken_at + kRepeatInterval;
  }
  return presses;
}

std::vector<WindowKey> ControllerKeys::KeysFor(ControllerPress press, const ControllerWindowState& window) {
  using P = ControllerPress;
  using K = WindowKey;
  if (window.box_shown) {
    if (press == P::A) return {K::BoxEnter};
    if (press == P::B) return {K::BoxEscape};
    return {};
  }
  switch (press) {
    case P::A:
      return {window.list_open ? K::Enter : window.focus_on_list ? K::F4 : K::Space};
    case P::B:
      if (window.list_open) return {K::Escape};
      return {};
    case P::Start:
      // What is launched is what the window shows, on every system: an open drop-down's entry the
      // arrows moved to is not taken.
      if (window.list_open) return {K::Escape, K::Launch};
      return {K::Launch};
    case P::Up:
      return {window.list_open ? K::Up : K::ShiftTab};
    case P::Down:
      return {window.list_open ? K::Down : K::Tab};
    case P::Left:
      if (window.list_open) return {};
      return {K::ShiftTab};
    case P::Right:
      if (window.list_open) return {};
      return {K::Tab};
  }
  return {};
}

}  // namespace ui
