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

#include "support/temp_folder.h"
#include "system/host_services.h"
#include "system/support.h"

namespace sys::x11 {
namespace {

using namespace std::string_literals;

// An Xauthority record as the file stores it.
std::string Record(std::uint16_t family, const std::string& address, const std::string& number,
                   const std::string& name, const std::string& data) {
  std::string out = {static_cast<char>(family >> 8), static_cast<char>(family & 0xff)};
  for (const std::string* field : {&address, &number, &name, &data}) {
    out.push_back(static_cast<char>(field->size() >> 8));
    out.push_back(static_cast<char>(field->size() & 0xff));
    out += *field;
  }
  return out;
}

std::string Little32(std::uint32_t value) {
  return {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff),
          static_cast<char>((value >> 16) & 0xff), static_cast<char>(value >> 24)};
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
  for (const char* name : {"", "0", ":", ":x", ":1.", ":1.x", "host::0", "tcp/host:0", ":99999", ":-1"}) {
    EXPECT_FALSE(ParseDisplay(name)) << name;
  }
}

TEST(X11AuthTest, ParsesRecordsAndDropsATruncatedOne) {
  const std::string contents = Record(kFamilyLocal, "box", "0", "MIT-MAGIC-COOKIE-1", "\x01\x02"s) +
                               Record(kFamilyWild, "", "", "XDM-AUTHORIZATION-1", "abc");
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
  EXPECT_EQ(SetupRequest(std::nullopt), "l\0\x0b\0\0\0\0\0\0\0\0\0"s);
  const std::string cookie = "0123456789abcdef";
  EXPECT_EQ(SetupRequest(cookie), "l\0\x0b\0\0\0\x12\0\x10\0\0\0"s + "MIT-MAGIC-COOKIE-1\0\0"s + cookie);
}

TEST(X11ProtocolTest, DecodesTheSetupReply) {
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
  EXPECT_FALSE(SetupKeycodes(reply.substr(0, 36)));
  std::string empty_range = reply;
  empty_range[34] = 9;
  empty_range[35] = 8;
  EXPECT_FALSE(SetupKeycodes(empty_range));
}

TEST(X11ProtocolTest, AsksForTheMappingOfTheRangeThenTheKeymap) {
  EXPECT_EQ(KeyboardRequests({8, 255}), "\x65\0\x02\0\x08\xf8\0\0\x2c\0\x01\0"s);
}

TEST(X11ProtocolTest, FindsShiftKeycodesInTheMapping) {
  // Keycodes 8..11, two keysyms each: 9 has Shift_L first, 11 has Shift_R second, 10 both.
  const std::vector<std::uint32_t> keysyms = {0x61, 0x41, 0xffe1, 0, 0xffe1, 0xffe2, 0xffe3, 0xffe2};
  std::string reply =
      "\x01\x02\0\0"s + Little32(static_cast<std::uint32_t>(keysyms.size())) + std::string(24, '\0');
  for (std::uint32_t keysym : keysyms) reply += Little32(keysym);
  EXPECT_EQ(ReplyLength(reply.substr(0, 32)), reply.size());
  EXPECT_EQ(ShiftKeycodes(reply, 8), (std::vector<std::uint8_t>{9, 10, 11}));
  EXPECT_FALSE(ShiftKeycodes(reply.substr(0, reply.size() - 1), 8));
  std::string error = reply;
  error[0] = 0;
  EXPECT_FALSE(ReplyLength(error));
  EXPECT_FALSE(ShiftKeycodes(error, 8));
}

TEST(X11ProtocolTest, ReadsKeysDownFromTheKeymap) {
  std::string reply = "\x01\0\0\0\x02\0\0\0"s + std::string(32, '\0');
  reply[8 + 50 / 8] = static_cast<char>(1 << (50 % 8));
  reply[8 + 255 / 8] = static_cast<char>(0x80);
  EXPECT_TRUE(AnyKeyDown(reply, {62, 50}));
  EXPECT_TRUE(AnyKeyDown(reply, {255}));
  EXPECT_FALSE(AnyKeyDown(reply, {62, 51, 49}));
  EXPECT_FALSE(AnyKeyDown(reply, {}));
  EXPECT_FALSE(AnyKeyDown(reply.substr(0, 39), {50}));
}

// An X server that only counts who connects: a listening socket that DISPLAY can name by its path.
class CountingDisplay {
 public:
  explicit CountingDisplay(const std::string& socket_path) : path_(socket_path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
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
    if (const char* value = std::getenv(name)) value_ = value;
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;
  ~SavedVariable() { test::SetVariable(name_, value_); }

 private:
  std::string name_;
  std::optional<std::string> value_;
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

// How a scripted server answers: at once, its setup reply one byte every 200 ms, or with a reply
// that claims 4 GiB and streams its bytes as fast as the client takes them.
enum class Manner { kPrompt, kTrickledSetup, kHugeMapping, kHugeKeymap };

// An X server that answers the Shift question by a script: the keycode range its setup reply
// gives, whether the Shift key (keycode 50, Shift_L) is down and the manner of its answer. It
// answers one connection, and refuses a mapping request outside its range with the protocol's
// Value error, as a server must.
class ScriptedDisplay {
 public:
  ScriptedDisplay(const std::string& socket_path, KeycodeRange range, bool shift_down,
                  Manner manner = Manner::kPrompt)
      : path_(socket_path), range_(range), shift_down_(shift_down), manner_(manner) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        listen(fd_, 1) == 0)
      server_ = std::thread([this] { Serve(); });
  }
  ScriptedDisplay(const ScriptedDisplay&) = delete;
  ScriptedDisplay& operator=(const ScriptedDisplay&) = delete;
  ~ScriptedDisplay() {
    if (server_.joinable()) server_.join();
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  bool Listening() const { return server_.joinable(); }
  std::string Name() const { return path_ + ":0"; }
  // Waits until the server is done with its connection.
  void Finish() {
    if (server_.joinable()) server_.join();
  }
  // Whether the keyboard requests came with the setup request, and how many mapping requests came.
  bool AskedWithSetup() const { return asked_with_setup_; }
  int MappingRequests() const { return mapping_requests_; }
  // The bytes of the trickled or huge reply that went out before the client hung up (or the
  // whole reply, or the server's limit of 64 MiB, went out).
  std::size_t SlowBytesSent() const { return slow_bytes_sent_; }
  std::size_t SlowReplySize() const { return slow_reply_size_; }

 private:
  static constexpr std::uint8_t kShiftKeycode = 50;

  static bool Read(int fd, std::string& out, std::size_t size) {
    out.assign(size, '\0');
    for (std::size_t got = 0; got < size;) {
      const ssize_t n = recv(fd, out.data() + got, size - got, 0);
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  }
  static void Send(int fd, const std::string& bytes) {
    [[maybe_unused]] const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  // Sends `bytes` one every 200 ms, until the client hangs up.
  void Trickle(int fd, const std::string& bytes) {
    slow_reply_size_ = bytes.size();
    for (char byte : bytes) {
      if (send(fd, &byte, 1, MSG_NOSIGNAL) != 1) return;
      ++slow_bytes_sent_;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  // Sends the header of a reply claiming 4 GiB and then its bytes as fast as they are taken, until
  // the client hangs up or 64 MiB went out.
  void Flood(int fd, const std::string& header) {
    std::string claim = header;
    claim.replace(4, 4, Little32(1u << 30));
    Send(fd, claim.substr(0, 32));
    slow_reply_size_ = 32 + (std::size_t{4} << 30);
    const std::string chunk(64 * 1024, '\0');
    while (slow_bytes_sent_ < (std::size_t{64} << 20)) {
      const ssize_t sent = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (sent <= 0) return;
      slow_bytes_sent_ += static_cast<std::size_t>(sent);
    }
  }
  static std::size_t Padded(std::size_t size) { return (size + 3) / 4 * 4; }
  static std::size_t Little16At(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
  }

  void Serve() {
    pollfd listening{fd_, POLLIN, 0};
    if (poll(&listening, 1, 5000) != 1) return;
    const int client = accept(fd_, nullptr, nullptr);
    if (client < 0) return;
    const timeval patience{5, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    std::string header;
    std::string rest;
    if (Read(client, header, 12) &&
        Read(client, rest, Padded(Little16At(header, 6)) + Padded(Little16At(header, 8)))) {
      // What the client sent in the same write as its setup request is here already.
      pollfd waiting{client, POLLIN, 0};
      asked_with_setup_ = poll(&waiting, 1, 0) == 1;
      std::string setup(40, '\0');
      setup[0] = 1;
      setup[6] = 8;  // 32 bytes after the first 8
      setup[34] = static_cast<char>(range_.min);
      setup[35] = static_cast<char>(range_.max);
      if (manner_ == Manner::kTrickledSetup)
        Trickle(client, setup);
      else
        Send(client, setup);
      std::string request;
      while (Read(client, request, 4) && Read(client, rest, 4 * Little16At(request, 2) - 4)) {
        if (request[0] == 101) AnswerMapping(client, rest);
        if (request[0] == 44) {
          std::string keymap = "\x01\0\0\0"s + Little32(2) + std::string(32, '\0');
          if (shift_down_) keymap[8 + kShiftKeycode / 8] = static_cast<char>(1 << (kShiftKeycode % 8));
          if (manner_ == Manner::kHugeKeymap)
            Flood(client, keymap);
          else
            Send(client, keymap);
        }
      }
    }
    close(client);
  }

  void AnswerMapping(int client, const std::string& request) {
    ++mapping_requests_;
    const std::uint8_t first = static_cast<std::uint8_t>(request[0]);
    const std::size_t count = static_cast<std::uint8_t>(request[1]);
    if (first < range_.min || count == 0 || first + count - 1 > range_.max) {
      std::string error(32, '\0');
      error[1] = 2;  // Value
      Send(client, error);
      return;
    }
    std::string reply = "\x01\x01\0\0"s + Little32(static_cast<std::uint32_t>(count)) + std::string(24, '\0');
    for (std::size_t keycode = first; keycode < first + count; ++keycode)
      reply += Little32(keycode == kShiftKeycode ? 0xffe1 : 0x61);
    if (manner_ == Manner::kHugeMapping)
      Flood(client, reply);
    else
      Send(client, reply);
  }

  std::string path_;
  KeycodeRange range_;
  bool shift_down_;
  Manner manner_;
  int fd_ = -1;
  std::thread server_;
  bool asked_with_setup_ = false;
  int mapping_requests_ = 0;
  std::size_t slow_bytes_sent_ = 0;
  std::size_t slow_reply_size_ = 0;
};

// The answer is the same for every keycode range, and a server of the widest range is asked
// everything in one round trip.
TEST(ShiftQuestionTest, AsksWithTheSetupAndAsksAgainWhereTheRangeIsNarrower) {
  const SavedVariable saved_display("DISPLAY");
  const SavedVariable saved_wayland_display("WAYLAND_DISPLAY");
  const SavedVariable saved_authority("XAUTHORITY");
  const test_support::TempFolder folder;
  test::SetVariable("WAYLAND_DISPLAY", std::nullopt);
  test::SetVariable("XAUTHORITY", (folder.FsPath() / "no cookies").string());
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
  const SavedVariable saved_display("DISPLAY");
  const SavedVariable saved_wayland_display("WAYLAND_DISPLAY");
  const SavedVariable saved_authority("XAUTHORITY");
  const test_support::TempFolder folder;
  test::SetVariable("WAYLAND_DISPLAY", std::nullopt);
  test::SetVariable("XAUTHORITY", (folder.FsPath() / "no cookies").string());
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
