// The controls' accessible names and descriptions as an assistive program reads them from outside
// the launcher: the lists named by their setting, each hinted control described by its hint.
#include <windows.h>
// After windows.h.
#include <oleacc.h>

#include <iostream>
#include <optional>
#include <string>

#include "ui/win32/launcher_fixture.h"

namespace driver {
namespace {

// The system's accessibility as a client uses it, loaded at run time like the launcher loads it.
class Accessibility {
 public:
  Accessibility()
      : ole_(LoadLibraryW(L"ole32.dll")),
        oleaut_(LoadLibraryW(L"oleaut32.dll")),
        oleacc_(LoadLibraryW(L"oleacc.dll")) {
    if (const auto initialize = Get<HRESULT(WINAPI*)(void*, DWORD)>(ole_, "CoInitializeEx"))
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
        Get<HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**)>(oleacc_, "AccessibleObjectFromWindow");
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
    const auto create =
        Get<HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**)>(ole_, "CoCreateInstance");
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
  template <typename Function>
  static Function Get(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                  : nullptr;
  }
  std::wstring Take(BSTR text) const {
    std::wstring taken = text ? std::wstring(text) : std::wstring();
    if (const auto free = Get<void(WINAPI*)(BSTR)>(oleaut_, "SysFreeString")) free(text);
    return taken;
  }

  HMODULE ole_;
  HMODULE oleaut_;
  HMODULE oleacc_;
};

std::wstring Shown(const std::optional<std::wstring>& text) {
  return text ? L"\"" + *text + L"\"" : L"(none)";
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
  struct Expected {
    std::string_view control;
    std::wstring_view name;  // empty: the control's own (its caption)
    std::wstring_view description;
  };
  const Expected expected[] = {
      {"CheckBox1", L"", L"Enabling may work around some startup issues"},
      {"CheckBox2", L"", L"Performance may slightly improve if disabled"},
      {"CheckBox3", L"", L"Disabling may work around some startup issues"},
      {"CheckBox6", L"", L"Disable music in game"},
      {"ComboBox1", L"Resolution", L"Forces a specific window resolution"},
      {"ComboBox2", L"FPS", L"Lowering may improve frame rate consistency (press 0 to show FPS counter)"},
      {"ComboBox3", L"Language", L"Run game in the specified language"},
      {"CheckBox4", L"", L"Enable level editor in game + unlock all levels (press F11 to open editor)"},
      {"CheckBox5", L"", L"Don't show this window"},
  };
  if (!annotations_read) {
    // What the system's own objects say instead, for the record; nothing here can be judged.
    for (const Expected& control : expected) {
      const Accessibility::Properties read = accessibility.Of(Control(control.control));
      std::cout << "[ NOTE     ] " << control.control << ": name " << Utf8(Shown(read.name))
                << ", description " << Utf8(Shown(read.description)) << "\n";
    }
    GTEST_SKIP() << "this system does not read annotations back (the service "
                 << (annotation_service ? "accepts" : "refuses") << " them; a probe window reads name "
                 << Utf8(Shown(probed.name)) << ", description " << Utf8(Shown(probed.description)) << ")";
  }
  for (const Expected& control : expected) {
    SCOPED_TRACE(std::string(control.control));
    const Accessibility::Properties read = accessibility.Of(Control(control.control));
    EXPECT_EQ(read.name, control.name.empty() ? Text(Control(control.control)) : std::wstring(control.name));
    EXPECT_EQ(read.description, std::wstring(control.description));
  }
}

}  // namespace
}  // namespace driver
