/*
 * Turns argument vectors into one command text and back, so that arguments joined and then split
 * come out unchanged. JoinCommandLine sends each argument after the program name through
 * QuoteArgument, and SplitArguments undoes that quoting. ProgramArguments first cuts off the
 * program name, which follows simpler rules, and hands the rest to SplitArguments.
 */
#include "launch/arguments.h"

namespace launch {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// Where the program name that starts `command` ends.
std::size_t ProgramNameEnd(std::string_view command) {
  // A quote left open runs to the end, so the whole command is then the name and no arguments
  // remain.
  bool quoted = false;
  std::size_t pos = 0;
  for (; pos < command.size(); ++pos) {
    if (command[pos] == '"')
      quoted = !quoted;
    else if (!quoted && IsSeparator(command[pos]))
      break;
  }
  return pos;
}

}  // namespace

std::string QuoteArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
    return std::string(argument);
  std::string quoted = "\"";
  // Backslashes are held back until the next character shows whether a quote follows: one
  // backslash before a quote is written as three, which SplitArguments reads as one backslash and
  // a literal quote.
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(2 * backslashes + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // Doubled, so the closing quote stays a closing quote.
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

std::string JoinCommandLine(std::span<const std::string> argv) {
  if (argv.empty()) return {};
  std::string name;
  for (char c : argv.front())
    if (c != '"') name += c;
  std::string line;
  if (name.empty() || name.find_first_of(" \t") != std::string::npos)
    line = '"' + name + '"';
  else
    line = std::move(name);
  for (const std::string& argument : argv.subspan(1)) {
    line += ' ';
    line += QuoteArgument(argument);
  }
  return line;
}

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> arguments;
  const std::size_t n = text.size();
  std::size_t pos = 0;
  for (;;) {
    while (pos < n && IsSeparator(text[pos])) ++pos;
    if (pos == n) break;
    std::string argument;
    bool quoted = false;
    while (pos < n && (quoted || !IsSeparator(text[pos]))) {
      std::size_t backslashes = 0;
      while (pos < n && text[pos] == '\\') {
        ++backslashes;
        ++pos;
      }
      if (pos < n && text[pos] == '"') {
        // Halving serves both parities: four backslashes give two and a quote that switches, five
        // give two and a literal quote.
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
        } else if (quoted && pos + 1 < n && text[pos + 1] == '"') {
          argument += '"';
          ++pos;
        } else {
          quoted = !quoted;
        }
        ++pos;
      } else {
        argument.append(backslashes, '\\');
        // Tested again because the backslash run may have ended at the end of the text or at a
        // separator, which must stay unread to end the argument.
        if (pos < n && (quoted || !IsSeparator(text[pos]))) argument += text[pos++];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::vector<std::string> ProgramArguments(std::string_view path, std::string_view command) {
  std::size_t name_end;
  // Checking the next character keeps the path /a/b from matching the command /a/bc.
  if (command.starts_with(path) && (command.size() == path.size() || IsSeparator(command[path.size()])))
    name_end = path.size();
  else
    name_end = ProgramNameEnd(command);
  std::vector<std::string> argv{std::string(path)};
  for (std::string& argument : SplitArguments(command.substr(name_end))) argv.push_back(std::move(argument));
  return argv;
}

}  // namespace launch
