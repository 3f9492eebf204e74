#include "system/posix/x11_keyboard.h"

#include <algorithm>

namespace sys::x11 {

namespace {

constexpr std::uint32_t kShiftLeftKeysym = 0xffe1;
constexpr std::uint32_t kShiftRightKeysym = 0xffe2;
constexpr std::uint8_t kGetKeyboardMappingOpcode = 101;
constexpr std::uint8_t kQueryKeymapOpcode = 44;
// Port 6000 + N must stay a port.
constexpr int kLargestDisplayNumber = 65535 - 6000;

std::optional<int> DisplayNumber(std::string_view text) {
  // "N" or "N.S": the screen plays no part in reaching the server.
  const std::size_t dot = text.find('.');
  const std::string_view screen = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (dot != std::string_view::npos) {
    if (screen.empty() ||
        !std::all_of(screen.begin(), screen.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    text = text.substr(0, dot);
  }
  if (text.empty()) return std::nullopt;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
    // Checked after each digit, so the number cannot overflow however long the text is. The
    // largest display accepted is 59535.
    if (number > kLargestDisplayNumber) return std::nullopt;
  }
  return number;
}

// The caller must make sure that both bytes exist. The casts to unsigned char matter: a char of
// 0x80 or more may be negative and would fill the high bits with ones.
std::uint16_t BigEndian16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[at]) << 8) |
                                    static_cast<unsigned char>(bytes[at + 1]));
}

std::uint16_t Little16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::uint32_t Little32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(Little16(bytes, at)) |
         (static_cast<std::uint32_t>(Little16(bytes, at + 2)) << 16);
}

void PutLittle16(std::string& out, std::size_t value) {
  out.push_back(static_cast<char>(value & 0xff));
  out.push_back(static_cast<char>((value >> 8) & 0xff));
}

// Pads by the length of the whole message, which also aligns the field just added because the
// fixed part before it is 12 bytes: an 18-byte name ends at 30 and is padded to 32.
void PadTo4(std::string& out) {
  while (out.size() % 4 != 0) out.push_back('\0');
}

}  // namespace

std::optional<DisplayTarget> ParseDisplay(std::string_view name) {
  // Searching from the end leaves colons inside the host alone: "::1:0" is host "::1" and display
  // 0.
  const std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = name.substr(0, colon);
  // "host::N" is DECnet; "proto/host:N" names a transport; neither is one this asker speaks.
  if (!host.empty() && host.back() == ':') return std::nullopt;
  if (!host.empty() && host.front() != '/' && host.find('/') != std::string_view::npos) return std::nullopt;
  const std::optional<int> number = DisplayNumber(name.substr(colon + 1));
  if (!number) return std::nullopt;
  DisplayTarget target;
  target.number = *number;
  if (!host.empty() && host.front() == '/') {
    // The text before the colon is taken as the socket path as it stands; the number then serves
    // for choosing the cookie.
    target.socket_path = std::string(host);
  } else if (host.empty() || host == "unix") {
    target.socket_path = "/tmp/.X11-unix/X" + std::to_string(*number);
    target.abstract_path = target.socket_path;
  } else {
    target.local = false;
    target.host = std::string(host);
  }
  return target;
}

std::vector<AuthRecord> ParseXauthority(std::string_view contents) {
  std::vector<AuthRecord> records;
  std::size_t at = 0;
  const auto field = [&](std::string& out) {
    // The position does not pass the end, so the subtraction cannot wrap, and a length is compared
    // with what remains before it is used.
    if (contents.size() - at < 2) return false;
    const std::size_t length = BigEndian16(contents, at);
    at += 2;
    if (contents.size() - at < length) return false;
    out = std::string(contents.substr(at, length));
    at += length;
    return true;
  };
  while (contents.size() - at >= 2) {
    AuthRecord record;
    record.family = BigEndian16(contents, at);
    at += 2;
    // A record that is cut short ends the reading; the complete ones before it are kept.
    if (!field(record.address) || !field(record.number) || !field(record.name) || !field(record.data)) break;
    records.push_back(std::move(record));
  }
  return records;
}

std::optional<std::string> ChooseCookie(const std::vector<AuthRecord>& records, const AuthAddress& address,
                                        int number) {
  const std::string wanted_number = std::to_string(number);
  // The first match in file order wins. A wild family fits any address, and an empty number fits
  // any display.
  for (const AuthRecord& record : records) {
    const bool address_matches = record.family == kFamilyWild ||
                                 (record.family == address.family && record.address == address.address);
    const bool number_matches = record.number.empty() || record.number == wanted_number;
    if (address_matches && number_matches && record.name == kCookieName) return record.data;
  }
  return std::nullopt;
}

