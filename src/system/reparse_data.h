// What a Windows reparse point says, decoded from its data as FSCTL_GET_REPARSE_POINT returns it
// (the documented REPARSE_DATA_BUFFER layout, little-endian). Pure, so it is tested on every
// platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sys {

// A reparse point is a link when its tag has the name-surrogate bit (it stands for another entry);
// otherwise it only changes how the entry's own data is stored (compressed, deduplicated, kept in
// the cloud) and the entry is the file itself.
enum class ReparseKind { SymbolicLink, MountPoint, OtherLink, NotALink };

struct ReparseTarget {
  ReparseKind kind = ReparseKind::NotALink;
  // UTF-8. A symbolic link's print name; a mount point's substitute name without its first four
  // characters (its "\??\" prefix); empty for other kinds.
  std::string target;
  // A symbolic link whose target is relative to the link's own folder.
  bool relative = false;

  bool operator==(const ReparseTarget&) const = default;
};

// The target that `data` describes; nullopt when `data` is shorter than its fixed part or than the
// length it gives, or a name lies outside it. Names that are not valid UTF-16 read as U+FFFD where
// they are invalid. Never throws but bad_alloc.
std::optional<ReparseTarget> DecodeReparseData(std::string_view data);

}  // namespace sys
