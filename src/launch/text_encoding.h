// Unicode text conversions for the settings file. Text in the program is UTF-8; a settings file
// may also be UTF-16 in either byte order.
//
// Ill-formed input never fails: each maximal ill-formed part (a stray byte, a sequence cut short, an
// overlong form, an encoded surrogate, an unpaired surrogate, an odd last byte) becomes one U+FFFD
// REPLACEMENT CHARACTER, so any file loads and everything after a bad byte survives.
#pragma once

#include <string>
#include <string_view>

namespace launch {

// `bytes` read as UTF-8: well-formed sequences unchanged, ill-formed parts replaced.
std::string DecodeUtf8(std::string_view bytes);

// `bytes` read as UTF-16 code units, little-endian or big-endian (no byte-order mark expected: a
// leading FEFF is kept as a character), as UTF-8.
std::string DecodeUtf16(std::string_view bytes, bool big_endian);

// `utf8` as UTF-16 code units in the given byte order, without a byte-order mark. Ill-formed parts
// of `utf8` are written as U+FFFD.
std::string EncodeUtf16(std::string_view utf8, bool big_endian);

}  // namespace launch
