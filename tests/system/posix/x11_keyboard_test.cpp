#include "system/posix/x11_keyboard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/posix/scripted_x_server.h"
#include "support/temp_folder.h"
#include "system/host_services.h"
#include "system/support.h"

namespace sys::x11 {
namespace {

using namespace std::string_literals;
using test_support::Little32;
using test_support::Manner;
using test_support::ScriptedDisplay;

// An Xauthority record as the file stores it.
std::string Record(std::uint16_t family, const std::string& address, const std::string& number,
                   const std::string& name, const std::string& data) {
  // The family and each length take two bytes, high byte first: the address "box" is stored as 00
  // 03 and its three letters. A field therefore has to stay below 65536 bytes.
  std::string out = {static_cast<char>(family >> 8), static_cast<char>(family & 0xff)};
  for (const std::string* field : {&address, &number, &name, &data}) {
    out.push_back(static_cast<char>(field->size() >> 8));
    out.push_back(static_cast<char>(field->size() & 0xff));
    out += *field;
  }
  return out;
}

TEST(X11DisplayTest, ParsesLocalAndTcpNames) {
  struct Case {
    const char* name;
    bool local;
    const char* host;
    const char* socket_path;
    const char* abstract_path;
    int number;
  };
  // A screen suffix is accepted and dropped, so ":17.1" gives display 17. The host "unix" means
  // the local machine, and a name that starts with a slash is itself the socket path, with no
  // abstract alternative.
  const Case cases[] = {
      {":0", true, "", "/tmp/.X11-unix/X0", "/tmp/.X11-unix/X0", 0},
      {":17.1", true, "", "/tmp/.X11-unix/X17", "/tmp/.X11-unix/X17", 17},
      {"unix:3", true, "", "/tmp/.X11-unix/X3", "/tmp/.X11-unix/X3", 3},
      {"/run/user/1000/xsock:5.0", true, "", "/run/user/1000/xsock", "", 5},
      {"localhost:10.0", false, "localhost", "", "", 10},
      {"192.168.1.4:2", false, "192.168.1.4", "", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<DisplayTarget> target = ParseDisplay(c.name);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->local, c.local);
    EXPECT_EQ(target->host, c.host);
    EXPECT_EQ(target->socket_path, c.socket_path);
    EXPECT_EQ(target->abstract_path, c.abstract_path);
    EXPECT_EQ(target->number, c.number);
  }
}

TEST(X11DisplayTest, RejectsNamesItCannotReach) {
  // The names fail in different places: no colon, no number, an empty or non-numeric screen, a
  // double colon, a protocol prefix, and numbers out of range.
  for (const char* name : {"", "0", ":", ":x", ":1.", ":1.x", "host::0", "tcp/host:0", ":99999", ":-1"}) {
    EXPECT_FALSE(ParseDisplay(name)) << name;
  }
}

TEST(X11AuthTest, ParsesRecordsAndDropsATruncatedOne) {
  const std::string contents = Record(kFamilyLocal, "box", "0", "MIT-MAGIC-COOKIE-1", "\x01\x02"s) +
                               Record(kFamilyWild, "", "", "XDM-AUTHORIZATION-1", "abc");
  // The nine extra bytes repeat the start of the first record: 2 for the family, 2 + 3 for "box"
  // and 2 for the length of the number, so the cut falls just before the number itself. The two
  // whole records must still come out.
  const std::vector<AuthRecord> records = ParseXauthority(contents + contents.substr(0, 9));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].family, kFamilyLocal);
  EXPECT_EQ(records[0].address, "box");
  EXPECT_EQ(records[0].number, "0");
  EXPECT_EQ(records[0].name, "MIT-MAGIC-COOKIE-1");
  EXPECT_EQ(records[0].data, "\x01\x02"s);
  EXPECT_EQ(records[1].family, kFamilyWild);
  EXPECT_EQ(records[1].data, "abc");
}

