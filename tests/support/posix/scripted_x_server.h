// An X server for the tests of the Shift question, speaking just enough of the protocol to answer
// it by a script, on a socket file that DISPLAY can name by its path.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "system/posix/x11_keyboard.h"

namespace test_support {

// `value` as the protocol's little-endian CARD32.
inline std::string Little32(std::uint32_t value) {
  return {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff),
          static_cast<char>((value >> 16) & 0xff), static_cast<char>(value >> 24)};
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
  ScriptedDisplay(const std::string& socket_path, sys::x11::KeycodeRange range, bool shift_down,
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
          std::string keymap = std::string("\x01\0\0\0", 4) + Little32(2) + std::string(32, '\0');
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
    std::string reply =
        std::string("\x01\x01\0\0", 4) + Little32(static_cast<std::uint32_t>(count)) + std::string(24, '\0');
    for (std::size_t keycode = first; keycode < first + count; ++keycode)
      reply += Little32(keycode == kShiftKeycode ? 0xffe1 : 0x61);
    if (manner_ == Manner::kHugeMapping)
      Flood(client, reply);
    else
      Send(client, reply);
  }

  std::string path_;
  sys::x11::KeycodeRange range_;
  bool shift_down_;
  Manner manner_;
  int fd_ = -1;
  std::thread server_;
  bool asked_with_setup_ = false;
  int mapping_requests_ = 0;
  std::size_t slow_bytes_sent_ = 0;
  std::size_t slow_reply_size_ = 0;
};

}  // namespace test_support
