#include "launch/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace launch {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

// All the bytes of a literal, NULs included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// A copy of `bytes` in a heap block of exactly their size: a read past the end leaves the block,
// which the address sanitizer reports (a short std::string keeps its bytes inside itself, with room
// after them).
std::vector<char> ExactBlock(std::string_view bytes) { return std::vector<char>(bytes.begin(), bytes.end()); }

std::string_view View(const std::vector<char>& block) { return {block.data(), block.size()}; }

struct Case {
  std::string in;
  std::string out;
};

TEST(DecodeUtf8, KeepsWellFormedTextAndReplacesEachIllFormedPart) {
  const Case cases[] = {
      {"plain ASCII =;[]", "plain ASCII =;[]"},
      {"\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
       "\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
      {Bytes("a\0b"), Bytes("a\0b")},
      {"\x80", kFffd},  // continuation byte alone
      {"a\xFF"
       "b",
       "a" + kFffd + "b"},                                  // never valid
      {"\xC0\xAF", kFffd + kFffd},                          // overlong "/"
      {"\xC1\xBF", kFffd + kFffd},                          // overlong
      {"\xE0\x80\xAF", kFffd + kFffd + kFffd},              // overlong three-byte form
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // an encoded surrogate
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
      {"\xF5\x80", kFffd + kFffd},
      {"\xE2\x82"
       "A",
       kFffd + "A"},            // cut short: one replacement for the part
      {"\xF0\x9F\x98", kFffd},  // cut short at the end
      {"\xF0\x9F\x98"
       "\xF0\x9F\x98\x80",
       kFffd + "\xF0\x9F\x98\x80"},
      {"\xC3", kFffd},
      // The ends of each lead byte's range.
      {"\xC1\x80", kFffd + kFffd},  // below the two-byte leads
      {"\xC2\x80", "\xC2\x80"},
      {"\xDF\xBF", "\xDF\xBF"},
      {"\xE0\xA0\x80", "\xE0\xA0\x80"},
      {"\xE0\x9F\xBF", kFffd + kFffd + kFffd},  // overlong: U+07FF in three bytes
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},         // U+D7FF, the last before the surrogates
      {"\xEE\x80\x80", "\xEE\x80\x80"},         // U+E000, the first after them
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeUtf8(View(ExactBlock(c.in))), c.out) << testing::PrintToString(c.in);
}

TEST(DecodeUtf16, ReadsBothByteOrdersAndReplacesUnpairedSurrogates) {
  struct Utf16Case {
    std::string little_endian;
    std::string out;
  };
  const Utf16Case cases[] = {
      {Bytes("A\0\xE4\0\xAC\x20"), "A\xC3\xA4\xE2\x82\xAC"},
      {Bytes("\x3D\xD8\x00\xDE"), "\xF0\x9F\x98\x80"},  // surrogate pair
      {Bytes("\x3D\xD8"
             "A\0"),
       kFffd + "A"},  // high surrogate, then no low
      {Bytes("\x00\xDE"
             "A\0"),
       kFffd + "A"},                        // low surrogate alone
      {Bytes("A\0\x3D\xD8"), "A" + kFffd},  // high surrogate at the end
      {Bytes("\x3D\xD8\x3D\xD8\x00\xDE"), kFffd + "\xF0\x9F\x98\x80"},
      {Bytes("A\0B"), "A" + kFffd},         // odd last byte
      {Bytes("\xFF\xFE"), "\xEF\xBB\xBF"},  // a mark is a character here
      {Bytes("\0\0"), Bytes("\0")},
      // The ends of the surrogate ranges: each alone is replaced, their neighbours are characters.
      {Bytes("\xFF\xD7"), "\xED\x9F\xBF"},
      {Bytes("\x00\xD8"
             "A\0"),
       kFffd + "A"},
      {Bytes("\xFF\xDB"
             "A\0"),
       kFffd + "A"},
      {Bytes("\x00\xDC"), kFffd},
      {Bytes("\xFF\xDF"), kFffd},
      {Bytes("\x00\xE0"), "\xEE\x80\x80"},
      {Bytes("A\0\xFF\xDB"), "A" + kFffd},         // the last high surrogate, last
      {Bytes("\x00\xDC\x00\xD8"), kFffd + kFffd},  // low before high is no pair
  };
  for (const Utf16Case& c : cases) {
    const std::vector<char> little_endian = ExactBlock(c.little_endian);
    EXPECT_EQ(DecodeUtf16(View(little_endian), false), c.out) << testing::PrintToString(c.little_endian);
    std::vector<char> big_endian = little_endian;
    for (std::size_t i = 0; i + 1 < big_endian.size(); i += 2) std::swap(big_endian[i], big_endian[i + 1]);
    EXPECT_EQ(DecodeUtf16(View(big_endian), true), c.out)
        << testing::PrintToString(std::string(View(big_endian)));
  }
}

// Code points at the edges of each encoded length and of the surrogates, in both directions.
TEST(Utf16, BoundaryCodePointsConvertBothWays) {
  struct Pair {
    std::string utf8;
    std::string utf16_le;
  };
  const Pair pairs[] = {
      {Bytes("\x7F"), Bytes("\x7F\0")},                        // U+007F
      {Bytes("\xC2\x80"), Bytes("\x80\0")},                    // U+0080
      {Bytes("\xDF\xBF"), Bytes("\xFF\x07")},                  // U+07FF
      {Bytes("\xE0\xA0\x80"), Bytes("\x00\x08")},              // U+0800
      {Bytes("\xED\x9F\xBF"), Bytes("\xFF\xD7")},              // U+D7FF
      {Bytes("\xEE\x80\x80"), Bytes("\x00\xE0")},              // U+E000
      {Bytes("\xEF\xBF\xBF"), Bytes("\xFF\xFF")},              // U+FFFF
      {Bytes("\xF0\x90\x80\x80"), Bytes("\x00\xD8\x00\xDC")},  // U+10000: D800 DC00
      {Bytes("\xF0\x90\x8F\xBF"), Bytes("\x00\xD8\xFF\xDF")},  // U+103FF: D800 DFFF
      {Bytes("\xF4\x8F\xB0\x80"), Bytes("\xFF\xDB\x00\xDC")},  // U+10FC00: DBFF DC00
      {Bytes("\xF4\x8F\xBF\xBF"), Bytes("\xFF\xDB\xFF\xDF")},  // U+10FFFF
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(testing::PrintToString(p.utf8));
    EXPECT_EQ(EncodeUtf16(p.utf8, false), p.utf16_le);
    EXPECT_EQ(DecodeUtf16(p.utf16_le, false), p.utf8);
    EXPECT_EQ(DecodeUtf8(p.utf8), p.utf8);
  }
}

TEST(EncodeUtf16, WritesCodeUnitsInTheByteOrderAskedFor) {
  const std::string text = "A\xC3\xA4\r\n\xF0\x9F\x98\x80";
  EXPECT_EQ(EncodeUtf16(text, false), Bytes("A\0\xE4\0\r\0\n\0\x3D\xD8\x00\xDE"));
  EXPECT_EQ(EncodeUtf16(text, true), Bytes("\0A\0\xE4\0\r\0\n\xD8\x3D\xDE\x00"));
  EXPECT_EQ(EncodeUtf16("a\xFF", false), Bytes("a\0\xFD\xFF"));
  EXPECT_EQ(DecodeUtf16(EncodeUtf16(text, true), true), text);
}

}  // namespace
}  // namespace launch
