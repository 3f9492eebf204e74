#include "ui/controller.h"

#include <cstdlib>

namespace ui {

ControllerKeys::Direction ControllerKeys::StickDirection(const ControllerReading& reading) {
  const int x = std::abs(reading.stick_x);
  const int y = std::abs(reading.stick_y);
  if (stick_ != Direction::None) {
    // A push lasts until the stick is back in the middle: a stick that wobbles around the push
    // distance, or rolls to another side on its way back, gives no second press.
    if (x < kStickDeadZone && y < kStickDeadZone) stick_ = Direction::None;
    return stick_;
  }
  if (x < kStickPush && y < kStickPush) return Direction::None;
  if (x > y)
    stick_ = reading.stick_x > 0 ? Direction::Right : Direction::Left;
  else
    stick_ = reading.stick_y > 0 ? Direction::Down : Direction::Up;
  return stick_;
}

std::optional<WindowKey> ControllerKeys::DirectionKey(Direction direction,
                                                      const ControllerWindowState& window) {
  if (window.list_open) {
    if (direction == Direction::Up) return WindowKey::Up;
    if (direction == Direction::Down) return WindowKey::Down;
    return std::nullopt;
  }
  if (direction == Direction::Down || direction == Direction::Right) return WindowKey::Tab;
  if (direction == Direction::Up || direction == Direction::Left) return WindowKey::ShiftTab;
  return std::nullopt;
}

std::vector<WindowKey> ControllerKeys::Read(const std::optional<ControllerReading>& reading,
                                            ControllerClock now, const ControllerWindowState& window) {
  if (!reading) {  // unplugged: everything let go
    *this = ControllerKeys();
    return {};
  }
  const ControllerReading& current = *reading;
  const Direction stick = StickDirection(current);
  Direction direction = stick;
  if (current.dpad_up)
    direction = Direction::Up;
  else if (current.dpad_down)
    direction = Direction::Down;
  else if (current.dpad_left)
    direction = Direction::Left;
  else if (current.dpad_right)
    direction = Direction::Right;

  std::vector<WindowKey> keys;
  if (!window.active || window.box_shown) {
    // What is held now was meant for another window or a box.
    held_ = direction;
    wait_for_release_ = direction != Direction::None;
    previous_ = current;
    return keys;
  }

  if (direction != held_) {
    held_ = direction;
    wait_for_release_ = false;
    if (const std::optional<WindowKey> key = DirectionKey(direction, window)) keys.push_back(*key);
    next_repeat_ = now + kFirstRepeatDelay;
  } else if (direction != Direction::None && !wait_for_release_ && now >= next_repeat_) {
    if (const std::optional<WindowKey> key = DirectionKey(direction, window)) keys.push_back(*key);
    next_repeat_ += kRepeatInterval;
    if (next_repeat_ <= now) next_repeat_ = now + kRepeatInterval;
  }

  if (current.a && !previous_.a) {
    if (window.list_open)
      keys.push_back(WindowKey::Enter);
    else if (window.focus_on_list)
      keys.push_back(WindowKey::F4);
    else
      keys.push_back(WindowKey::Space);
  }
  if (current.b && !previous_.b && window.list_open) keys.push_back(WindowKey::Escape);
  if (current.start && !previous_.start) keys.push_back(WindowKey::Launch);
  previous_ = current;
  return keys;
}

}  // namespace ui
