#include <windows.h>

#include <string>

namespace sys {

// Seed; the file services replace it.
std::string SystemErrorText(int code) { return "error " + std::to_string(code); }

}  // namespace sys
