// The script that a test controller plays against the real launcher window, on Windows (a scripted
// XInput DLL) and on Linux (an SDL virtual controller): one reading per line, one line each time the
// window reads the controller. Words: up down left right (the d-pad), a b start, x=N y=N (the left
// stick, y downwards), "-" for nothing held; "wait NAME" gives nothing-held readings until a file
// NAME exists beside the script. After the last line the controller stays at rest.
//
// It walks the whole tab order and back (d-pad and stick, a stick push held over two readings),
// toggles Windowed with A, opens the Resolution list with A, moves to the next entry and closes it
// with B (no change), opens it again and takes the next entry with down and A, and presses Start.
#pragma once

#include <string_view>

namespace controller_script {

inline constexpr std::string_view kScript =
    "wait go\n"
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

// What the game gets (after its own path) and what is stored: Windowed on, the second resolution.
inline constexpr std::string_view kGameArguments =
    "-width 1680 -height 1050 -60fps -language english -windowed -vsync";
inline constexpr std::string_view kStoredChanges[] = {"Windowed=1", "Resolution=1680x1050"};

}  // namespace controller_script
