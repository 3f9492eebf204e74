#include "ui/barrier.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace {

TEST(RunCaught, AnswersWhetherTheBodyReturnedAndKeepsTheErrorsMessage) {
  struct Case {
    const char* name;
    std::function<void()> body;
    bool returned;
    const char* message;  // what *message holds after (it held "before" on entry)
  };
  const Case cases[] = {
      {"returns", [] {}, true, "before"},
      {"std::exception", [] { throw std::runtime_error("disk on fire"); }, false, "disk on fire"},
      {"bad_alloc", [] { throw std::bad_alloc(); }, false, std::bad_alloc().what()},
      {"not a std::exception", [] { throw 42; }, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message = "before";
    EXPECT_EQ(ui::RunCaught(c.body, &message), c.returned);
    EXPECT_EQ(message, c.message);
    // Without a place for the message the answer is the same.
    EXPECT_EQ(ui::RunCaught(c.body), c.returned);
  }
}

}  // namespace
