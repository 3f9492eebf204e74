// Starting the game as a process of its own.
#pragma once

#include <string>

namespace sys {

// Starts the program at `path` with the command text `command` and does not wait for it. Answers
// true when the system reports the process created; otherwise false, with the operating system's
// text for the error in `error_text`, its inserts filled with `path` (FillMessageInserts). Never
// throws (but bad_alloc).
//
// The program runs in the caller's current folder and environment, as the root of a new process
// group, and inherits no handle or descriptor of the caller but the standard input, output and
// error on POSIX.
// Windows: CreateProcessW with `path` as the application name and a private copy of `command` as the
// command line, NORMAL_PRIORITY_CLASS with CREATE_NEW_PROCESS_GROUP as the creation flags; both
// handles that the start returns are closed at once.
// POSIX: the program gets the caller's scheduling; argv is `path`
// followed by the arguments of `command` after its program name, split by the Windows C-runtime rules
// (launch::ProgramArguments); signal dispositions and the signal mask start at their defaults.
// The caller never holds a zombie of the program: the program is reaped as soon as it ends.
bool StartProcess(const std::string& path, const std::string& command, std::string& error_text);

}  // namespace sys
