// The controller as another keyboard: sequences of readings with their times, and the window's state
// at each, against the keys the window receives. Time is data: nothing here waits.
#include "ui/controller.h"

#include "ui/controller_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::ControllerReading;
using ui::ControllerWindowState;
using ui::WindowKey;
using K = WindowKey;

// A reading written as a script line (controller_script.h): "down a", "x=20000 y=-300", "-" for
// none held, "unplugged" for no controller at all.
std::optional<ControllerReading> Reading(const std::string& text) {
  // The parser skips words it does not know, which is how "-" comes to mean nothing held. A
  // misspelt word in a table below is therefore also read as nothing held and shows up only as a
  // missing key.
  return controller_script::ReadingOf(text);
}

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// at a WindowKey added without a name here.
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
    case K::BoxEnter:
      return "BoxEnter";
    case K::BoxEscape:
      return "BoxEscape";
  }
  return "?";
}

// Joins the names with single blanks and gives "" for no keys. Both the expected and the received
// keys go through it, so a failure prints readable text such as "Escape Launch", and the order of
// the keys is compared as well as their number.
std::string Names(const std::vector<WindowKey>& keys) {
  std::string text;
  for (WindowKey key : keys) text += std::string(text.empty() ? "" : " ") + Name(key);
  return text;
}

// The window's states.
constexpr ControllerWindowState kActive{.active = true};
// A list has the focus but is closed: A gives F4 here instead of Space, while up and down still
// walk the tab order.
constexpr ControllerWindowState kOnList{.active = true, .focus_on_list = true};
// With the list open, up and down move through its entries, left and right give nothing, A gives
// Enter and B gives Escape.
constexpr ControllerWindowState kListOpen{.active = true, .focus_on_list = true, .list_open = true};
// Every field keeps its default, so active is false and readings give no keys, though what they
// hold is still noted.
constexpr ControllerWindowState kInactive{};
// A box takes only A and B, as BoxEnter and BoxEscape; directions and Start give nothing while it
// is shown.
constexpr ControllerWindowState kBox{.active = true, .box_shown = true};

// One reading and the keys expected from it alone, not the keys gathered so far. The window state
// is given for each step by hand: the keys of one step do not change the window of the next, so a
// step after F4 has to name kListOpen itself.
struct Step {
  // Readings of something held must follow each other closely. Steps 100 ms apart still continue a
  // hold, while a jump from 16 to 1000 ms makes everything held wait until it is let go. That is
  // why a hold of 400 ms is written with several steps in between that expect nothing.
  int ms;
  // The stick values sit at the edges of the rules. 16383 on an axis is no push and 16384 is one.
  // After a push, 15000 does not release the axis, so y=30000 right after it gives nothing, while
  // 7999 does release it. When both axes are out the stronger decides: x=-32768 y=32767 goes by x,
  // to the left, and gives ShiftTab.
  const char* reading;
  ControllerWindowState window;
  std::vector<WindowKey> keys;
};

// The steps of a case run against one controller object, so each depends on those before it;
// adding or removing a step can change what later ones should expect.
struct Case {
  const char* what;
  std::vector<Step> steps;
};

