#include "system/reparse_data.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "launch/text_encoding.h"

namespace sys {

namespace {

constexpr std::uint32_t kTagMountPoint = 0xA0000003;            // IO_REPARSE_TAG_MOUNT_POINT
constexpr std::uint32_t kTagSymbolicLink = 0xA000000C;          // IO_REPARSE_TAG_SYMLINK
constexpr std::uint32_t kNameSurrogate = 0x20000000;            // IsReparseTagNameSurrogate
constexpr std::uint32_t kSymbolicLinkRelative = 1;              // SYMLINK_FLAG_RELATIVE
constexpr std::size_t kHeaderSize = 8;                          // tag, data length, reserved
constexpr std::size_t kMountPointPathsAt = kHeaderSize + 8;     // four name offsets and lengths
constexpr std::size_t kSymbolicLinkPathsAt = kHeaderSize + 12;  // ... and the flags

std::uint32_t Read16(std::string_view data, std::size_t at) {
  return static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8;
}

std::uint32_t Read32(std::string_view data, std::size_t at) {
  return Read16(data, at) | Read16(data, at + 2) << 16;
}

// The UTF-16 bytes of the name at `offset` and `length` (in bytes) in the path buffer that starts at
// `paths_at`; nullopt when they do not lie inside `data`.
std::optional<std::string_view> NameBytes(std::string_view data, std::size_t paths_at, std::size_t offset,
                                          std::size_t length) {
  if (paths_at > data.size() || offset > data.size() - paths_at || length > data.size() - paths_at - offset ||
      length % 2 != 0)
    return std::nullopt;
  return data.substr(paths_at + offset, length);
}

}  // namespace

std::optional<ReparseTarget> DecodeReparseData(std::string_view data) {
  if (data.size() < kHeaderSize) return std::nullopt;
  const std::size_t declared = kHeaderSize + Read16(data, 4);
  if (declared > data.size()) return std::nullopt;
  data = data.substr(0, declared);
  const std::uint32_t tag = Read32(data, 0);
  if (tag == kTagSymbolicLink) {
    if (data.size() < kSymbolicLinkPathsAt) return std::nullopt;
    const auto print = NameBytes(data, kSymbolicLinkPathsAt, Read16(data, 12), Read16(data, 14));
    if (!print) return std::nullopt;
    return ReparseTarget{ReparseKind::SymbolicLink, launch::DecodeUtf16(*print, false),
                         (Read32(data, 16) & kSymbolicLinkRelative) != 0};
  }
  if (tag == kTagMountPoint) {
    if (data.size() < kMountPointPathsAt) return std::nullopt;
    const auto substitute = NameBytes(data, kMountPointPathsAt, Read16(data, 8), Read16(data, 10));
    if (!substitute) return std::nullopt;
    // The four characters are the NT prefix "\??\", one UTF-16 unit each.
    return ReparseTarget{
        ReparseKind::MountPoint,
        launch::DecodeUtf16(substitute->substr(std::min<std::size_t>(8, substitute->size())), false), false};
  }
  return ReparseTarget{
      (tag & kNameSurrogate) != 0 ? ReparseKind::OtherLink : ReparseKind::NotALink, {}, false};
}

}  // namespace sys
