// Loading XInput off the window's thread, in this process: what the loading thread finds is owned
// until the window takes it, and freed with the last owner when the window is gone first.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "ui/win32/driver.h"
#include "ui/win32/xinput_controller.h"

namespace driver {
namespace {

constexpr UINT kLoaded = WM_APP + 1;

// Whether the loading thread's wake-up is waiting in this thread's queue for `window`.
bool WakeUpWaiting(HWND window) {
  MSG message{};
  return PeekMessageW(&message, window, kLoaded, kLoaded, PM_NOREMOVE) != FALSE;
}

bool XInputLoaded() { return GetModuleHandleW(L"xinput1_4.dll") || GetModuleHandleW(L"xinput9_1_0.dll"); }

TEST(XInputLoading, WhatTheThreadFoundIsFreedWithItsLastOwner) {
  ASSERT_FALSE(XInputLoaded()) << "this process has XInput loaded already";
  struct Case {
    const char* name;
    bool window_gone_first;  // destroyed with the wake-up still in the queue
  };
  for (const Case& c : {Case{"the window takes it", false}, Case{"the window is gone first", true}}) {
    SCOPED_TRACE(c.name);
    HWND window = CreateWindowExW(0, L"Static", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    {
      ui::XInputController controller;
      controller.StartLoading(window, kLoaded);
      ASSERT_TRUE(WaitFor([&] { return WakeUpWaiting(window); }))
          << "the loading thread never woke the window";
      if (c.window_gone_first) {
        DestroyWindow(window);  // the wake-up goes with it, never handled
      } else {
        MSG message{};
        ASSERT_TRUE(PeekMessageW(&message, window, kLoaded, kLoaded, PM_REMOVE));
        controller.Loaded();
        EXPECT_TRUE(XInputLoaded()) << "the window did not keep what the thread found";
        EXPECT_EQ(controller.Read(), std::nullopt);  // no controller plugged in
        DestroyWindow(window);
      }
    }
    // The thread may still be letting go of its share (a limit, not a measure).
    EXPECT_TRUE(WaitFor([] { return !XInputLoaded(); })) << "XInput was left loaded";
  }
}

}  // namespace
}  // namespace driver