// The repeat times follow from the press. A direction pressed at 16 ms repeats first 400 ms later,
// at 416 and not at 415, and then every 100 ms, at 516 and 616. A late reading does not shift that
// grid: with readings at 500, 550, 600 and 650 ms, the one at 500 takes the repeat due at 416, 550
// takes the one due at 516, 600 is too early for 616, and 650 takes it.
TEST(ControllerKeysTest, ReadingsWithTheirTimesBecomeTheWindowsKeys) {
  // Every case starts with a reading of nothing held: the first reading only notes what is held.
  const Case cases[] = {
      {"the d-pad walks the tab order: down and right forward, up and left back",
       {{0, "-", kActive, {}},
        {16, "down", kActive, {K::Tab}},
        {32, "-", kActive, {}},
        {48, "right", kActive, {K::Tab}},
        {64, "-", kActive, {}},
        {80, "up", kActive, {K::ShiftTab}},
        {96, "-", kActive, {}},
        {112, "left", kActive, {K::ShiftTab}},
        {128, "down right", kActive, {K::Tab}}}},
      {"buttons count when they go down, once",
       {{0, "-", kActive, {}},
        {16, "a", kActive, {K::Space}},
        {32, "a", kActive, {}},
        {48, "a", kActive, {}},
        {64, "-", kActive, {}},
        {80, "a", kActive, {K::Space}},
        {96, "b", kActive, {}},
        {112, "start", kActive, {K::Launch}},
        {128, "start", kActive, {}}}},
      {"B does nothing outside an open list",
       {{0, "-", kActive, {}}, {16, "b", kActive, {}}, {32, "-", kOnList, {}}, {48, "b", kOnList, {}}}},
      {"A on a list opens it; in the open list up and down move, A takes the entry, B closes it",
       {{0, "-", kOnList, {}},
        {16, "a", kOnList, {K::F4}},
        {32, "-", kListOpen, {}},
        {48, "down", kListOpen, {K::Down}},
        {64, "-", kListOpen, {}},
        {80, "up", kListOpen, {K::Up}},
        {96, "left", kListOpen, {}},
        {112, "right", kListOpen, {}},
        {128, "a", kListOpen, {K::Enter}},
        {144, "-", kOnList, {}},
        {160, "a", kOnList, {K::F4}},
        {176, "b", kListOpen, {K::Escape}},
        {192, "down", kOnList, {K::Tab}}}},
      {"Start launches from anywhere; an open list is closed without a change first",
       {{0, "-", kListOpen, {}},
        {16, "start", kListOpen, {K::Escape, K::Launch}},
        {32, "-", kOnList, {}},
        {48, "start", kOnList, {K::Launch}}}},
      {"a button in the reading that starts or repeats a direction acts before the direction moves",
       {{0, "-", kActive, {}},
        {16, "down a", kActive, {K::Space, K::Tab}},
        {32, "-", kActive, {}},
        {48, "up start", kActive, {K::Launch, K::ShiftTab}},
        {148, "up start", kActive, {}},
        {248, "up start", kActive, {}},
        {348, "up start", kActive, {}},
        {448, "up a", kActive, {K::Space, K::ShiftTab}},
        {464, "-", kListOpen, {}},
        {480, "down a b", kListOpen, {K::Enter, K::Escape, K::Down}}}},
      {"a held direction repeats after the first delay, then at the steady rate",
       {{0, "-", kActive, {}},
        {16, "down", kActive, {K::Tab}},
        {32, "down", kActive, {}},
        {116, "down", kActive, {}},
        {216, "down", kActive, {}},
        {316, "down", kActive, {}},
        {415, "down", kActive, {}},
        {416, "down", kActive, {K::Tab}},
        {466, "down", kActive, {}},
        {516, "down", kActive, {K::Tab}},
        {600, "down", kActive, {}},
        {616, "down", kActive, {K::Tab}},
        {666, "-", kActive, {}},
        {716, "down", kActive, {K::Tab}},
        {816, "down", kActive, {}},
        {916, "down", kActive, {}},
        {1016, "down", kActive, {}},
        {1115, "down", kActive, {}},
        {1116, "down", kActive, {K::Tab}}}},
      {"a late reading gives one repeat, not every one it missed",
       {{0, "-", kActive, {}},
        {16, "down", kActive, {K::Tab}},
        {100, "down", kActive, {}},
        {200, "down", kActive, {}},
        {300, "down", kActive, {}},
        {400, "down", kActive, {}},
        {500, "down", kActive, {K::Tab}},
        {550, "down", kActive, {K::Tab}},
        {600, "down", kActive, {}},
        {650, "down", kActive, {K::Tab}}}},
      {"a new direction is a new press and starts its own delay",
       {{0, "-", kActive, {}},
        {16, "down", kActive, {K::Tab}},
        {100, "up", kActive, {K::ShiftTab}},
        {200, "up", kActive, {}},
        {300, "up", kActive, {}},
        {400, "up", kActive, {}},
        {500, "up", kActive, {K::ShiftTab}}}},
      {"repeat in an open list moves through the entries",
       {{0, "-", kListOpen, {}},
        {16, "down", kListOpen, {K::Down}},
        {100, "down", kListOpen, {}},
        {200, "down", kListOpen, {}},
        {300, "down", kListOpen, {}},
        {400, "down", kListOpen, {}},
        {416, "down", kListOpen, {K::Down}}}},
      {"the stick inside its dead zone and short of a push gives nothing",
       {{0, "-", kActive, {}},
        {16, "x=7999 y=-7999", kActive, {}},
        {32, "x=16383", kActive, {}},
        {48, "y=-16383", kActive, {}},
        {64, "x=-16384", kActive, {K::ShiftTab}},
        {80, "-", kActive, {}},
        {96, "y=16384", kActive, {K::Tab}}}},
      {"the stick's stronger axis decides",
       {{0, "-", kActive, {}},
        {16, "x=20000 y=-25000", kActive, {K::ShiftTab}},
        {32, "-", kActive, {}},
        {48, "x=25000 y=-20000", kActive, {K::Tab}},
        {64, "-", kActive, {}},
        {80, "x=-32768 y=32767", kActive, {K::ShiftTab}}}},
      {"a stick push counts once until its axis is back in the middle",
       {{0, "-", kActive, {}},
        {16, "y=30000", kActive, {K::Tab}},
        {32, "y=15000", kActive, {}},
        {48, "y=30000", kActive, {}},
        {64, "y=9000", kActive, {}},
        {80, "x=-12000 y=9000", kActive, {}},
        {96, "y=7999", kActive, {}},
        {112, "y=-30000", kActive, {K::ShiftTab}},
        {128, "x=100 y=-100", kActive, {}},
        {144, "y=-30000", kActive, {K::ShiftTab}}}},
      {"a stick rolled from down to up gives each side it passes once, never its first direction again",
       {{0, "-", kActive, {}},
        {16, "y=30000", kActive, {K::Tab}},
        {32, "x=20000 y=20000", kActive, {}},
        {48, "x=30000 y=5000", kActive, {K::Tab}},
        {64, "x=20000 y=-20000", kActive, {}},
        {80, "x=5000 y=-30000", kActive, {K::ShiftTab}},
        {96, "y=-30000", kActive, {}},
        {180, "y=-30000", kActive, {}},
        {280, "y=-30000", kActive, {}},
        {380, "y=-30000", kActive, {}},
        {479, "y=-30000", kActive, {}},
        {480, "y=-30000", kActive, {K::ShiftTab}}}},
      {"a stick resting just outside the dead zone after a push does not repeat",
       {{0, "-", kActive, {}},
        {16, "y=30000", kActive, {K::Tab}},
        {32, "y=9000", kActive, {}},
        {116, "y=9000", kActive, {}},
        {216, "y=9000", kActive, {}},
        {316, "y=9000", kActive, {}},
        {416, "y=9000", kActive, {}},
        {516, "y=9000", kActive, {}},
        {616, "y=9000", kActive, {}},
        {632, "y=7000", kActive, {}},
        {648, "y=30000", kActive, {K::Tab}}}},
      {"a stick push held repeats as the d-pad does, but not while it rests short of a push",
       {{0, "-", kActive, {}},
        {16, "y=30000", kActive, {K::Tab}},
        {100, "y=12000", kActive, {}},
        {200, "y=12000", kActive, {}},
        {300, "y=12000", kActive, {}},
        {400, "y=12000", kActive, {}},
        {416, "y=12000", kActive, {}},
        {500, "y=30000", kActive, {K::Tab}}}},
      {"buttons and directions held at the first reading count only once let go",
       {{0, "down a start", kActive, {}},
        {16, "down a start", kActive, {}},
        {100, "down a start", kActive, {}},
        {200, "down a start", kActive, {}},
        {300, "down a start", kActive, {}},
        {400, "down a start", kActive, {}},
        {500, "down a start", kActive, {}},
        {516, "-", kActive, {}},
        {532, "down a", kActive, {K::Space, K::Tab}}}},
      {"after a gap in the readings what is held counts only once let go",
       {{0, "-", kActive, {}},
        {16, "a", kActive, {K::Space}},
        {1000, "a start down", kActive, {}},
        {1016, "a start down", kActive, {}},
        {1100, "a start down", kActive, {}},
        {1200, "a start down", kActive, {}},
        {1300, "a start down", kActive, {}},
        {1400, "a start down", kActive, {}},
        {1416, "a start down", kActive, {}},
        {1432, "-", kActive, {}},
        {1448, "start", kActive, {K::Launch}}}},
      {"nothing while nothing of the launcher is active; what was held then counts only once let go",
       {{0, "-", kInactive, {}},
        {16, "down", kInactive, {}},
        {32, "down a start", kInactive, {}},
        {48, "down a start", kActive, {}},
        {100, "down a start", kActive, {}},
        {200, "down a start", kActive, {}},
        {300, "down a start", kActive, {}},
        {400, "down a start", kActive, {}},
        {500, "down a start", kActive, {}},
        {516, "-", kActive, {}},
        {532, "down a", kActive, {K::Space, K::Tab}},
        {548, "start", kInactive, {}},
        {564, "-", kActive, {}},
        {580, "start", kActive, {K::Launch}}}},
      {"in a box A answers as Enter and B as Escape; nothing else reaches it",
       {{0, "-", kBox, {}},
        {16, "down", kBox, {}},
        {32, "start", kBox, {}},
        {48, "x=-30000", kBox, {}},
        {64, "a", kBox, {K::BoxEnter}},
        {80, "-", kBox, {}},
        {96, "b", kBox, {K::BoxEscape}},
        {112, "down a", kBox, {K::BoxEnter}}}},
      {"a button held when a box appears does not answer it; the one that answers is not the window's",
       {{0, "-", kActive, {}},
        {16, "a", kActive, {K::Space}},
        {32, "a", kBox, {}},
        {48, "-", kBox, {}},
        {64, "a", kBox, {K::BoxEnter}},
        {80, "a", kActive, {}},
        {96, "-", kActive, {}},
        {112, "a", kActive, {K::Space}}}},
      {"a direction held while a box comes or goes counts once let go; a changed one is a new press",
       {{0, "-", kActive, {}},
        {16, "down", kActive, {K::Tab}},
        {32, "down", kBox, {}},
        {100, "down", kBox, {}},
        {200, "down", kBox, {}},
        {300, "down", kBox, {}},
        {400, "down", kBox, {}},
        {432, "down", kActive, {}},
        {500, "down", kActive, {}},
        {600, "down", kActive, {}},
        {632, "up", kActive, {K::ShiftTab}}}},
      {"an unplugged controller lets go of everything; one plugged in starts afresh",
       {{0, "-", kActive, {}},
        {16, "a down", kActive, {K::Space, K::Tab}},
        {32, "unplugged", kActive, {}},
        {48, "a down", kActive, {}},
        {64, "-", kActive, {}},
        {80, "a down", kActive, {K::Space, K::Tab}}}},
      {"no controller gives nothing", {{0, "unplugged", kActive, {}}, {16, "unplugged", kActive, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object for each case, since it remembers what is held and when the next repeat is due;
    // a shared one would carry a held button from one case into the next.
    ui::ControllerKeys controller;
    for (const Step& step : c.steps) {
      std::vector<WindowKey> keys;
      // One press can give several keys: Start in an open list gives Escape and then Launch.
      // Buttons come before the direction, so "up start" gives Launch and then ShiftTab. All
      // presses of a step are turned into keys with the same window state, so "down a b" in an
      // open list gives Enter, Escape and Down, although a real list would be closed after Enter.
      // Deliver, tested further down, asks for the state again before each key.
      for (ui::ControllerPress press :
           controller.Presses(Reading(step.reading), ui::ControllerClock(step.ms), step.window))
        for (WindowKey key : ui::ControllerKeys::KeysFor(press, step.window)) keys.push_back(key);
      // EXPECT rather than ASSERT lets the remaining steps run after a mismatch, so one run shows
      // the whole timeline; the message names the step by its time and reading.
      EXPECT_EQ(Names(keys), Names(step.keys))
          << "at " << step.ms << " ms, reading \"" << step.reading << "\"";
    }
  }
}

// Delivering one reading's keys: each key is chosen from the window's state just before it (A
// opens a list, so the direction in the same reading moves in the open list), a key that opens a
// box stops the ones after it, and a delivery whose box took newer readings in its own message loop
// gives none of its stale keys afterwards.
TEST(ControllerKeysTest, EachKeyIsChosenFromTheStateBeforeItAndStopsWhereABoxTookOver) {
  // The controller, the window state and the clock are shared by all the parts of this test, so
  // the parts depend on their order: each begins with the window as the part before left it,
  // unless it is set anew.
  ui::ControllerKeys controller;
  ControllerWindowState window = kOnList;
  std::vector<WindowKey> delivered;
  int ms = 0;
  // Feeds one reading 16 ms after the last, taken and delivered at the same moment so that it is
  // never late. The window state is passed as a function because it has to be asked again between
  // keys. Launching has a callback of its own in Deliver; here it goes back into deliver as
  // K::Launch, so that its place among the other keys is recorded too.
  const auto read = [&](const std::string& reading, auto deliver) {
    ms += 16;
    controller.Deliver(
        Reading(reading), ui::ControllerClock(ms), ui::ControllerClock(ms), [&] { return window; }, deliver,
        [&] { deliver(K::Launch); });
  };
  // Plays the window's part: besides noting the key it changes the state as the key would, and the
  // next key of the same reading is chosen from that changed state. Without these changes the test
  // could not tell a state asked afresh from one taken once per reading.
  const auto record = [&](WindowKey key) {
    delivered.push_back(key);
    if (key == K::F4) window = kListOpen;
    if (key == K::Enter || key == K::Escape) window = kOnList;
    if (key == K::Launch) window = kBox;  // the game is missing
    if (key == K::BoxEnter) window = kActive;
  };
  // Each part starts with a reading of nothing held, so that the buttons of the following reading
  // count as new presses.
  read("-", record);
  // A comes first and gives F4, which sets the window to kListOpen; the direction then becomes
  // Down. Chosen from the state before the reading, it would have been Tab.
  read("down a", record);
  EXPECT_EQ(Names(delivered), "F4 Down");

  // Start closes the open list, launches, and the box that shows keeps the direction from the
  // window.
  delivered.clear();
  read("-", record);
  // The list is still open from the part before, so Start gives Escape, which closes it, and then
  // Launch, which shows the box. The down press left over would have been Tab in the window and is
  // dropped.
  read("start down", record);
  EXPECT_EQ(Names(delivered), "Escape Launch");

  // The box answered with A; the direction in the same reading does not reach the window.
  delivered.clear();
  read("-", record);
  // BoxEnter sets the window back to kActive before the direction has its turn, so the state alone
  // would allow a Tab here. The key that answers a box has to end the delivery.
  read("a down", record);
  EXPECT_EQ(Names(delivered), "BoxEnter");

  // Launch's box runs its own loop, which reads the controller: A there answers it, and the Tab
  // that came with Start is stale once the box has gone.
  delivered.clear();
  // The first delivery here has to begin in the plain window, without a list to close, so that
  // Launch is the only key before the box.
  window = kActive;
  read("-", record);
  // The inner readings go through the same controller while the outer delivery is still under way,
  // as happens when a box runs its own message loop. They use record itself, so they do not nest
  // again. When they return, the box is answered and the window is kActive, yet the outer reading
  // still has its down press; it must be dropped because newer readings have been taken since.
  read("start down", [&](WindowKey key) {
    record(key);
    if (key == K::Launch) {
      read("-", record);
      read("a", record);
    }
  });
  EXPECT_EQ(Names(delivered), "Launch BoxEnter");
  // With the box gone, nothing in the window's state would have held back the Tab, so its absence
  // above comes from the stale delivery being given up.
  EXPECT_EQ(window.box_shown, false);
}

// Readings taken while the window was busy, as each window meets them: the Linux window's reader
// queues readings that are delivered late, all at once; the Windows window's timer is late and
// takes one reading after a gap. Either way nothing pressed meanwhile counts, and what is still
// held counts once let go.
TEST(ControllerKeysTest, ReadingsTakenWhileTheWindowWasBusyCountForNothingOnBothWindows) {
  // A reading carries two times, when it was taken and when the window got to it. A queue that is
  // emptied late shows as a difference between the two, as in 32 and 300; a late timer shows as
  // equal times with a long step from the reading before, as in 0 and then 300. The cases come in
  // pairs that expect the same outcome from both.
  struct Delivery {
    int taken_ms;
    int delivered_ms;
    const char* reading;
    // The keys expected from this delivery alone; an empty list means that the reading may only
    // update what is held.
    std::vector<WindowKey> keys;
  };
  struct BusyCase {
    const char* what;
    std::vector<Delivery> deliveries;
  };
  // The limit is approached from both sides: a reading delivered 100 ms after it was taken still
  // counts, while one taken at 48 and delivered at 300 ms, 252 ms late, does not. In the queued
  // direction case the readings are taken at 16 and 532 ms, far enough apart for a repeat, and
  // still give nothing.
  const BusyCase cases[] = {
      {"queued and delivered late: a press made meanwhile is not replayed",
       {{0, 0, "-", {}},
        {16, 300, "-", {}},
        {32, 300, "a", {}},
        {48, 300, "-", {}},
        {316, 316, "-", {}},
        {332, 332, "a", {K::Space}}}},
      {"one late timer: a press made meanwhile is not seen",
       {{0, 0, "-", {}}, {300, 300, "-", {}}, {316, 316, "-", {}}, {332, 332, "a", {K::Space}}}},
      {"queued and delivered late: a button still down counts once let go",
       {{0, 0, "-", {}},
        {16, 300, "a", {}},
        {316, 316, "a", {}},
        {332, 332, "-", {}},
        {348, 348, "a", {K::Space}}}},
      {"one late timer: a button still down counts once let go",
       {{0, 0, "-", {}},
        {300, 300, "a", {}},
        {316, 316, "a", {}},
        {332, 332, "-", {}},
        {348, 348, "a", {K::Space}}}},
      {"queued and delivered late: a held direction neither moves nor repeats until let go",
       {{0, 0, "-", {}},
        {16, 900, "down", {}},
        {532, 900, "down", {}},
        {916, 916, "down", {}},
        {1500, 1500, "down", {}},
        {1516, 1516, "-", {}},
        {1532, 1532, "down", {K::Tab}}}},
      {"one late timer: a held direction neither moves nor repeats until let go",
       {{0, 0, "-", {}},
        {900, 900, "down", {}},
        {916, 916, "down", {}},
        {1500, 1500, "down", {}},
        {1516, 1516, "-", {}},
        {1532, 1532, "down", {K::Tab}}}},
      {"a reading delivered within the gap still counts",
       {{0, 0, "-", {}}, {16, 16 + 100, "a", {K::Space}}, {32, 40, "-", {}}, {48, 48, "down", {K::Tab}}}},
  };
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ui::ControllerKeys controller;
    for (const Delivery& d : c.deliveries) {
      std::vector<WindowKey> keys;
      // The window stays plain and active throughout, so a missing key can only come from the
      // times or from what was held before, not from a list or a box.
      controller.Deliver(
          Reading(d.reading), ui::ControllerClock(d.taken_ms), ui::ControllerClock(d.delivered_ms),
          [] { return kActive; }, [&](WindowKey key) { keys.push_back(key); },
          [&] { keys.push_back(K::Launch); });
      // Both times are printed, because several deliveries of one case can share the same delivery
      // time, such as the three at 300 ms.
      EXPECT_EQ(Names(keys), Names(d.keys)) << "taken at " << d.taken_ms << " ms, delivered at "
                                            << d.delivered_ms << " ms, reading \"" << d.reading << "\"";
    }
  }
}

}  // namespace
