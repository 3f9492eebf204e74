#include "system/reparse_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace sys {
namespace {

constexpr std::uint32_t kSymbolicLink = 0xA000000C;
constexpr std::uint32_t kMountPoint = 0xA0000003;

void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// ASCII as UTF-16 little-endian.
std::string Units(std::string_view ascii) {
  std::string out;
  for (const char c : ascii) Put16(out, static_cast<unsigned char>(c));
  return out;
}

// A reparse data buffer as the system lays it out: tag, data length, reserved, then the substitute
// name's offset and length, the print name's offset and length, the flags (symbolic links only) and
// the path buffer, the substitute name first.
std::string Buffer(std::uint32_t tag, const std::string& substitute, const std::string& print,
                   std::uint32_t flags) {
  std::string body;
  Put16(body, 0);
  Put16(body, static_cast<std::uint32_t>(substitute.size()));
  Put16(body, static_cast<std::uint32_t>(substitute.size()));
  Put16(body, static_cast<std::uint32_t>(print.size()));
  if (tag == kSymbolicLink) Put32(body, flags);
  body += substitute + print;
  std::string out;
  Put32(out, tag);
  Put16(out, static_cast<std::uint32_t>(body.size()));
  Put16(out, 0);
  return out + body;
}

TEST(DecodeReparseData, GivesASymbolicLinksPrintNameAndWhetherItIsRelative) {
  EXPECT_EQ(DecodeReparseData(
                Buffer(kSymbolicLink, Units("\\??\\C:\\Games\\game.exe"), Units("C:\\Games\\game.exe"), 0)),
            (ReparseTarget{ReparseKind::SymbolicLink, "C:\\Games\\game.exe", false}));
  EXPECT_EQ(
      DecodeReparseData(Buffer(kSymbolicLink, Units("..\\bin\\game.exe"), Units("..\\bin\\game.exe"), 1)),
      (ReparseTarget{ReparseKind::SymbolicLink, "..\\bin\\game.exe", true}));
}

TEST(DecodeReparseData, ReadsNamesWhereverTheOffsetsPutThem) {
  // Print name first in the path buffer, and a non-ASCII name with a surrogate pair.
  const std::string print =
      Units("D:\\Spiele\\") + std::string("\xE4\x00", 2) + std::string("\x3D\xD8\x00\xDE", 4);
  const std::string substitute = Units("\\??\\D:\\x");
  std::string body;
  Put16(body, static_cast<std::uint32_t>(print.size()));
  Put16(body, static_cast<std::uint32_t>(substitute.size()));
  Put16(body, 0);
  Put16(body, static_cast<std::uint32_t>(print.size()));
  Put32(body, 0);
  body += print + substitute;
  std::string data;
  Put32(data, kSymbolicLink);
  Put16(data, static_cast<std::uint32_t>(body.size()));
  Put16(data, 0);
  data += body;
  EXPECT_EQ(DecodeReparseData(data),
            (ReparseTarget{ReparseKind::SymbolicLink, "D:\\Spiele\\\xC3\xA4\xF0\x9F\x98\x80", false}));
}

TEST(DecodeReparseData, GivesAMountPointsSubstituteNameWithoutItsPrefix) {
  EXPECT_EQ(DecodeReparseData(Buffer(kMountPoint, Units("\\??\\E:\\Vorna\\"), Units("E:\\Vorna\\"), 0)),
            (ReparseTarget{ReparseKind::MountPoint, "E:\\Vorna\\", false}));
  EXPECT_EQ(DecodeReparseData(Buffer(kMountPoint, Units("\\??"), Units(""), 0)),
            (ReparseTarget{ReparseKind::MountPoint, "", false}));
}

TEST(DecodeReparseData, TellsOtherLinksFromEntriesThatAreNoLinks) {
  struct Case {
    std::uint32_t tag;
    ReparseKind kind;
  };
  const Case cases[] = {
      {0xA000001D, ReparseKind::OtherLink},  // a WSL symbolic link
      {0xA0000019, ReparseKind::OtherLink},  // a global reparse point
      {0x80000017, ReparseKind::NotALink},   // a file compressed by the Windows overlay filter
      {0x80000013, ReparseKind::NotALink},   // a deduplicated file
      {0x9000001A, ReparseKind::NotALink},   // a cloud file
      {0x8000001B, ReparseKind::NotALink},   // an app execution alias
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeReparseData(Buffer(c.tag, Units("x"), Units("y"), 0)), (ReparseTarget{c.kind, "", false}))
        << std::hex << c.tag;
}

TEST(DecodeReparseData, RefusesDataThatDoesNotHoldWhatItDeclares) {
  const std::string good = Buffer(kSymbolicLink, Units("\\??\\C:\\a"), Units("C:\\a"), 0);
  ASSERT_TRUE(DecodeReparseData(good));
  EXPECT_FALSE(DecodeReparseData(""));
  EXPECT_FALSE(DecodeReparseData(good.substr(0, 7)));                      // shorter than the header
  EXPECT_FALSE(DecodeReparseData(good.substr(0, good.size() - 1)));        // shorter than its declared length
  EXPECT_FALSE(DecodeReparseData(good.substr(0, 8) + good.substr(8, 8)));  // header says more than follows

  std::string short_fields;  // declares just the header and the four name fields: no flags
  Put32(short_fields, kSymbolicLink);
  Put16(short_fields, 8);
  Put16(short_fields, 0);
  Put32(short_fields, 0);
  Put32(short_fields, 0);
  EXPECT_FALSE(DecodeReparseData(short_fields));

  std::string outside = good;  // print name length reaching past the buffer
  outside[14] = static_cast<char>(outside[14] + 2);
  EXPECT_FALSE(DecodeReparseData(outside));
  std::string odd = good;  // print name of an odd number of bytes
  odd[14] = static_cast<char>(odd[14] - 1);
  EXPECT_FALSE(DecodeReparseData(odd));
  std::string offset = good;  // print name offset past the buffer
  offset[12] = static_cast<char>(0x7F);
  EXPECT_FALSE(DecodeReparseData(offset));
}

TEST(DecodeReparseData, IgnoresBytesAfterTheDeclaredLength) {
  const std::string good = Buffer(kMountPoint, Units("\\??\\E:\\V"), Units("E:\\V"), 0);
  EXPECT_EQ(DecodeReparseData(good + std::string(100, '\x7F')), DecodeReparseData(good));
}

}  // namespace
}  // namespace sys