TEST(X11AuthTest, ChoosesTheFirstCookieForThisHostAndDisplay) {
  // The first three records each miss the target box and 17 in one field: host, display or kind of
  // cookie. The wildcard stands last, so a match on the exact address is met before it.
  const std::vector<AuthRecord> records = {
      {kFamilyLocal, "other", "17", "MIT-MAGIC-COOKIE-1", "other-host"},
      {kFamilyLocal, "box", "16", "MIT-MAGIC-COOKIE-1", "other-display"},
      {kFamilyLocal, "box", "17", "XDM-AUTHORIZATION-1", "other-kind"},
      {kFamilyInternet, "\x7f\0\0\1"s, "17", "MIT-MAGIC-COOKIE-1", "inet"},
      {kFamilyLocal, "box", "17", "MIT-MAGIC-COOKIE-1", "local"},
      {kFamilyWild, "", "", "MIT-MAGIC-COOKIE-1", "wild"},
  };
  struct Case {
    AuthAddress address;
    int number;
    std::optional<std::string> cookie;
  };
  // Display 3 on "box" fits no specific record and falls through to the wildcard, as does the
  // unknown host.
  const Case cases[] = {
      {{kFamilyLocal, "box"}, 17, "local"},
      {{kFamilyLocal, "box"}, 3, "wild"},
      {{kFamilyLocal, "elsewhere"}, 17, "wild"},
      {{kFamilyInternet, "\x7f\0\0\1"s}, 17, "inet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.address + ":" + std::to_string(c.number));
    EXPECT_EQ(ChooseCookie(records, c.address, c.number), c.cookie);
  }
  // Without a wildcard, an empty display number still matches any display.
  const std::vector<AuthRecord> any_display = {{kFamilyLocal, "box", "", "MIT-MAGIC-COOKIE-1", "any"}};
  EXPECT_EQ(ChooseCookie(any_display, {kFamilyLocal, "box"}, 9), "any");
  EXPECT_EQ(ChooseCookie(any_display, {kFamilyLocal, "else"}, 9), std::nullopt);
}

TEST(X11ProtocolTest, BuildsTheSetupRequestWithAndWithoutCookie) {
  // "l" announces little-endian and 0x0b is protocol version 11; both lengths are zero without a
  // cookie. The `s` suffix keeps the zero bytes, at which a plain literal would end.
  EXPECT_EQ(SetupRequest(std::nullopt), "l\0\x0b\0\0\0\0\0\0\0\0\0"s);
  const std::string cookie = "0123456789abcdef";
  // 0x12 is the 18 bytes of the name, padded with two zeros to a multiple of four; 0x10 is the 16
  // bytes of the cookie, which need no padding.
  EXPECT_EQ(SetupRequest(cookie), "l\0\x0b\0\0\0\x12\0\x10\0\0\0"s + "MIT-MAGIC-COOKIE-1\0\0"s + cookie);
}

TEST(X11ProtocolTest, DecodesTheSetupReply) {
  // The length in byte 6 counts units of four bytes after the first eight: 8 + 8 * 4 = 40. Bytes
  // 34 and 35 hold the lowest and the highest keycode.
  std::string reply(40, '\0');
  reply[0] = 1;
  reply[6] = 8;  // 32 more bytes
  reply[34] = 8;
  reply[35] = static_cast<char>(255);
  EXPECT_EQ(SetupReplyLength(reply.substr(0, 8)), 40u);
  EXPECT_EQ(SetupReplyLength(reply.substr(0, 7)), std::nullopt);
  const std::optional<KeycodeRange> range = SetupKeycodes(reply);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->min, 8);
  EXPECT_EQ(range->max, 255);

  std::string refused = reply;
  refused[0] = 0;
  EXPECT_FALSE(SetupKeycodes(refused));
  // Both keycodes lie within these 36 bytes, yet the reply is refused because it is shorter than
  // the 40 it announces.
  EXPECT_FALSE(SetupKeycodes(reply.substr(0, 36)));
  std::string empty_range = reply;
  // A lowest keycode of 9 above a highest of 8 leaves no range.
  empty_range[34] = 9;
  empty_range[35] = 8;
  EXPECT_FALSE(SetupKeycodes(empty_range));
}

TEST(X11ProtocolTest, AsksForTheMappingOfTheRangeThenTheKeymap) {
  // The mapping request carries the first keycode, 8, and a count, 255 - 8 + 1 = 248 or 0xf8. The
  // keymap request follows as a bare four-byte header.
  EXPECT_EQ(KeyboardRequests({8, 255}), "\x65\0\x02\0\x08\xf8\0\0\x2c\0\x01\0"s);
}

