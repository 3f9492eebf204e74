// The program frame: the launcher's whole life from the instance check to the end, the window's
// close operation and the error report, written once for every toolkit. A toolkit supplies only the
// window, the boxes and the event loop (toolkit.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/host.h"
#include "ui/languages.h"
#include "ui/settings_io.h"
#include "ui/toolkit.h"

namespace ui {

// The error report's text for an error whose message is `message`: the message with a full stop
// appended unless it is empty or already ends with one, a blank line, then "Press OK to ignore and
// risk data corruption." and "Press Abort to kill the program." (in `language`) on a line each;
// line breaks are CR LF. Never throws (but bad_alloc).
std::string ErrorReportText(std::string_view message, Language language = Language::English);

// Runs the launcher and answers its exit code, which is always 0.
//
// Another launcher holding the lock: one beep and 0, nothing else. Otherwise: the toolkit starts,
// the window is created and TVornaForm's FormCreate runs, the window is shown (FormShow runs before
// it becomes visible), and the event loop runs until the window's close operation ends it.
// The close operation (the user's close and View::Close alike) runs FormClose and ends the loop only
// when FormClose did not raise. Each event begins only where it cannot run twice: a close requested
// while a close runs does nothing, a launch requested while a launch or a close runs does nothing,
// and neither does anything once a close has ended the run (the loop's last pass may still deliver
// input that was waiting). Every handler runs inside one guard: an error it raises (any
// std::exception) skips the rest of that handler and is shown by Toolkit::ShowErrorReport with
// ErrorReportText; on Ok the program goes on, on Abort the process ends at once through
// ProgramHost::ExitNow, without FormClose. An error raised while a report is open ends the process the same
// way without a second report. The form's message boxes are shown by Toolkit::ShowErrorBox; the
// settings file goes through `disk`. The launcher's own messages and the report's fixed sentences are
// in `language` (the toolkit was made for the same language).
// Throws only what the toolkit's Start, CreateWindow, ShowWindow and Run throw outside the events.
int RunProgram(Toolkit& toolkit, ProgramHost& host, SettingsDisk& disk,
               Language language = Language::English);

// The program's entry, for each system's main: makes the toolkit with `make_toolkit` and runs the
// launcher (RunProgram). Answers 0 and never throws. An error that leaves the run (the toolkit or
// the window could not be made, or anything that is no std::exception) ends it: its message is shown
// in the toolkit's ShowErrorBox with the window's title as caption when there is a toolkit that can
// show one, and written to the standard error stream otherwise. The run speaks `language`
// (RunProgram), which main chooses from the host's PreferredUiLanguages for the toolkit too.
int RunMain(ProgramHost& host, SettingsDisk& disk,
            const std::function<std::unique_ptr<Toolkit>()>& make_toolkit,
            Language language = Language::English) noexcept;

}  // namespace ui
