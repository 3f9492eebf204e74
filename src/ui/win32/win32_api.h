// <windows.h> for the window code. It names CreateWindow as a macro, which would rename the
// toolkit's member of that name in every file that sees both; the window code calls
// CreateWindowExW by its own name.
#pragma once

#include <windows.h>
#undef CreateWindow
