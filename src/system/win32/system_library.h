// The system's own DLLs, and only those: a DLL of a system DLL's name in the launcher's folder (a
// folder the player may write: a zip unpacked in Downloads, a game library), in the current folder
// or on PATH is never loaded.
#pragma once

#include "system/win32/handles.h"

namespace sys {

// Makes the system folder the process's whole default DLL search (SetDefaultDllDirectories with
// LOAD_LIBRARY_SEARCH_SYSTEM32), for every later load that names no folder, those the system makes
// on the launcher's behalf included. The first thing the program does, before anything loads a
// library; it holds for this process only, never for the game it starts. Vista and 7 without the
// update that brought the search flags (KB2533623) lack the function: there the launcher's own
// loads name the system folder in full (LoadSystemLibrary). Never throws.
void KeepDllSearchInSystemFolder() noexcept;

// The system DLL `name` (a file name: "ole32.dll") from the system folder; null when it is not
// there. Never throws (but bad_alloc).
UniqueModule LoadSystemLibrary(const wchar_t* name);

}  // namespace sys
