// UTF-8, the text of the whole program, to and from the UTF-16 of the wide Windows API.
#pragma once

#include <string>
#include <string_view>

namespace sys {

// Invalid UTF-8 becomes U+FFFD. Never throws (but bad_alloc).
std::wstring ToUtf16(std::string_view text);

// Unpaired surrogates become U+FFFD. Never throws (but bad_alloc).
std::string FromUtf16(std::wstring_view text);

}  // namespace sys
