// What the launcher asks of its own process and session: its command line, its path, its current
// folder, the beep, the Shift key and the plain error box.
#pragma once

#include <string>

namespace sys {

// The process's command line as one UTF-8 text. Windows: GetCommandLineW. POSIX, which has none:
// the argv the process was started with, joined by launch::JoinCommandLine. Never throws (but
// bad_alloc).
std::string CommandLine();

// The full path of the running executable, UTF-8, of any length (Windows: GetModuleFileNameW;
// Linux: /proc/self/exe). Empty when the system does not tell. Never throws (but bad_alloc).
std::string ExecutablePath();

// Makes `folder` the current folder. False when the system refuses; an empty folder changes
// nothing and answers false. Never throws (but bad_alloc).
bool SetCurrentFolder(const std::string& folder);

// The system's default beep (Windows: MessageBeep(MB_OK)); on POSIX the terminal bell when the
// standard output is a terminal, otherwise nothing. Never throws.
void Beep();

// Whether a Shift key is held down right now. Windows: GetAsyncKeyState. POSIX: asks the X server
// named by DISPLAY over its socket, with the cookie of XAUTHORITY or ~/.Xauthority; false without
// DISPLAY, without a server, when the server refuses or does not answer in time. Never throws.
bool ShiftHeld();

// A modal box with an error icon, `caption`, `text` and one OK button, owned by no window; returns
// when dismissed. Windows: MessageBoxW. POSIX has no box without a toolkit: the caption and the text
// go to the standard error as one line. Never throws (but bad_alloc).
void ShowErrorBox(const std::string& text, const std::string& caption);

}  // namespace sys
