/*
 * Generates settings text that looks worked on by hand and turns it into file bytes. One generator
 * with a fixed seed is passed by reference through the helpers, and each appended line draws from
 * it for its line end. Adding, removing or reordering a single line or roll therefore changes the
 * random choices after it. The first-run sample uses no dice: its bytes come from the launcher's
 * own store and writer.
 */
#include "hand_edited_file.h"

#include <cstdint>

#include "launch/ini_store.h"
#include "launch/settings.h"
#include "launch/settings_ini.h"
#include "launch/text_encoding.h"

namespace bench {

namespace {

// A fixed linear congruential generator: std::minstd_rand is fully specified, but the standard
// distributions are not, so numbers are taken by modulo to stay the same with every library.
class Dice {
 public:
  std::uint32_t Roll(std::uint32_t sides) {
    // The product needs 64 bits: the state stays below 2^31, and times 48271 it can come near
    // 2^47. The modulus is prime, so a nonzero state never becomes 0, where the sequence would
    // stick.
    state_ = static_cast<std::uint32_t>((std::uint64_t{state_} * 48271u) % 2147483647u);
    return state_ % sides;
  }

 private:
  std::uint32_t state_ = 7700457;
};

constexpr std::string_view kWords[] = {"gamma", "Größe", "shadow", "детали", "bloom", "音量",
                                       "mouse", "fov",   "lod",    "ñandú",  "music", "voice"};

void Line(std::string& text, Dice& dice, std::string_view line) {
  text += line;
  text += dice.Roll(5) == 0 ? "\r\n" : "\n";
}

void SettingsSection(std::string& text, Dice& dice) {
  Line(text, dice, "[settings]");
  Line(text, dice, "  windowed = 1");
  Line(text, dice, "VSync=0");
  Line(text, dice, "; my note");
  Line(text, dice, "Resolution='1280x720'");
  Line(text, dice, "Extra");
  Line(text, dice, "Language=");
  Line(text, dice, "");
}

void OtherSection(std::string& text, Dice& dice, std::uint32_t number) {
  const std::string n = std::to_string(number);
  const std::string_view word = kWords[dice.Roll(std::size(kWords))];
  switch (dice.Roll(4)) {
    case 0:
      Line(text, dice, "[Section " + n + "]");
      break;
    case 1:
      Line(text, dice, "[ Display " + n + " ]");
      break;
    case 2:
      Line(text, dice, "   [" + std::string(word) + "-" + n + "]  ");
      break;
    default:
      Line(text, dice, "[Mod." + std::string(word) + "." + n + "]");
      break;
  }
  // Gives 4 to 20 lines. The index at the end of each key keeps keys distinct within the section
  // even when a word is rolled twice, as in gamma_0 and gamma_7.
  const std::uint32_t lines = 4 + dice.Roll(17);
  for (std::uint32_t i = 0; i < lines; ++i) {
    const std::string key = std::string(kWords[dice.Roll(std::size(kWords))]) + "_" + std::to_string(i);
    const std::string value = std::to_string(dice.Roll(100000)) + "." + std::to_string(dice.Roll(100));
    // Rolls 0 to 5 each pick one irregular shape; 6 to 9, four in ten, give the plain pair.
    switch (dice.Roll(10)) {
      case 0:
        Line(text, dice, "; note " + n + ": " + std::string(word) + " was " + value + " before the patch");
        break;
      case 1:
        Line(text, dice, "# old " + key + " = " + value);
        break;
      case 2:
        Line(text, dice, "");
        break;
      case 3:
        Line(text, dice, "words without an equals sign " + key);
        break;
      case 4:
        Line(text, dice, "\t  " + key + "   =   " + value + " " + std::string(word) + "  ");
        break;
      case 5:
        Line(text, dice, key + "=\"quoted " + std::string(word) + " " + value + "\"");
        break;
      default:
        Line(text, dice, key + "=" + value);
        break;
    }
  }
  if (dice.Roll(3) == 0) Line(text, dice, "");
}

}  // namespace

std::string HandEditedText(std::size_t text_bytes) {
  Dice dice;
  std::string text;
  text.reserve(text_bytes + 1024);
  Line(text, dice, "; Vorna launcher settings, edited by hand");
  Line(text, dice, "; keep a copy before changing anything");
  Line(text, dice, "stray=1");
  bool settings_written = false;
  for (std::uint32_t number = 0; text.size() < text_bytes; ++number) {
    // Tested only between sections, so the block never splits one: for 65536 bytes it goes in at
    // the first boundary at or past 32768.
    if (!settings_written && text.size() >= text_bytes / 2) {
      SettingsSection(text, dice);
      settings_written = true;
    }
    OtherSection(text, dice, number);
  }
  // Needed for small sizes: 0 skips the loop, and a single section can carry the text from below
  // half to past the end.
  if (!settings_written) SettingsSection(text, dice);
  return text;
}

std::string FileBytes(std::string_view utf8_text, FileEncoding encoding) {
  if (encoding == FileEncoding::Utf8) return std::string(utf8_text);
  return "\xFF\xFE" + launch::EncodeUtf16(utf8_text, false);
}

// The length follows from the defaults and the store's format, so a change to either also affects
// the 134 written in the header and in the benchmark name.
std::string FirstRunFile() {
  launch::IniStore store = launch::IniStore::Load(std::nullopt);
  launch::WriteSettings(store, launch::DesignedDefaults());
  return store.StoredBytes();
}

}  // namespace bench
