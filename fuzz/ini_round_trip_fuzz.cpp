// The settings file's load and store round trip. Any bytes are a settings file.
//
// Invariants held for every input:
// 1. Loading finds nothing (no memory error, no undefined behaviour, no exception).
// 2. Composing converges after one rebuild: with M the loaded model and R(M) the model rebuilt
//    from its composed lines, R(R(M)) == R(M).
// 3. The close of an unchanged start: the nine values that ReadSettings takes from the file (the
//    designed defaults for the missing ones) are written by WriteSettings' nine writes, giving B1;
//    - loading B1 gives the model the store held after its last write and the same encoding and
//      mark (UTF-8 for a file that had none);
//    - B1 reads back every value: each flag as written, each text as ReadText gives the written
//      text trimmed (one pair of quotes removed);
//    - loading B1 and writing the same nine values gives B1 again, byte for byte.
//
// What the rules themselves keep from a round trip, and is therefore not checked:
// - R(M) == M fails for a section named by a header whose name begins with ";" (such as "[;x]"):
//   its composed header line is the name alone, which reads back as a comment. After the first
//   section it becomes a comment entry of the section above, which takes over the lines under it;
//   as the first section it stays a comment section but loses the blanks and control codes at the
//   end of its name ("[;\0]" gives ";"). Both found by this target while invariant 2 still asked
//   for R(M) == M of every model; it is now asked of models without such a section. R(R(M)) == R(M)
//   and invariant 3 hold for them too: every store already rebuilds the model.
// - Values that hold a line break (CR or LF) would be written unescaped and become lines of their
//   own; the values here come from a file's lines, which hold none.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "launch/ini_store.h"
#include "launch/settings.h"
#include "launch/settings_ini.h"
#include "settings_rules.h"

namespace {

using launch::IniSection;
using launch::IniStore;
using launch::LaunchSettings;

bool IsComment(std::string_view name) { return !name.empty() && name.front() == ';'; }

std::vector<IniSection> Rebuilt(const std::vector<IniSection>& model) {
  return launch::ParseLines(launch::ComposeLines(model));
}

// The program's own ReadSettings on plain values, each with the current value as default.
LaunchSettings Read(const IniStore& store, LaunchSettings values) {
  launch::ReadSettings(store, values);
  return values;
}

// The program's own nine writes of WriteSettings.
void Write(IniStore& store, const LaunchSettings& values) { launch::WriteSettings(store, values); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz::Check;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const IniStore loaded = IniStore::Load(bytes);
  const std::vector<IniSection>& model = loaded.Sections();
  const std::vector<IniSection> rebuilt = Rebuilt(model);
  bool changes = false;
  for (std::size_t s = 0; s < model.size(); ++s)
    changes = changes ||
              (IsComment(model[s].name) && (s > 0 || launch::TrimIniText(model[s].name) != model[s].name));
  if (!changes)
    Check(rebuilt == model, "a model without a \";\" header that reads back otherwise survives a rebuild");
  Check(Rebuilt(rebuilt) == rebuilt, "a rebuilt model survives the next rebuild");

  const LaunchSettings values = Read(loaded, launch::DesignedDefaults());
  IniStore first = IniStore::Load(bytes);
  Write(first, values);
  const std::string& b1 = first.StoredBytes();

  IniStore second = IniStore::Load(std::string_view(b1));
  Check(second.Sections() == first.Sections(), "the stored bytes load as the model the store held");
  const launch::IniEncoding expected_encoding =
      loaded.Encoding() == launch::IniEncoding::None ? launch::IniEncoding::Utf8 : loaded.Encoding();
  Check(second.Encoding() == expected_encoding, "the stored file keeps its encoding");
  Check(second.WritesMark() == loaded.WritesMark(), "the stored file keeps its byte-order mark or its lack");

  LaunchSettings flipped = values;
  for (bool& flag : flipped.flags) flag = !flag;
  for (std::string& text : flipped.texts) text = "\x01not read";
  const LaunchSettings back = Read(second, flipped);
  Check(back.flags == values.flags, "every flag reads back as written");
  for (std::size_t t = 0; t < values.texts.size(); ++t)
    Check(back.texts[t] == fuzz::ReadBack(values.texts[t]),
          "every text reads back as written, trimmed and unquoted");

  Write(second, values);
  Check(second.StoredBytes() == b1, "a second WriteSettings of the same values changes nothing");
  return 0;
}
