// The controls' accessible names and descriptions: the lists named by their setting, each hinted
// control described by its hint. What the window gives the system's annotation service, recorded in
// this process, and, where the system reads annotations back, what an assistive program reads from
// outside the launcher.
#include <windows.h>
// After windows.h.
#include <oleacc.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/win32/launcher_fixture.h"
#include "ui/win32/win32_toolkit.h"

namespace driver {
namespace {

// The system's accessibility as a client uses it, loaded at run time like the launcher loads it.
class Accessibility {
 public:
  Accessibility()
      : ole_(LoadLibraryW(L"ole32.dll")),
        oleaut_(LoadLibraryW(L"oleaut32.dll")),
        oleacc_(LoadLibraryW(L"oleacc.dll")) {
    if (const auto initialize = ui::ModuleFunction<decltype(&::CoInitializeEx)>(ole_, "CoInitializeEx"))
      initialize(nullptr, COINIT_APARTMENTTHREADED);
  }
  ~Accessibility() {
    for (HMODULE module : {oleacc_, oleaut_, ole_})
      if (module) FreeLibrary(module);
  }
  Accessibility(const Accessibility&) = delete;
  Accessibility& operator=(const Accessibility&) = delete;

  struct Properties {
    std::optional<std::wstring> name;
    std::optional<std::wstring> description;
  };

  // The name and description of `window`'s client object; nullopt for what it does not answer.
  Properties Of(HWND window) const {
    Properties properties;
    const auto from_window =
        ui::ModuleFunction<decltype(&::AccessibleObjectFromWindow)>(oleacc_, "AccessibleObjectFromWindow");
    if (!from_window) return properties;
    void* object = nullptr;
    if (FAILED(from_window(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, &object)) || !object)
      return properties;
    auto* accessible = static_cast<IAccessible*>(object);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (accessible->get_accName(self, &text) == S_OK) properties.name = Take(text);
    text = nullptr;
    if (accessible->get_accDescription(self, &text) == S_OK) properties.description = Take(text);
    accessible->Release();
    return properties;
  }

  // Annotates `window` through the system's annotation service; false where there is none.
  bool Annotate(HWND window, const wchar_t* name, const wchar_t* description) const {
    const auto create = ui::ModuleFunction<decltype(&::CoCreateInstance)>(ole_, "CoCreateInstance");
    void* object = nullptr;
    if (!create ||
        FAILED(create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &object)))
      return false;
    auto* services = static_cast<IAccPropServices*>(object);
    const bool set = SUCCEEDED(services->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT),
                                                        CHILDID_SELF, PROPID_ACC_NAME, name)) &&
                     SUCCEEDED(services->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT),
                                                        CHILDID_SELF, PROPID_ACC_DESCRIPTION, description));
    services->Release();
    return set;
  }

 private:
  std::wstring Take(BSTR text) const {
    std::wstring taken = text ? std::wstring(text) : std::wstring();
    if (const auto free = ui::ModuleFunction<decltype(&::SysFreeString)>(oleaut_, "SysFreeString"))
      free(text);
    return taken;
  }

  HMODULE ole_;
  HMODULE oleaut_;
  HMODULE oleacc_;
};

std::wstring Shown(const std::optional<std::wstring>& text) {
  return text ? L"\"" + *text + L"\"" : L"(none)";
}

struct Expected {
  std::string_view control;
  std::string_view name;  // empty: the control's own (its caption)
  std::string_view description;
};
// In the window's order; the group boxes and the button have neither.
constexpr Expected kExpected[] = {
    {"CheckBox1", "", "Enabling may work around some startup issues"},
    {"CheckBox2", "", "Performance may slightly improve if disabled"},
    {"CheckBox3", "", "Disabling may work around some startup issues"},
    {"CheckBox6", "", "Disable music in game"},
    {"ComboBox1", "Resolution", "Forces a specific window resolution"},
    {"ComboBox2", "FPS", "Lowering may improve frame rate consistency (press 0 to show FPS counter)"},
    {"ComboBox3", "Language", "Run game in the specified language"},
    {"CheckBox4", "", "Enable level editor in game + unlock all levels (press F11 to open editor)"},
    {"CheckBox5", "", "Don't show this window"},
};

// What the window asks of the annotation service, and whether the control still existed then.
struct Call {
  std::string what;
  HWND control;
  std::string name;
  std::string description;
  bool control_exists;
  bool operator==(const Call&) const = default;
};
void PrintTo(const Call& call, std::ostream* out) {
  *out << call.what << "(" << call.control << ", \"" << call.name << "\", \"" << call.description << "\")"
       << (call.control_exists ? "" : " on a destroyed control");
}

class RecordingAnnotations final : public ui::Annotations {
 public:
  explicit RecordingAnnotations(std::vector<Call>& calls) : calls_(calls) {}
  void Annotate(HWND control, std::string_view name, std::string_view description) override {
    calls_.push_back(
        {"Annotate", control, std::string(name), std::string(description), IsWindow(control) != FALSE});
  }
  void Clear(HWND control) override {
    calls_.push_back({"Clear", control, "", "", IsWindow(control) != FALSE});
  }

 private:
  std::vector<Call>& calls_;
};

struct NoEvents : ui::WindowEvents {
  void Showing() override {}
  void CloseRequested() override {}
  void LaunchClicked() override {}
};

