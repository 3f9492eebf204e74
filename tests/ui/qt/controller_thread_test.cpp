// The controller reader's thread when its source or its handoff raises: the reading ends as it does
// without a controller library, and the program goes on.
#include "ui/qt/controller_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;

struct Seen {
  std::atomic<int> reads{0};
  std::atomic<int> handed_over{0};
  std::atomic<bool> source_gone{false};
};

class Source final : public ui::ControllerSource {
 public:
  Source(std::shared_ptr<Seen> seen, bool raises) : seen_(std::move(seen)), raises_(raises) {}
  ~Source() override { seen_->source_gone = true; }
  std::optional<ui::ControllerReading> Read() override {
    ++seen_->reads;
    if (raises_) throw std::runtime_error("the device went wrong");
    return ui::ControllerReading();
  }

 private:
  std::shared_ptr<Seen> seen_;
  bool raises_;
};

TEST(ControllerThread, ASourceOrAHandoffThatRaisesEndsTheReadingForGood) {
  struct Case {
    const char* name;
    bool source_raises;
    bool handoff_raises;
    int handed_over;  // before the reading ended
  };
  const Case cases[] = {
      {"the source", true, false, 0},
      {"the handoff", false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto seen = std::make_shared<Seen>();
    ui::ControllerThread reader(std::make_unique<Source>(seen, c.source_raises),
                                [seen, &c](const std::optional<ui::ControllerReading>&, ui::ControllerClock) {
                                  ++seen->handed_over;
                                  if (c.handoff_raises)
                                    throw std::runtime_error("the window's queue is full");
                                });
    reader.Want(true);
    // The thread lets go of its source once it has ended (a limit, not a measure).
    ASSERT_TRUE(test_support::WaitUntil([&] { return seen->source_gone.load(); }, 10s));
    EXPECT_EQ(seen->reads, 1);
    EXPECT_EQ(seen->handed_over, c.handed_over);
  }
}

}  // namespace