TEST(X11ProtocolTest, FindsShiftKeycodesInTheMapping) {
  // Keycodes 8..11, two keysyms each: 9 has Shift_L first, 11 has Shift_R second, 10 both.
  const std::vector<std::uint32_t> keysyms = {0x61, 0x41, 0xffe1, 0, 0xffe1, 0xffe2, 0xffe3, 0xffe2};
  // Byte 1 is the number of keysyms per keycode. The length counts the 8 keysyms of four bytes
  // each, so the whole reply has 32 + 8 * 4 = 64 bytes.
  std::string reply =
      "\x01\x02\0\0"s + Little32(static_cast<std::uint32_t>(keysyms.size())) + std::string(24, '\0');
  for (std::uint32_t keysym : keysyms) reply += Little32(keysym);
  EXPECT_EQ(ReplyLength(reply.substr(0, 32)), reply.size());
  // The keysym at index 2 belongs to keycode 8 + 2 / 2 = 9. Keycode 10 carries both Shift keysyms
  // and is still listed once.
  EXPECT_EQ(ShiftKeycodes(reply, 8), (std::vector<std::uint8_t>{9, 10, 11}));
  EXPECT_FALSE(ShiftKeycodes(reply.substr(0, reply.size() - 1), 8));
  std::string error = reply;
  error[0] = 0;
  EXPECT_FALSE(ReplyLength(error));
  EXPECT_FALSE(ShiftKeycodes(error, 8));
}

TEST(X11ProtocolTest, ReadsKeysDownFromTheKeymap) {
  std::string reply = "\x01\0\0\0\x02\0\0\0"s + std::string(32, '\0');
  // The bitmap starts at byte 8. Keycode 50 is bit 2 of its byte 6, at offset 14; keycode 255 is
  // the top bit of its byte 31, at offset 39, the last of the reply.
  reply[8 + 50 / 8] = static_cast<char>(1 << (50 % 8));
  reply[8 + 255 / 8] = static_cast<char>(0x80);
  EXPECT_TRUE(AnyKeyDown(reply, {62, 50}));
  EXPECT_TRUE(AnyKeyDown(reply, {255}));
  // 49 and 51 share a bitmap byte with 50, so testing the byte instead of the bit would fail here.
  EXPECT_FALSE(AnyKeyDown(reply, {62, 51, 49}));
  EXPECT_FALSE(AnyKeyDown(reply, {}));
  // The bit for 50 is present in these 39 bytes, but a truncated reply counts as no key down.
  EXPECT_FALSE(AnyKeyDown(reply.substr(0, 39), {50}));
}

// An X server that only counts who connects: a listening socket that DISPLAY can name by its path.
class CountingDisplay {
 public:
  explicit CountingDisplay(const std::string& socket_path) : path_(socket_path) {
    // Non-blocking, so that `Accepted` returns once no connection is waiting.
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds, so the zeroed structure keeps its
    // terminator; the path has to fit within that.
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    listening_ = fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 listen(fd_, 8) == 0;
  }
  CountingDisplay(const CountingDisplay&) = delete;
  CountingDisplay& operator=(const CountingDisplay&) = delete;
  ~CountingDisplay() {
    if (fd_ >= 0) close(fd_);
  }
  bool Listening() const { return listening_; }
  std::string Name() const { return path_ + ":0"; }
  // The connections made since the last call.
  int Accepted() {
    int count = 0;
    // Each client is closed at once without a reply, and the loop ends when `accept` fails,
    // normally because the queue is empty.
    for (int client; (client = accept(fd_, nullptr, nullptr)) >= 0; ++count) close(client);
    return count;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool listening_ = false;
};

// An environment variable of this process, put back as it was when the test ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    // The text is copied, because a later change to the environment may invalidate the pointer
    // from `getenv`.
    if (const char* value = std::getenv(name)) value_ = value;
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;
  // A variable that was absent at the start is held as an empty optional, so it is removed again
  // and not set to an empty text.
  ~SavedVariable() { test::SetVariable(name_, value_); }

 private:
  std::string name_;
  std::optional<std::string> value_;
};

// An X11 session (no Wayland display) whose authority file holds no cookies, DISPLAY left for the
// case to set; every variable put back as it was when the test ends.
struct X11SessionWithoutCookies {
  X11SessionWithoutCookies() {
    test::SetVariable("WAYLAND_DISPLAY", std::nullopt);
    test::SetVariable("XAUTHORITY", (folder.FsPath() / "no cookies").string());
  }
  const SavedVariable saved_display{"DISPLAY"};
  const SavedVariable saved_wayland_display{"WAYLAND_DISPLAY"};
  const SavedVariable saved_authority{"XAUTHORITY"};
  const test_support::TempFolder folder;
};

