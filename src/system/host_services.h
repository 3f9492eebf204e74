// What the launcher asks of its own process and session: its command line, its path, its current
// folder, its environment, the beep, the Shift key and the player's own settings folder.
#pragma once

#include <optional>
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

// The value of the environment variable `name` (empty when set to nothing; nothing when not set),
// removed from this process's environment at once, so that no program it starts afterwards inherits
// it; every other variable stays as it is. Windows: the process's environment block, which
// CreateProcessW hands on (GetEnvironmentVariableW, SetEnvironmentVariableW); POSIX: environ. Call it
// before any other thread runs. Never throws (but bad_alloc).
std::optional<std::string> TakeEnvironmentVariable(const std::string& name);

// The system's default beep (Windows: MessageBeep(MB_OK)); on POSIX the terminal bell when the
// standard output is a terminal, otherwise nothing. Never throws.
void Beep();

// Whether a Shift key is held down right now. Windows: GetAsyncKeyState. POSIX: asks the X server
// named by DISPLAY over its socket, with the cookie of XAUTHORITY or ~/.Xauthority; false without
// DISPLAY, without a server, when the server refuses, sends a reply larger than the question's
// requests can be answered with (nothing more of it is read), or has not answered the whole
// question within 250 ms of its start: one deadline over connecting and every reply (a TCP
// display's host name is looked up first, by the system's resolver, under that resolver's own
// limits). On a Wayland
// session (WAYLAND_DISPLAY set and not empty) false at once, without connecting anywhere: Xwayland
// knows the keyboard only while one of its own windows has the focus, and a compositor that starts
// it on demand would start it for this question. Never throws.
bool ShiftHeld();

// The folder of the player's own settings file, with its final separator, not created here.
// Windows: the known folder LocalAppData (SHGetFolderPathW, the shell loaded only for this question)
// followed by launch::kSettingsFolderName. POSIX: launch::ConfigHome of XDG_CONFIG_HOME and HOME
// (HOME unset: the home folder of the password database's entry for the real user, as GLib takes
// it) followed by launch::kDesktopName. Empty when the system names no such folder. Never throws
// (but bad_alloc).
std::string PlayerSettingsFolder();

}  // namespace sys
