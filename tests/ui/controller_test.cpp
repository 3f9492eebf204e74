// The controller as another keyboard: sequences of readings with their times, and the window's state
// at each, against the keys the window receives. Time is data: nothing here waits.
#include "ui/controller.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using ui::ControllerReading;
using ui::ControllerWindowState;
using ui::WindowKey;
using K = WindowKey;

// A reading written as the buttons and directions held: "down a", "x=20000 y=-300", "-" for none
// held, "unplugged" for no controller at all.
std::optional<ControllerReading> Reading(const std::string& text) {
  if (text == "unplugged") return std::nullopt;
  ControllerReading reading;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (word == "up") reading.dpad_up = true;
    if (word == "down") reading.dpad_down = true;
    if (word == "left") reading.dpad_left = true;
    if (word == "right") reading.dpad_right = true;
    if (word == "a") reading.a = true;
    if (word == "b") reading.b = true;
    if (word == "start") reading.start = true;
    if (word.rfind("x=", 0) == 0) reading.stick_x = std::stoi(word.substr(2));
    if (word.rfind("y=", 0) == 0) reading.stick_y = std::stoi(word.substr(2));
  }
  return reading;
}

const char* Name(WindowKey key) {
  switch (key) {
    case K::Tab:
      return "Tab";
    case K::ShiftTab:
      return "ShiftTab";
    case K::Space:
      return "Space";
    case K::F4:
      return "F4";
    case K::Up:
      return "Up";
    case K::Down:
      return "Down";
    case K::Enter:
      return "Enter";
    case K::Escape:
      return "Escape";
    case K::Launch:
      return "Launch";
  }
  return "?";
}

std::string Names(const std::vector<WindowKey>& keys) {
  std::string text;
  for (WindowKey key : keys) text += std::string(text.empty() ? "" : " ") + Name(key);
  return text;
}

// The window's states.
constexpr ControllerWindowState kActive{.active = true};
constexpr ControllerWindowState kOnList{.active = true, .focus_on_list = true};
constexpr ControllerWindowState kListOpen{.active = true, .focus_on_list = true, .list_open = true};
constexpr ControllerWindowState kInactive{};
constexpr ControllerWindowState kBox{.active = true, .box_shown = true};

struct Step {
  int ms;
  const char* reading;
  ControllerWindowState window;
  std::vector<WindowKey> keys;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
};

