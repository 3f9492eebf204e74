// The launcher under random player input: clicks, double clicks and keys on the window and on its
// boxes, and the window's close, with and without the game.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "launch/product.h"
#include "tools/stub_report.h"
#include "ui/random_input.h"
#include "ui/win32/launcher_fixture.h"

namespace driver {
namespace {

using RandomInputTest = LauncherTest;

// Whatever the input does, the launcher ends with exit code 0 or still runs, starts the game at most
// once, and leaves a whole settings file. VORNA_RANDOM_SEED replays the seed that a failure printed.
TEST_F(RandomInputTest, StartsTheGameAtMostOnceAndLeavesTheSettingsWhole) {
  const unsigned seed = test_support::RandomInputSeed();
  std::mt19937 random(seed);
  const auto number = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const UINT keys[] = {VK_TAB, VK_SPACE, VK_RETURN, VK_ESCAPE, VK_UP, VK_DOWN, VK_F4, VK_BACK, '1', 'X'};

  for (int run = 0; run < 4; ++run) {
    const bool game = run % 2 == 0;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run) +
                 (game ? ", with the game" : ", without the game"));
    for (const fs::path& name : {fs::path(stub::kStartsName), fs::path(stub::kReportName),
                                 fs::path(launch::kGameFileName), folder_.Settings().filename()})
      fs::remove(folder_.Path() / name);
    if (game) folder_.PutGame(StubGameExe());
    WriteBytes(folder_.Settings(), SettingsText());
    Start();
    const DWORD launcher = launcher_->Id();
    std::vector<HWND> targets = Children(window_);
    targets.push_back(window_);

    for (int action = 0; action < 300 && launcher_->Running(); ++action) {
      // A box of the launcher's takes the input meant for it, and some of the rest.
      HWND box = nullptr;
      for (HWND window : TopLevelWindows(launcher, L"#32770"))
        if (IsWindowVisible(window)) box = window;
      std::vector<HWND> box_parts = box ? Children(box) : std::vector<HWND>{};
      HWND target =
          !box_parts.empty() && number(0, 1) == 0
              ? box_parts[static_cast<std::size_t>(number(0, static_cast<int>(box_parts.size()) - 1))]
              : targets[static_cast<std::size_t>(number(0, static_cast<int>(targets.size()) - 1))];
      const int kind = number(0, 19);
      if (kind < 10) {
        RECT area{};
        GetClientRect(target, &area);
        const POINT point{number(0, std::max<int>(0, area.right - 1)),
                          number(0, std::max<int>(0, area.bottom - 1))};
        PostClicks(target, point, kind < 8 ? 1 : 2, std::chrono::milliseconds(number(1, 40)));
      } else if (kind < 19) {
        HWND focus = FocusOf(window_);
        PressKey(focus ? focus : window_, keys[static_cast<std::size_t>(number(0, std::size(keys) - 1))]);
      } else {
        PressAltKey(window_, VK_F4);  // the window's close
      }
      Sleep(static_cast<DWORD>(number(0, 19)));
    }

    if (!launcher_->Running()) {
      EXPECT_EQ(launcher_->WaitForExit(), 0u);
    }
    launcher_.reset();  // still running is allowed: it ends here (a store ends whole even then)
    ASSERT_TRUE(AwaitGamesEnded(launcher));
    EXPECT_LE(stub::StartsBeside(folder_.Path()), game ? 1 : 0);
    if (fs::exists(folder_.Settings())) {
      EXPECT_TRUE(test_support::IsWholeSettingsFile(ReadBytes(folder_.Settings())))
          << ReadBytes(folder_.Settings());
    }
  }
}

}  // namespace
}  // namespace driver
