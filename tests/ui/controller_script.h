// The script that a test controller plays against the real launcher window, on Windows (a scripted
// XInput DLL) and on Linux (an SDL virtual controller): one reading per line, one line each time the
// window reads the controller. Words: up down left right (the d-pad), a b start, x=N y=N (the left
// stick, y downwards), "-" for nothing held, "unplugged" for no controller; "wait NAME" gives
// nothing-held readings until a file NAME exists beside the script. After the last line the
// controller stays at rest.
//
// It walks the whole tab order and back (d-pad and stick, a stick push held over two readings),
// toggles Windowed with A, opens the Resolution list with A, moves to the next entry and closes it
// with B (no change), opens it again and takes the next entry with down and A, and presses Start.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controller.h"

namespace controller_script {

// One line of a script as a reading; nullopt for "unplugged".
inline std::optional<ui::ControllerReading> ReadingOf(std::string_view line) {
  if (line == "unplugged") return std::nullopt;
  ui::ControllerReading reading;
  std::istringstream words{std::string(line)};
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

// The controls the focus was on as a script was played, repeats left out, from a log's lines
// "KIND<TAB>N<TAB>FOCUS..." of the given kind; `name(FOCUS)` names the control, or answers "" for a
// reading taken while no control had the focus, which is left out.
template <typename Name>
std::vector<std::string> FocusWalk(const std::string& log, std::string_view kind_wanted, Name name) {
  std::vector<std::string> walk;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string kind, index, focus;
    std::getline(fields, kind, '\t');
    std::getline(fields, index, '\t');
    std::getline(fields, focus, '\t');
    if (kind != kind_wanted) continue;
    const std::string control = name(focus);
    if (control.empty()) continue;
    if (walk.empty() || walk.back() != control) walk.push_back(control);
  }
  return walk;
}

inline constexpr std::string_view kScript =
    "wait go\n"
    "-\n"                                   // the first reading only notes what is held
    "down\n-\n"                             // CheckBox2
    "right\n-\n"                            // CheckBox3
    "y=30000\ny=29000\n-\n"                 // CheckBox6: a push held over two readings is one
    "down\n-\n"                             // ComboBox1
    "down\n-\n"                             // ComboBox2
    "x=30000\n-\n"                          // ComboBox3
    "down\n-\n"                             // CheckBox4
    "down\n-\n"                             // CheckBox5
    "down\n-\n"                             // Button1
    "down\n-\n"                             // CheckBox1, round again
    "up\n-\n"                               // Button1
    "left\n-\n"                             // CheckBox5
    "y=-30000\n-\n"                         // CheckBox4
    "up\n-\n"                               // ComboBox3
    "up\n-\n"                               // ComboBox2
    "x=-30000\n-\n"                         // ComboBox1
    "up\n-\n"                               // CheckBox6
    "up\n-\n"                               // CheckBox3
    "up\n-\n"                               // CheckBox2
    "up\n-\n"                               // CheckBox1
    "a\n-\n"                                // Windowed checked
    "b\n-\n"                                // nothing
    "down\n-\ndown\n-\ndown\n-\ndown\n-\n"  // ComboBox1
    "a\n-\n"                                // its drop-down opens
    "down\n-\n"                             // the second entry
    "b\n-\n"                                // closed without a change
    "a\n-\n"                                // open again, on the first entry still
    "down\n-\n"                             // the second entry
    "a\n-\n"                                // taken, the drop-down closed
    "start\n-\n";                           // Launch

// The controls the focus is on, in the order the script takes it there (repeats left out).
inline constexpr std::string_view kFocusWalk[] = {
    "CheckBox1", "CheckBox2", "CheckBox3", "CheckBox6", "ComboBox1", "ComboBox2", "ComboBox3",
    "CheckBox4", "CheckBox5", "Button1",   "CheckBox1", "Button1",   "CheckBox5", "CheckBox4",
    "ComboBox3", "ComboBox2", "ComboBox1", "CheckBox6", "CheckBox3", "CheckBox2", "CheckBox1",
    "CheckBox2", "CheckBox3", "CheckBox6", "ComboBox1"};

// A controller pulled out and plugged in again: it is taken up again, and what is held as it comes
// back (A) counts only once let go.
inline constexpr std::string_view kReplugScript =
    "wait go\n-\n"
    "down\n-\n"    // CheckBox2
    "unplugged\n"  // gone; the window looks for a controller again
    "a\n-\n"       // back, A held: not a press
    "down\n-\n"    // CheckBox3
    "start\n-\n";  // Launch, with the settings as they were
inline constexpr std::string_view kReplugFocusWalk[] = {"CheckBox1", "CheckBox2", "CheckBox3"};

// What the game gets (after its own path) and what is stored: Windowed on, the second resolution.
inline constexpr std::string_view kGameArguments =
    "-width 1680 -height 1050 -60fps -language english -windowed -vsync";
inline constexpr std::string_view kStoredChanges[] = {"Windowed=1", "Resolution=1680x1050"};

}  // namespace controller_script