TEST(ControllerKeysTest, ReadingsWithTheirTimesBecomeTheWindowsKeys) {
  const Case cases[] = {
      {"the d-pad walks the tab order: down and right forward, up and left back",
       {{0, "down", kActive, {K::Tab}},
        {16, "-", kActive, {}},
        {32, "right", kActive, {K::Tab}},
        {48, "-", kActive, {}},
        {64, "up", kActive, {K::ShiftTab}},
        {80, "-", kActive, {}},
        {96, "left", kActive, {K::ShiftTab}},
        {112, "down right", kActive, {K::Tab}}}},
      {"buttons count when they go down, once",
       {{0, "a", kActive, {K::Space}},
        {16, "a", kActive, {}},
        {500, "a", kActive, {}},
        {516, "-", kActive, {}},
        {532, "a", kActive, {K::Space}},
        {548, "b", kActive, {}},
        {564, "start", kActive, {K::Launch}},
        {580, "start", kActive, {}}}},
      {"B does nothing outside an open list",
       {{0, "-", kActive, {}}, {16, "b", kActive, {}}, {32, "-", kOnList, {}}, {48, "b", kOnList, {}}}},
      {"A on a list opens it; in the open list up and down move, A takes the entry, B closes it",
       {{0, "a", kOnList, {K::F4}},
        {16, "-", kListOpen, {}},
        {32, "down", kListOpen, {K::Down}},
        {48, "-", kListOpen, {}},
        {64, "up", kListOpen, {K::Up}},
        {80, "left", kListOpen, {}},
        {96, "right", kListOpen, {}},
        {112, "a", kListOpen, {K::Enter}},
        {128, "-", kOnList, {}},
        {144, "a", kOnList, {K::F4}},
        {160, "b", kListOpen, {K::Escape}},
        {176, "down", kOnList, {K::Tab}}}},
      {"Start launches from anywhere, an open list too",
       {{0, "start", kListOpen, {K::Launch}}, {16, "-", kOnList, {}}, {32, "start", kOnList, {K::Launch}}}},
      {"a held direction repeats after the first delay, then at the steady rate",
       {{0, "down", kActive, {K::Tab}},
        {16, "down", kActive, {}},
        {399, "down", kActive, {}},
        {400, "down", kActive, {K::Tab}},
        {450, "down", kActive, {}},
        {500, "down", kActive, {K::Tab}},
        {600, "down", kActive, {K::Tab}},
        {650, "-", kActive, {}},
        {700, "down", kActive, {K::Tab}},
        {1099, "down", kActive, {}},
        {1100, "down", kActive, {K::Tab}}}},
      {"repeats a late reading missed are dropped, not caught up",
       {{0, "down", kActive, {K::Tab}},
        {1000, "down", kActive, {K::Tab}},
        {1050, "down", kActive, {}},
        {1100, "down", kActive, {K::Tab}}}},
      {"a new direction is a new press and starts its own delay",
       {{0, "down", kActive, {K::Tab}},
        {300, "up", kActive, {K::ShiftTab}},
        {600, "up", kActive, {}},
        {700, "up", kActive, {K::ShiftTab}}}},
      {"repeat in an open list moves through the entries",
       {{0, "down", kListOpen, {K::Down}}, {400, "down", kListOpen, {K::Down}}}},
      {"the stick inside its dead zone and short of a push gives nothing",
       {{0, "x=7999 y=-7999", kActive, {}},
        {16, "x=16383", kActive, {}},
        {32, "y=-16383", kActive, {}},
        {48, "x=-16384", kActive, {K::ShiftTab}},
        {64, "-", kActive, {}},
        {80, "y=16384", kActive, {K::Tab}}}},
      {"the stick's stronger axis decides",
       {{0, "x=20000 y=-25000", kActive, {K::ShiftTab}},
        {16, "-", kActive, {}},
        {32, "x=25000 y=-20000", kActive, {K::Tab}},
        {48, "-", kActive, {}},
        {64, "x=-32768 y=32767", kActive, {K::ShiftTab}}}},
      {"a stick push counts once until the stick is back in the middle",
       {{0, "y=30000", kActive, {K::Tab}},
        {16, "y=15000", kActive, {}},
        {32, "y=30000", kActive, {}},
        {48, "y=9000", kActive, {}},
        {64, "x=-30000 y=9000", kActive, {}},
        {80, "y=7999", kActive, {}},
        {96, "y=-30000", kActive, {K::ShiftTab}},
        {112, "x=100 y=-100", kActive, {}},
        {128, "y=-30000", kActive, {K::ShiftTab}}}},
      {"a stick push held repeats as the d-pad does",
       {{0, "y=30000", kActive, {K::Tab}},
        {200, "y=12000", kActive, {}},
        {400, "y=30000", kActive, {K::Tab}}}},
      {"nothing while the window is not active; what was held then counts only once let go",
       {{0, "down", kInactive, {}},
        {16, "down a start", kInactive, {}},
        {32, "down a start", kActive, {}},
        {1000, "down a start", kActive, {}},
        {1016, "-", kActive, {}},
        {1032, "down a", kActive, {K::Tab, K::Space}},
        {1048, "start", kInactive, {}},
        {1064, "-", kActive, {}},
        {1080, "start", kActive, {K::Launch}}}},
      {"nothing while a box is shown; a press that ends the box is not taken by the window",
       {{0, "a", kBox, {}},
        {16, "a y=30000 b start", kBox, {}},
        {32, "a y=30000 b start", kActive, {}},
        {600, "a y=30000 b start", kActive, {}},
        {616, "-", kActive, {}},
        {632, "y=30000", kActive, {K::Tab}}}},
      {"a direction held through a box and changed afterwards is a new press",
       {{0, "down", kBox, {}}, {16, "up", kActive, {K::ShiftTab}}}},
      {"an unplugged controller lets go of everything",
       {{0, "a down", kActive, {K::Tab, K::Space}},
        {16, "unplugged", kActive, {}},
        {32, "-", kActive, {}},
        {48, "a down", kActive, {K::Tab, K::Space}}}},
      {"no controller gives nothing", {{0, "unplugged", kActive, {}}, {500, "unplugged", kActive, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::ControllerKeys controller;
    for (const Step& step : c.steps) {
      const std::vector<WindowKey> keys =
          controller.Read(Reading(step.reading), ui::ControllerClock(step.ms), step.window);
      EXPECT_EQ(Names(keys), Names(step.keys))
          << "at " << step.ms << " ms, reading \"" << step.reading << "\"";
    }
  }
}

// A window's timer tick: the keys of one reading go out one by one while the window takes input, and
// a tick that comes from inside a delivery (a box's own message loop runs the window's timers)
// neither reads nor delivers.
TEST(ControllerKeysTest, ATickStopsWhenAKeyOpensABoxAndIsNotEnteredAgain) {
  ui::ControllerKeys controller;
  ControllerWindowState window = kActive;
  std::vector<WindowKey> delivered;
  int readings = 0;
  const auto tick = [&](const std::string& reading, auto deliver) {
    controller.Tick(
        [&] {
          ++readings;
          return Reading(reading);
        },
        [&] { return window; }, deliver);
  };
  // Down and A in one reading give Tab, then Space; the Tab opens a box, so the Space is not given.
  tick("down a", [&](WindowKey key) {
    delivered.push_back(key);
    window = kBox;
    tick("start", [&](WindowKey inner) { delivered.push_back(inner); });
  });
  EXPECT_EQ(Names(delivered), "Tab");
  EXPECT_EQ(readings, 1);
  // Once the box has gone, the next tick reads again; what was held through the box counts only
  // once let go.
  window = kActive;
  delivered.clear();
  tick("-", [&](WindowKey key) { delivered.push_back(key); });
  tick("start", [&](WindowKey key) { delivered.push_back(key); });
  EXPECT_EQ(Names(delivered), "Launch");
  EXPECT_EQ(readings, 3);
}

}  // namespace