// Each annotated control gets its name and description when the window is made, and they are taken
// back when the window goes, while the controls still exist.
TEST(AccessibleAnnotations, AreGivenWithTheControlsAndClearedBeforeTheControlsAreDestroyed) {
  std::vector<Call> calls;
  std::vector<HWND> controls;
  {
    ui::Win32Toolkit toolkit(GetModuleHandleW(nullptr), SW_HIDE,
                             std::make_unique<RecordingAnnotations>(calls));
    toolkit.Start();
    NoEvents events;
    toolkit.CreateWindow(events);
    const std::vector<HWND> windows = TopLevelWindows(GetCurrentProcessId(), kWindowClassWide);
    ASSERT_EQ(windows.size(), 1u);
    controls = Children(windows.front());
    ASSERT_EQ(controls.size(), std::size(kControlNames));
  }
  auto control = [&](std::string_view name) {
    for (std::size_t i = 0; i < std::size(kControlNames); ++i)
      if (kControlNames[i] == name) return controls[i];
    return HWND{};
  };
  std::vector<Call> expected;
  for (const Expected& e : kExpected)
    expected.push_back(
        {"Annotate", control(e.control), std::string(e.name), std::string(e.description), true});
  for (const Expected& e : kExpected) expected.push_back({"Clear", control(e.control), "", "", true});
  EXPECT_EQ(calls, expected);
  for (HWND gone : controls) EXPECT_FALSE(IsWindow(gone)) << "the window left a control behind";
}

// A window whose building fails part way (here the third annotation raises) is destroyed before
// any of its members: what it annotated is taken back while those controls exist, and no window or
// control is left behind.
TEST(AccessibleAnnotations, AWindowWhoseBuildingFailsClearsWhatItAnnotatedAndLeavesNothing) {
  class FailingAnnotations final : public ui::Annotations {
   public:
    explicit FailingAnnotations(std::vector<Call>& calls) : recording_(calls) {}
    void Annotate(HWND control, std::string_view name, std::string_view description) override {
      if (++annotated_ == 3) throw std::runtime_error("no annotation service");
      recording_.Annotate(control, name, description);
    }
    void Clear(HWND control) override { recording_.Clear(control); }

   private:
    RecordingAnnotations recording_;
    int annotated_ = 0;
  };
  std::vector<Call> calls;
  ui::Win32Toolkit toolkit(GetModuleHandleW(nullptr), SW_HIDE, std::make_unique<FailingAnnotations>(calls));
  toolkit.Start();
  NoEvents events;
  EXPECT_THROW(toolkit.CreateWindow(events), std::runtime_error);
  EXPECT_TRUE(TopLevelWindows(GetCurrentProcessId(), kWindowClassWide).empty());

  // Two given; each taken back, with the one whose annotation failed, while the controls exist.
  ASSERT_GE(calls.size(), 2u);
  std::vector<HWND> annotated;
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(calls[i].what, "Annotate");
    annotated.push_back(calls[i].control);
  }
  std::vector<HWND> cleared;
  for (std::size_t i = 2; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].what, "Clear");
    EXPECT_TRUE(calls[i].control_exists);
    EXPECT_FALSE(IsWindow(calls[i].control)) << "the window left a control behind";
    cleared.push_back(calls[i].control);
  }
  for (HWND control : annotated)
    EXPECT_NE(std::find(cleared.begin(), cleared.end(), control), cleared.end()) << "not taken back";
}

using AccessibilityTest = LauncherTest;

TEST_F(AccessibilityTest, ListsAreNamedByTheirSettingAndHintedControlsDescribedByTheirHint) {
  // First the launcher: a thread that has started COM owns a window of COM's that only answers
  // while the thread handles messages, which this test's thread does not.
  Start();
  const Accessibility accessibility;
  // Whether this system reads annotations back at all: a window of the test's own, annotated here.
  HWND probe = CreateWindowExW(0, L"Static", L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(probe, nullptr);
  const bool annotation_service = accessibility.Annotate(probe, L"probe name", L"probe description");
  const Accessibility::Properties probed = accessibility.Of(probe);
  DestroyWindow(probe);
  const bool annotations_read = probed.name == L"probe name" && probed.description == L"probe description";
  if (!annotations_read) {
    // What the system's own objects say instead, for the record; the recorded calls above are what
    // is judged on such a system.
    for (const Expected& control : kExpected) {
      const Accessibility::Properties read = accessibility.Of(Control(control.control));
      std::cout << "[ NOTE     ] " << control.control << ": name " << Utf8(Shown(read.name))
                << ", description " << Utf8(Shown(read.description)) << "\n";
    }
    GTEST_SKIP() << "this system does not read annotations back (the service "
                 << (annotation_service ? "accepts" : "refuses") << " them; a probe window reads name "
                 << Utf8(Shown(probed.name)) << ", description " << Utf8(Shown(probed.description)) << ")";
  }
  for (const Expected& control : kExpected) {
    SCOPED_TRACE(std::string(control.control));
    const Accessibility::Properties read = accessibility.Of(Control(control.control));
    EXPECT_EQ(read.name, control.name.empty() ? Text(Control(control.control)) : Wide(control.name));
    EXPECT_EQ(read.description, Wide(control.description));
  }
}

}  // namespace
}  // namespace driver
