/*
 * Expands percent sequences in one pass from left to right, copying other characters and appending
 * inserts to a separate output, so text that came from an insert is not scanned again.
 */
#include "system/message_inserts.h"

namespace sys {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FillMessageInserts(std::string_view message, const std::vector<std::string>& inserts) {
  std::string filled;
  filled.reserve(message.size());
  std::size_t i = 0;
  while (i < message.size()) {
    const char c = message[i++];
    if (c != '%' || i == message.size()) {
      filled += c;
      continue;
    }
    const char next = message[i++];
    if (next == '0') break;
    if (IsDigit(next)) {
      std::size_t number = static_cast<std::size_t>(next - '0');
      // At most two digits are taken: %123 is insert 12 followed by a plain 3.
      if (i < message.size() && IsDigit(message[i]))
        number = number * 10 + static_cast<std::size_t>(message[i++] - '0');
      // The printf format of the insert: only a closed one is part of the sequence.
      if (i < message.size() && message[i] == '!') {
        const std::size_t close = message.find('!', i + 1);
        if (close != std::string_view::npos) i = close + 1;
      }
      // The first digit is 1 to 9 here, because %0 has already ended the loop, so number - 1
      // cannot wrap below zero.
      if (number <= inserts.size()) filled += inserts[number - 1];
      continue;
    }
    switch (next) {
      case 'n':
        filled += "\r\n";
        break;
      case 'r':
        filled += '\r';
        break;
      case 't':
        filled += '\t';
        break;
      default:
        filled += next;
    }
  }
  return filled;
}

}  // namespace sys