// On a Wayland session the Shift question goes to no X server at all: Xwayland could not answer it,
// and a compositor that starts Xwayland on demand would start it for the question.
TEST(ShiftQuestionTest, OnAWaylandSessionNoXServerIsAsked) {
  const SavedVariable saved_display("DISPLAY");
  const SavedVariable saved_wayland_display("WAYLAND_DISPLAY");
  const test_support::TempFolder folder;
  CountingDisplay display((folder.FsPath() / "X0").string());
  ASSERT_TRUE(display.Listening());
  struct Case {
    std::optional<std::string> wayland_display;
    int connections;
  };
  const Case cases[] = {{std::nullopt, 1}, {std::string(), 1}, {std::string("wayland-0"), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wayland_display ? "WAYLAND_DISPLAY=\"" + *c.wayland_display + "\"" : "no WAYLAND_DISPLAY");
    test::SetVariable("DISPLAY", display.Name());
    test::SetVariable("WAYLAND_DISPLAY", c.wayland_display);
    // The counting server never answers, so Shift is never held here; only the connections tell.
    EXPECT_FALSE(sys::ShiftHeld());
    EXPECT_EQ(display.Accepted(), c.connections);
  }
}

// The answer is the same for every keycode range, and a server of the widest range is asked
// everything in one round trip.
TEST(ShiftQuestionTest, AsksWithTheSetupAndAsksAgainWhereTheRangeIsNarrower) {
  const X11SessionWithoutCookies session;
  const test_support::TempFolder& folder = session.folder;
  struct Case {
    KeycodeRange range;
    bool shift_down;
    int mapping_requests;
  };
  const Case cases[] = {
      {{8, 255}, true, 1},  {{8, 255}, false, 1}, {{8, 247}, true, 2},
      {{10, 255}, true, 2}, {{9, 100}, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keycodes " + std::to_string(c.range.min) + ".." + std::to_string(c.range.max) +
                 (c.shift_down ? ", Shift down" : ", Shift up"));
    ScriptedDisplay display((folder.FsPath() / "X0").string(), c.range, c.shift_down);
    ASSERT_TRUE(display.Listening());
    test::SetVariable("DISPLAY", display.Name());
    EXPECT_EQ(sys::ShiftHeld(), c.shift_down);
    display.Finish();
    EXPECT_TRUE(display.AskedWithSetup());
    EXPECT_EQ(display.MappingRequests(), c.mapping_requests);
  }
}

// A slow or hostile server gets no more of the question than its deadline and the bytes the
// question needs: a setup reply that trickles in (which would show Shift down after 8 s) and replies
// claiming 4 GiB are each given up, Shift not held, long before the server has sent them. What went
// out before the client hung up tells it: the client reads a trickle for a moment and a huge claim
// not beyond its header (what the server got out besides is what the socket's buffers held).
TEST(ShiftQuestionTest, GivesUpOnASlowOrHugeReply) {
  const X11SessionWithoutCookies session;
  const test_support::TempFolder& folder = session.folder;
  struct Case {
    const char* what;
    Manner manner;
    std::size_t most_sent;
  };
  const Case cases[] = {
      {"setup reply a byte every 200 ms", Manner::kTrickledSetup, 10},
      {"mapping reply claiming 4 GiB", Manner::kHugeMapping, 4u << 20},
      {"keymap reply claiming 4 GiB", Manner::kHugeKeymap, 4u << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedDisplay display((folder.FsPath() / "X0").string(), kWidestKeycodes, true, c.manner);
    ASSERT_TRUE(display.Listening());
    test::SetVariable("DISPLAY", display.Name());
    EXPECT_FALSE(sys::ShiftHeld());
    display.Finish();
    EXPECT_GT(display.SlowReplySize(), 0u) << "the server never got to the slow reply";
    EXPECT_LT(display.SlowBytesSent(), c.most_sent);
    EXPECT_LT(display.SlowBytesSent(), display.SlowReplySize());
  }
}

}  // namespace
}  // namespace sys::x11
