/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, keeping no state between calls.
 * ForEachCodePoint does the reading of UTF-8 for both DecodeUtf8, which writes the code points out
 * again as clean UTF-8, and EncodeUtf16, which splits them into 16-bit units. DecodeUtf16 reads
 * its units itself and joins surrogate pairs before it hands them to AppendUtf8.
 */
#include "launch/text_encoding.h"

#include <cstddef>
#include <cstdint>

namespace launch {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Checks nothing: callers must already have replaced surrogates and values above U+10FFFF. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::string& out, char16_t unit, bool big_endian) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  if (big_endian) {
    out += high;
    out += low;
  } else {
    out += low;
    out += high;
  }
}

// Calls `sink` with each code point of `bytes`, U+FFFD for each maximal ill-formed subpart (the
// Unicode standard's recommended practice, so the count of replacements is the same as other
// decoders give).
template <typename Sink>
void ForEachCodePoint(std::string_view bytes, Sink sink) {
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      sink(static_cast<char32_t>(lead));
      ++i;
      continue;
    }
    std::size_t length = 0;
    // These bounds apply to the second byte only, where overlong forms, surrogates and too large
    // values already show; later bytes use 80 to BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong below U+10000
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      sink(kReplacement);
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: for length 3 the mask is 0xFF >> 4, or 0x0F.
    char32_t c = lead & (0xFF >> (length + 1));
    std::size_t taken = 1;
    bool complete = true;
    for (; taken < length; ++taken) {
      if (i + taken >= n) {
        complete = false;
        break;
      }
      const auto b = static_cast<unsigned char>(bytes[i + taken]);
      const unsigned char lo = taken == 1 ? low : 0x80;
      const unsigned char hi = taken == 1 ? high : 0xBF;
      if (b < lo || b > hi) {
        complete = false;
        break;
      }
      c = (c << 6) | (b & 0x3F);
    }
    sink(complete ? c : kReplacement);
    // Skips only the bytes accepted so far, so the byte that broke the sequence is read again as a
    // lead: E2 82 41 gives one U+FFFD and then "A". As taken starts at 1, the loop always
    // advances.
    i += taken;
  }
}

}  // namespace

std::string DecodeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  ForEachCodePoint(bytes, [&out](char32_t c) { AppendUtf8(out, c); });
  return out;
}

std::string DecodeUtf16(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  auto unit_at = [&](std::size_t k) {
    const auto first = static_cast<unsigned char>(bytes[2 * k]);
    const auto second = static_cast<unsigned char>(bytes[2 * k + 1]);
    return static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char16_t u = unit_at(k);
    // A high surrogate without a low one after it falls through to the replacement below, and the
    // unit after it is then read on its own.
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
      const char16_t next = unit_at(k + 1);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (next - 0xDC00));
        ++k;
        continue;
      }
    }
    AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : static_cast<char32_t>(u));
  }
  if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
  return out;
}

std::string EncodeUtf16(std::string_view utf8, bool big_endian) {
  std::string out;
  out.reserve(utf8.size() * 2);
  ForEachCodePoint(utf8, [&](char32_t c) {
    if (c < 0x10000) {
      AppendUtf16(out, static_cast<char16_t>(c), big_endian);
    } else {
      // The 20 bits left after the subtraction are split into two halves of ten: U+1F600 leaves
      // 0xF600, giving D83D and DE00.
      c -= 0x10000;
      AppendUtf16(out, static_cast<char16_t>(0xD800 + (c >> 10)), big_endian);
      AppendUtf16(out, static_cast<char16_t>(0xDC00 + (c & 0x3FF)), big_endian);
    }
  });
  return out;
}

}  // namespace launch
