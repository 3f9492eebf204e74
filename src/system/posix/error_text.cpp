/*
 * Turns an errno value into the C library's message text.
 */
#include <cstring>
#include <string>

namespace sys {

std::string SystemErrorText(int code) { return std::strerror(code); }

}  // namespace sys
