// The inserts of a system message text, filled in by the program: the system's own filling reads
// its arguments as raw memory and fails on a message that asks for more than it was given, so the
// text is read with its inserts left alone and filled here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sys {

// `message` with its insert sequences replaced as the system's message formatter replaces them:
// %1 to %99 (one or two digits, optionally followed by a !format! that is dropped: every insert is
// a text) by the given insert (inserts[0] for %1); an insert number without a text becomes nothing,
// so no placeholder is ever left; %0 ends the text there; %n is a line end ("\r\n"), %r a carriage
// return, %t a tab; % before any other character stands for that character (%% %. %! and "% ").
// A lone % at the end stays. The inserted texts are taken as they are, never read for sequences.
// Never throws (but bad_alloc).
std::string FillMessageInserts(std::string_view message, const std::vector<std::string>& inserts);

}  // namespace sys
