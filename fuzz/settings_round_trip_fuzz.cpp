// The settings round trip of one close, in memory and lean enough for millions of runs: load a
// file, the program's own nine writes of WriteSettings (launch::WriteSettings) of values chosen by
// the input, compose, load again and read back with the program's own ReadSettings.
//
// Input: one byte whose low six bits are the six flags, then the three texts, each ended by a
// line break (CR or LF; a text field holds none), then the file's bytes. The texts are taken as
// UTF-8 with each ill-formed part replaced, as a window's text field gives them: the launcher writes
// only text that it can read back.
//
// Invariants held for every input:
// 1. The stored bytes load as the model the store held after its last write, in the encoding the
//    file had (UTF-8 for none) and with its byte-order mark or lack of one.
// 2. They read back every value: each flag as written, each text trimmed of codes 0 to 32 at its
//    ends and with one pair of enclosing quotes removed, as ReadText gives it.
//
// ini_round_trip checks more per input (rebuilds of the loaded model, a second close); this one
// lets the input choose the values, which reach every place a write can add or change a key.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "launch/ini_store.h"
#include "launch/settings.h"
#include "launch/settings_ini.h"
#include "launch/text_encoding.h"
#include "settings_rules.h"

namespace {

using launch::IniStore;

// The next text of `input`: up to its first line break, which is consumed.
std::string_view TakeText(std::string_view& input) {
  const std::size_t end = input.find_first_of("\r\n");
  const std::string_view text = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz::Check;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  const auto flag_bits = static_cast<unsigned char>(input.front());
  input.remove_prefix(1);
  launch::LaunchSettings values;
  for (std::size_t f = 0; f < values.flags.size(); ++f) values.flags[f] = ((flag_bits >> f) & 1) != 0;
  for (std::string& text : values.texts) text = launch::DecodeUtf8(TakeText(input));

  // Nothing after the texts: no file.
  const std::optional<std::string_view> file = input.empty() ? std::nullopt : std::optional(input);
  const IniStore loaded = IniStore::Load(file);
  IniStore store = IniStore::Load(file);
  launch::WriteSettings(store, values);

  const IniStore again = IniStore::Load(std::string_view(store.StoredBytes()));
  Check(again.Sections() == store.Sections(), "the stored bytes load as the model the store held");
  const launch::IniEncoding expected_encoding =
      loaded.Encoding() == launch::IniEncoding::None ? launch::IniEncoding::Utf8 : loaded.Encoding();
  Check(again.Encoding() == expected_encoding, "the stored file keeps its encoding");
  Check(again.WritesMark() == loaded.WritesMark(), "the stored file keeps its byte-order mark or its lack");

  // Read back by the program's own ReadSettings into values that differ from every one written, so
  // that a key it does not find shows.
  launch::LaunchSettings read;
  for (std::size_t f = 0; f < read.flags.size(); ++f) read.flags[f] = !values.flags[f];
  for (std::string& text : read.texts) text = "\x01not read";
  launch::ReadSettings(again, read);
  Check(read.flags == values.flags, "every flag reads back as written");
  for (std::size_t t = 0; t < read.texts.size(); ++t)
    Check(read.texts[t] == fuzz::ReadBack(values.texts[t]),
          "every text reads back as written, trimmed and unquoted");
  return 0;
}
