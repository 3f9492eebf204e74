#pragma once

// The few pieces of the X11 core protocol that the Shift question needs, spoken without an X library
// so that asking costs one socket round trip instead of loading and initialising the client libraries.
// Everything here is pure: it builds requests and decodes bytes; the socket work is the caller's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys::x11 {

// Where a DISPLAY value points. A local display is reached through a Unix socket: `socket_path` is
// the filesystem path to try ("/tmp/.X11-unix/XN" unless the name gave its own), `abstract_path`
// the abstract-namespace name to try first (empty when the name gave a path). A remote display is
// reached over TCP at `host`, port 6000 + `number`.
struct DisplayTarget {
  bool local = true;
  std::string host;
  std::string socket_path;
  std::string abstract_path;
  int number = 0;
};

// Parses a DISPLAY value the way Xlib reads local and TCP names: ":N", ":N.S", "unix:N[.S]",
// "/path/to/socket:N[.S]" (local), "host:N[.S]" (TCP). Returns nothing for an empty or malformed
// name, a display number out of range, or a DECnet ("host::N") or protocol-prefixed ("proto/host:N")
// name. Never throws.
std::optional<DisplayTarget> ParseDisplay(std::string_view name);

// One record of an Xauthority file.
struct AuthRecord {
  std::uint16_t family = 0;
  std::string address;
  std::string number;
  std::string name;
  std::string data;
};

constexpr std::uint16_t kFamilyInternet = 0;
constexpr std::uint16_t kFamilyInternet6 = 6;
constexpr std::uint16_t kFamilyLocal = 256;
constexpr std::uint16_t kFamilyWild = 65535;
constexpr std::string_view kCookieName = "MIT-MAGIC-COOKIE-1";

// Decodes the records of an Xauthority file's contents, in file order; a truncated last record is
// dropped. Never throws but std::bad_alloc.
std::vector<AuthRecord> ParseXauthority(std::string_view contents);

// The address under which a server's cookie is filed: a family and its address bytes.
struct AuthAddress {
  std::uint16_t family = 0;
  std::string address;
};

// The first MIT-MAGIC-COOKIE-1 record, in file order, that is filed under `address` or under
// FamilyWild and whose display number is empty or equals `number`: its cookie. Returns nothing
// when no record matches. Never throws but std::bad_alloc.
std::optional<std::string> ChooseCookie(const std::vector<AuthRecord>& records, const AuthAddress& address,
                                        int number);

// The connection setup request: little-endian, protocol 11.0, with the MIT-MAGIC-COOKIE-1 cookie
// when one is given, otherwise without authorisation. Never throws but std::bad_alloc.
std::string SetupRequest(const std::optional<std::string>& cookie);

// The total length in bytes of a connection setup reply, from its first 8 bytes; nothing when
// fewer are given. Never throws.
std::optional<std::size_t> SetupReplyLength(std::string_view header);

// The fixed part of a successful setup reply, which holds all that the question needs of it.
constexpr std::size_t kSetupFixedSize = 40;

// The keyboard's keycode range from the fixed part of a successful setup reply (what follows it
// plays no part); nothing when the reply failed, is too short or gives an empty range. Never
// throws.
struct KeycodeRange {
  std::uint8_t min = 0;
  std::uint8_t max = 0;
};
std::optional<KeycodeRange> SetupKeycodes(std::string_view reply);

// The widest range the protocol allows, which the common servers (Xorg, Xwayland, Xvfb) report:
// its mapping can be asked for with the setup request, before the reply tells the range.
constexpr KeycodeRange kWidestKeycodes{8, 255};

// The GetKeyboardMapping request for `range`, followed by the QueryKeymap request. Never throws
// but std::bad_alloc.
std::string KeyboardRequests(KeycodeRange range);

// The total length in bytes of a reply, from its first 32 bytes; nothing when fewer are given or
// they are not a reply (an error or an event). Never throws.
std::optional<std::size_t> ReplyLength(std::string_view header);

// The most a GetKeyboardMapping reply for `range` can hold (255 keysyms for each keycode), and the
// size of every QueryKeymap reply: a reply claiming more is no answer to the question.
constexpr std::size_t LargestMappingReply(KeycodeRange range) {
  return 32 + 4 * 255 * (static_cast<std::size_t>(range.max) - range.min + 1);
}
constexpr std::size_t kKeymapReplySize = 40;

// The keycodes that a complete GetKeyboardMapping reply for keycodes from `first` maps to
// Shift_L or Shift_R in any column; nothing when the reply is not one. Never throws but
// std::bad_alloc.
std::optional<std::vector<std::uint8_t>> ShiftKeycodes(std::string_view reply, std::uint8_t first);

// Whether a complete QueryKeymap reply shows any of `keycodes` down; false when it is not one.
// Never throws.
bool AnyKeyDown(std::string_view reply, const std::vector<std::uint8_t>& keycodes);

}  // namespace sys::x11