std::string SetupRequest(const std::optional<std::string>& cookie) {
  // Without a cookie both lengths are zero and the request is just its 12 fixed bytes.
  const std::string_view name = cookie ? kCookieName : std::string_view();
  const std::string_view data = cookie ? std::string_view(*cookie) : std::string_view();
  std::string out = {'l', '\0'};
  PutLittle16(out, 11);  // protocol major version
  PutLittle16(out, 0);   // minor version
  // These are the lengths before padding; the server works out the padding from them.
  PutLittle16(out, name.size());
  PutLittle16(out, data.size());
  PutLittle16(out, 0);
  out.append(name);
  PadTo4(out);
  out.append(data);
  PadTo4(out);
  return out;
}

std::optional<std::size_t> SetupReplyLength(std::string_view header) {
  if (header.size() < 8) return std::nullopt;
  // The field counts units of 4 bytes after the first 8: a value of 10 means 48 bytes in all.
  // Whether the server accepted is left to SetupKeycodes.
  return 8 + 4 * static_cast<std::size_t>(Little16(header, 6));
}

std::optional<KeycodeRange> SetupKeycodes(std::string_view reply) {
  // The fixed part of a successful reply ends with min-keycode and max-keycode at 34 and 35.
  if (reply.size() < kSetupFixedSize || reply[0] != 1) return std::nullopt;
  const KeycodeRange range{static_cast<std::uint8_t>(reply[34]), static_cast<std::uint8_t>(reply[35])};
  if (range.min > range.max) return std::nullopt;
  return range;
}

std::string KeyboardRequests(KeycodeRange range) {
  std::string out;
  out.push_back(static_cast<char>(kGetKeyboardMappingOpcode));
  out.push_back('\0');
  // Request lengths are in units of 4 bytes and include the header: this request has 8 bytes, the
  // next one 4.
  PutLittle16(out, 2);
  out.push_back(static_cast<char>(range.min));
  // Both ends count: keycodes 8 to 255 make 248.
  out.push_back(static_cast<char>(range.max - range.min + 1));
  PutLittle16(out, 0);
  out.push_back(static_cast<char>(kQueryKeymapOpcode));
  out.push_back('\0');
  PutLittle16(out, 1);
  return out;
}

std::optional<std::size_t> ReplyLength(std::string_view header) {
  // An error or an event does not start with 1, so it gives no length and ShiftHeld answers false.
  if (header.size() < 32 || header[0] != 1) return std::nullopt;
  return 32 + 4 * static_cast<std::size_t>(Little32(header, 4));
}

std::optional<std::vector<std::uint8_t>> ShiftKeycodes(std::string_view reply, std::uint8_t first) {
  const std::optional<std::size_t> length = ReplyLength(reply);
  if (!length || reply.size() < *length) return std::nullopt;
  const std::size_t per_keycode = static_cast<unsigned char>(reply[1]);
  // Must return before the loop, which divides by this number.
  if (per_keycode == 0) return std::vector<std::uint8_t>();
  std::vector<std::uint8_t> keycodes;
  const std::size_t keysyms = (*length - 32) / 4;
  for (std::size_t i = 0; i < keysyms; ++i) {
    const std::uint32_t keysym = Little32(reply, 32 + 4 * i);
    // Keysyms are listed keycode by keycode: with first 8 and 7 keysyms for each, entry 294
    // belongs to keycode 8 + 42 = 50.
    const std::size_t keycode = first + i / per_keycode;
    // The entries of one keycode are adjacent, so comparing with the last one added is enough to
    // keep out duplicates.
    if ((keysym == kShiftLeftKeysym || keysym == kShiftRightKeysym) && keycode <= 255 &&
        (keycodes.empty() || keycodes.back() != keycode))
      keycodes.push_back(static_cast<std::uint8_t>(keycode));
  }
  return keycodes;
}

bool AnyKeyDown(std::string_view reply, const std::vector<std::uint8_t>& keycodes) {
  if (reply.size() < kKeymapReplySize || reply[0] != 1) return false;
  return std::any_of(keycodes.begin(), keycodes.end(), [reply](std::uint8_t keycode) {
    return (static_cast<unsigned char>(reply[8 + keycode / 8]) & (1u << (keycode % 8))) != 0;
  });
}

}  // namespace sys::x11
