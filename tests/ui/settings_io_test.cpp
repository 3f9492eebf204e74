#include "ui/settings_io.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "launch/error.h"
#include "launch/settings.h"
#include "support/error_of.h"
#include "support/temp_folder.h"
#include "ui/fakes.h"

namespace ui {
namespace {

using launch::LaunchSettings;
using launch::Setting;
using test_support::ErrorOf;
using test_support::ReadBytes;
using test_support::WriteBytes;

using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

// The last line gets its CR LF too, and an empty string becomes a blank line: {"k=v", ""} gives
// "k=v\r\n\r\n".
std::string Crlf(const Lines& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string DataFile(const std::string& name) { return ReadBytes(std::string(VORNA_TEST_DATA) + "/" + name); }

// The designed defaults with `change` applied.
LaunchSettings Defaults(const std::function<void(LaunchSettings&)>& change = {}) {
  LaunchSettings settings = launch::DesignedDefaults();
  // The default argument is an empty std::function, and calling one throws std::bad_function_call.
  if (change) change(settings);
  return settings;
}

class SettingsIoTest : public ::testing::Test {
 protected:
  // The launcher's operations on the settings file at `path`, with no player's file.
  void Read(ui::View& view, const std::string& path) {
    ui::ReadSettings(view, SettingsFile(disk_, path, ""));
  }
  void Write(const ui::View& view, const std::string& path) {
    SettingsFile file(disk_, path, "");
    ui::WriteSettings(view, file);
  }
  void FirstRun(ui::View& view, const std::string& path) {
    SettingsFile file(disk_, path, "");
    ui::ApplyFirstRunRule(view, file);
  }

  fake::Log log_;
  fake::FakeDisk disk_;
  // Must stay declared before ini_, whose initializer uses it; members are initialized in
  // declaration order.
  test_support::TempFolder dir_;
  const std::string ini_ = dir_ / "launcher.ini";
};

// ---- golden files: a launcher session (ReadSettings at start, WriteSettings at close) ----

struct GoldenCase {
  const char* name;     // tests/data/NAME.ini becomes NAME.expected.ini
  // Compared as a whole, so a setting not named in a case must still hold its default after the
  // read.
  LaunchSettings read;  // what ReadSettings loads into controls that hold the designed defaults
  std::function<void(LaunchSettings&)> user = nullptr;  // what the user changes before the close
};

TEST_F(SettingsIoTest, ASessionRewritesTheFileAsTheGoldenFileSays) {
  const GoldenCase cases[] = {
      {"hand_edited", Defaults([](LaunchSettings& s) {
         s.SetFlag(Setting::Windowed, true);
         s.SetFlag(Setting::VSync, false);
         s.SetText(Setting::Resolution, "1280x720");
         s.SetText(Setting::Language, "");
       })},
      {"utf16le", Defaults([](LaunchSettings& s) {
         s.SetFlag(Setting::Windowed, true);
         s.SetText(Setting::Language,
                   "\xC4\x8D"
                   "e\xC5\xA1tina");
         s.SetText(Setting::FPS, "30fps");
       })},
      {"utf16be", Defaults([](LaunchSettings& s) {
         s.SetFlag(Setting::Windowed, true);
         s.SetText(Setting::Language,
                   "\xC4\x8D"
                   "e\xC5\xA1tina");
         s.SetText(Setting::FPS, "30fps");
       })},
      {"utf8_bom", Defaults([](LaunchSettings& s) { s.SetText(Setting::Resolution, "1280x720"); })},
      {"cr_only", Defaults([](LaunchSettings& s) {
         s.SetFlag(Setting::Windowed, true);
         s.SetFlag(Setting::VSync, false);
         s.SetFlag(Setting::NoMusic, true);
       })},
      {"lf_only", Defaults([](LaunchSettings& s) {
         s.SetFlag(Setting::Autostart, true);
         s.SetText(Setting::FPS, "20fps");
       })},
      {"language_blanks", Defaults(),
       [](LaunchSettings& s) {
         s.SetText(Setting::Resolution, "  800x600 ");
         s.SetText(Setting::Language, " english ");
       }},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(ini_, DataFile(std::string(c.name) + ".ini"));
    fake::FakeView view(log_);
    Read(view, ini_);
    EXPECT_EQ(view.values, c.read);
    if (c.user) c.user(view.values);
    Write(view, ini_);
    EXPECT_EQ(ReadBytes(ini_), DataFile(std::string(c.name) + ".expected.ini"));
    EXPECT_EQ(test_support::FolderNames(dir_.Path()), Names{"launcher.ini"});
  }
}

TEST_F(SettingsIoTest, ALanguageWithBlanksIsReadBackTrimmed) {
  WriteBytes(ini_, DataFile("language_blanks.expected.ini"));
  fake::FakeView view(log_);
  Read(view, ini_);
  EXPECT_EQ(view.values.Text(Setting::Resolution), "800x600");
  EXPECT_EQ(view.values.Text(Setting::Language), "english");
}

// ---- the edge cases of one session, as file in and file out ----

TEST_F(SettingsIoTest, ASessionReadsAndRewritesTheEdgeCases) {
  struct Case {
    const char* what;
    std::string file;
    LaunchSettings read;
    Lines written;
  };
  const Lines others = {"VSync=1",   "PostProcess=1",        "DevMode=0", "Autostart=0",
                        "NoMusic=0", "Resolution=1920x1080", "FPS=60fps", "Language=english"};
  auto with_others = [&](Lines head, Lines tail = {}) {
    Lines lines = std::move(head);
    lines.insert(lines.end(), others.begin(), others.end());
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
  };
  const Case cases[] = {
      {"names in another letter case are found and kept", "[SETTINGS]\nwindowed=1\n",
       Defaults([](LaunchSettings& s) { s.SetFlag(Setting::Windowed, true); }),
       with_others({"[SETTINGS]", "windowed=1"})},
      {"a line without = is no key", "[Settings]\nWindowed\n", Defaults(),
       with_others({"[Settings]", "=Windowed", "Windowed=0"})},
      {"a header with text after it is none", "[Settings] ; main\nWindowed=1\n", Defaults(),
       with_others({"[Settings]", "Windowed=0"})},
      {"only the first of two sections counts",
       "[Settings]\nFPS=30fps\n[Settings]\nWindowed=1\nFPS=20fps\n",
       Defaults([](LaunchSettings& s) { s.SetText(Setting::FPS, "30fps"); }),
       {"[Settings]", "FPS=30fps", "Windowed=0", "VSync=1", "PostProcess=1", "DevMode=0", "Autostart=0",
        "NoMusic=0", "Resolution=1920x1080", "Language=english", "", "[Settings]", "Windowed=1",
        "FPS=20fps"}},
      {"only the first of two keys counts", "[Settings]\nWindowed=1\nWindowed=0\n",
       Defaults([](LaunchSettings& s) { s.SetFlag(Setting::Windowed, true); }),
       with_others({"[Settings]", "Windowed=1", "Windowed=0"})},
      {"quotes read away stay away",
       "[Settings]\nResolution=\"800x600\"\nLanguage='english'\n",
       Defaults([](LaunchSettings& s) { s.SetText(Setting::Resolution, "800x600"); }),
       {"[Settings]", "Resolution=800x600", "Language=english", "Windowed=0", "VSync=1", "PostProcess=1",
        "DevMode=0", "Autostart=0", "NoMusic=0", "FPS=60fps"}},
      {"an empty flag keeps the box",
       "[Settings]\nVSync=\nWindowed=''\n",
       Defaults(),
       {"[Settings]", "VSync=1", "Windowed=0", "PostProcess=1", "DevMode=0", "Autostart=0", "NoMusic=0",
        "Resolution=1920x1080", "FPS=60fps", "Language=english"}},
      {"a missing Settings section is appended",
       "[Other]\nk=v\n",
       Defaults(),
       {"[Other]", "k=v", "", "[Settings]", "Windowed=0", "VSync=1", "PostProcess=1", "DevMode=0",
        "Autostart=0", "NoMusic=0", "Resolution=1920x1080", "FPS=60fps", "Language=english"}},
      {"[ Settings ] is another section",
       "[ Settings ]\nWindowed=1\n",
       Defaults(),
       {"[ Settings ]", "Windowed=1", "", "[Settings]", "Windowed=0", "VSync=1", "PostProcess=1", "DevMode=0",
        "Autostart=0", "NoMusic=0", "Resolution=1920x1080", "FPS=60fps", "Language=english"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(ini_, c.file);
    fake::FakeView view(log_);
    Read(view, ini_);
    EXPECT_EQ(view.values, c.read);
    Write(view, ini_);
    EXPECT_EQ(ReadBytes(ini_), Crlf(c.written));
  }
}

// ---- the first-run rule ----

TEST_F(SettingsIoTest, FirstRunCreatesThe134ByteFileAndShowsTheDefaults) {
  fake::FakeView view(log_);
  FirstRun(view, ini_);
  EXPECT_EQ(ReadBytes(ini_), DataFile("first_run.expected.ini"));
  EXPECT_EQ(ReadBytes(ini_).size(), 134u);
  EXPECT_EQ(view.values, launch::DesignedDefaults());
  EXPECT_EQ(view.sets, 9);  // ReadSettings ran after the file was written
}

TEST_F(SettingsIoTest, FirstRunCreatesTheMissingFolders) {
  const std::string path = dir_ / ("Games" + test_support::kSep + "launcher.ini");
  fake::FakeView view(log_);
  FirstRun(view, path);
  EXPECT_EQ(ReadBytes(path), DataFile("first_run.expected.ini"));
}

TEST_F(SettingsIoTest, AnExistingFileIsNeverReplacedAtStart) {
  const std::string files[] = {"", "[Other]\nk=v\n", DataFile("hand_edited.ini")};
  for (const std::string& file : files) {
    WriteBytes(ini_, file);
    fake::FakeView view(log_);
    FirstRun(view, ini_);
    EXPECT_EQ(ReadBytes(ini_), file);
  }
  // The empty file gets the nine keys at the close.
  WriteBytes(ini_, "");
  fake::FakeView view(log_);
  FirstRun(view, ini_);
  EXPECT_EQ(view.values, launch::DesignedDefaults());
  Write(view, ini_);
  EXPECT_EQ(ReadBytes(ini_), DataFile("first_run.expected.ini"));
}

TEST_F(SettingsIoTest, AFolderAtTheSettingsPathEndsTheRuleBeforeReadSettings) {
  std::filesystem::create_directory(test_support::FsPath(ini_));
  fake::FakeView view(log_);
  const std::string message = ErrorOf([&] { FirstRun(view, ini_); });
  EXPECT_TRUE(message.starts_with("Unable to create file \"" + ini_ + "\": ")) << message;
  EXPECT_GT(message.size(), ("Unable to create file \"" + ini_ + "\": ").size());
  EXPECT_EQ(view.sets, 0);
  EXPECT_TRUE(std::filesystem::is_directory(test_support::FsPath(ini_)));
}

// ---- failures of the operations ----

TEST_F(SettingsIoTest, AReadOnlyFileIsReadButEveryCloseFails) {
  WriteBytes(ini_, DataFile("hand_edited.ini"));
  test_support::SetReadOnly(ini_, true);
  fake::FakeView view(log_);
  Read(view, ini_);
  EXPECT_TRUE(view.values.Flag(Setting::Windowed));
  for (int close = 0; close < 2; ++close) {
    const std::string message = ErrorOf([&] { Write(view, ini_); });
    EXPECT_TRUE(message.starts_with("Unable to create file \"" + ini_ + "\": ")) << message;
    EXPECT_EQ(ReadBytes(ini_), DataFile("hand_edited.ini"));
  }
  EXPECT_EQ(test_support::FolderNames(dir_.Path()), Names{"launcher.ini"});
}

TEST_F(SettingsIoTest, AFolderThatCannotBeCreatedFailsTheClose) {
  WriteBytes(dir_ / "Games", "a file, not a folder");
  const std::string folder = dir_ / ("Games" + test_support::kSep);
  const fake::FakeView view(log_);
  // With the system's text for a file in the way (the system tests hold it exactly).
  const std::string message = ErrorOf([&] { Write(view, folder + "launcher.ini"); });
  const std::string form = "Could not create directory \"" + folder + "\": ";
  EXPECT_TRUE(message.starts_with(form) && message.size() > form.size()) << message;
}

TEST_F(SettingsIoTest, AnUnreadableFileChangesNoControlAndWritesNothing) {
  WriteBytes(ini_, "[Settings]\r\nFPS=30fps\r\n");
  disk_.unreadable_files.insert(ini_);
  fake::FakeView view(log_);
  view.values = Defaults([](LaunchSettings& s) { s.SetText(Setting::FPS, "12fps"); });
  const std::string prefix = "Unable to open file \"" + ini_ + "\": ";
  std::string message = ErrorOf([&] { Read(view, ini_); });
  EXPECT_TRUE(message.starts_with(prefix)) << message;
  EXPECT_EQ(view.sets, 0);
  message = ErrorOf([&] { Write(view, ini_); });
  EXPECT_TRUE(message.starts_with(prefix)) << message;
  EXPECT_EQ(ReadBytes(ini_), "[Settings]\r\nFPS=30fps\r\n");
  EXPECT_EQ(test_support::FolderNames(dir_.Path()), Names{"launcher.ini"});
}

// ---- each operation sees the file as it is on disk ----

TEST_F(SettingsIoTest, AHandEditWhileTheWindowIsOpenSurvivesTheClose) {
  WriteBytes(ini_, DataFile("first_run.expected.ini"));
  fake::FakeView view(log_);
  Read(view, ini_);
  view.values.SetText(Setting::FPS, "30fps");
  WriteBytes(ini_, "; mine\n[Settings]\nFPS=10fps\nMods=on\n[Keys]\njump=space\n");
  Write(view, ini_);
  EXPECT_EQ(ReadBytes(ini_), Crlf({"; mine", "[Settings]", "FPS=30fps", "Mods=on", "Windowed=0", "VSync=1",
                                   "PostProcess=1", "DevMode=0", "Autostart=0", "NoMusic=0",
                                   "Resolution=1920x1080", "Language=english", "", "[Keys]", "jump=space"}));
}

}  // namespace
}  // namespace ui
