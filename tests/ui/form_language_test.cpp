// The window logic in another language: its own messages are translated, and nothing it stores or
// starts changes.
#include <gtest/gtest.h>

#include <string>

#include "support/launcher_folder.h"
#include "support/product_names.h"
#include "ui/fakes.h"
#include "ui/form.h"
#include "ui/texts.h"

namespace {

using launch::Setting;
using ui::Language;

// One launcher in its own folder whose form speaks `language`.
struct Launcher : fake::FormInFolder {
  explicit Launcher(Language language) : FormInFolder(" -x \"a b\"", language) {}

  // A first run, settings changed in the window, Launch, the close: what the file holds and what
  // the game got after its own path.
  void RunWithChangedSettings() {
    folder.PutGameBytes();
    form.FormCreate();
    view.values.SetFlag(Setting::Windowed, true);
    view.values.SetFlag(Setting::VSync, false);
    view.values.SetText(Setting::Resolution, "1280x720");
    view.values.SetText(Setting::Language, "japanese");
    form.Button1Click();
    ui::CloseAction action = ui::CloseAction::Free;
    form.FormClose(action);
  }
  std::string CommandAfterGame() const {
    return host.starts.at(0).command.substr(fake::Utf8(folder.Game()).size());
  }
};

TEST(FormLanguageTest, TheSettingsFileAndTheGamesCommandLineDoNotDependOnTheLanguage) {
  Launcher english(Language::English);
  english.RunWithChangedSettings();
  for (Language language : {Language::German, Language::Japanese, Language::TraditionalChinese}) {
    SCOPED_TRACE(std::string(ui::LanguageCode(language)));
    Launcher translated(language);
    // The first run's file, before anything changed, too.
    translated.form.FormCreate();
    Launcher fresh_english(Language::English);
    fresh_english.form.FormCreate();
    EXPECT_EQ(translated.folder.SettingsBytes(), fresh_english.folder.SettingsBytes());

    Launcher run(language);
    run.RunWithChangedSettings();
    EXPECT_EQ(run.folder.SettingsBytes(), english.folder.SettingsBytes());
    EXPECT_EQ(run.CommandAfterGame(), english.CommandAfterGame());
    EXPECT_EQ(run.form.RunParams, english.form.RunParams);
  }
  EXPECT_EQ(english.CommandAfterGame(),
            " -width 1280 -height 720 -60fps -language japanese -windowed -x \"a b\"");
}

TEST(FormLanguageTest, TheLaunchersOwnMessagesAreInItsLanguage) {
  for (Language language : {Language::English, Language::German, Language::Japanese}) {
    SCOPED_TRACE(std::string(ui::LanguageCode(language)));
    Launcher missing(language);
    missing.form.FormCreate();
    missing.form.Button1Click();
    ASSERT_EQ(missing.boxes.boxes.size(), 1u);
    EXPECT_EQ(missing.boxes.boxes[0].text,
              ui::Format(ui::Translate(language, ui::kMissingGameText), {test_support::kGame}));
    EXPECT_EQ(missing.boxes.boxes[0].caption, test_support::kCaption);  // the title is never translated
    EXPECT_NE(missing.boxes.boxes[0].text.find(test_support::kGame), std::string::npos);
    EXPECT_EQ(missing.boxes.boxes[0].text == test_support::kGameMissing, language == Language::English);

    Launcher refused(language);
    refused.folder.PutGameBytes();
    refused.form.FormCreate();
    refused.host.start_succeeds = false;
    refused.form.Button1Click();
    ASSERT_EQ(refused.boxes.boxes.size(), 1u);
    const std::string game = fake::Utf8(refused.folder.Game());
    EXPECT_EQ(refused.boxes.boxes[0].text,
              ui::Format(ui::Translate(language, ui::kStartFailureText), {game, refused.host.start_error}));
    EXPECT_NE(refused.boxes.boxes[0].text.find(game), std::string::npos);
    EXPECT_NE(refused.boxes.boxes[0].text.find(refused.host.start_error), std::string::npos);
  }
}

}  // namespace
