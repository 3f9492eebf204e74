/*
 * Passes names and descriptions of controls to the accessibility service through COM, whose entry
 * points are looked up in ole32.dll at run time. Annotate creates the service on first use through
 * Services(), Clear works only with one that exists, and the destructor undoes the setup. COM is
 * initialised per thread, so the first Annotate and the destruction belong on the same thread.
 */
#include "ui/win32/annotations.h"

// After windows.h.
#include <oleacc.h>

#include <iterator>

#include "system/win32/utf16.h"

namespace ui {
namespace {

class SystemAnnotations final : public Annotations {
 public:
  SystemAnnotations() = default;
  // The order matters: the interface is released while COM is still up, and ole32.dll is freed
  // last because CoUninitialize lives in it.
  ~SystemAnnotations() override {
    if (services_) services_->Release();
    if (initialized_)
      if (const auto uninitialize = ModuleFunction<decltype(&::CoUninitialize)>(ole_, "CoUninitialize"))
        uninitialize();
    if (ole_) FreeLibrary(ole_);
  }
  SystemAnnotations(const SystemAnnotations&) = delete;
  SystemAnnotations& operator=(const SystemAnnotations&) = delete;

  void Annotate(HWND control, std::string_view name, std::string_view description) override {
    if (!Services()) return;
    Set(control, PROPID_ACC_NAME, name);
    Set(control, PROPID_ACC_DESCRIPTION, description);
  }

  // Does not go through Services(), so clearing never loads COM; without a service nothing was
  // annotated.
  void Clear(HWND control) override {
    if (!services_) return;
    MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
    services_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties,
                              static_cast<int>(std::size(properties)));
  }

 private:
  IAccPropServices* Services() {
    if (loaded_) return services_;
    // Set before the attempt, so a failure is remembered and later calls return null without
    // trying again.
    loaded_ = true;
    ole_ = LoadLibraryW(L"ole32.dll");
    const auto initialize = ModuleFunction<decltype(&::CoInitializeEx)>(ole_, "CoInitializeEx");
    const auto create = ModuleFunction<decltype(&::CoCreateInstance)>(ole_, "CoCreateInstance");
    if (!initialize || !create) return nullptr;
    // S_FALSE (COM already initialised on this thread) counts as success and needs its
    // CoUninitialize too. A failure such as RPC_E_CHANGED_MODE must not be balanced, yet the
    // creation below is still tried, since COM is then already running here.
    initialized_ = SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
    void* services = nullptr;
    if (SUCCEEDED(
            create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &services)))
      services_ = static_cast<IAccPropServices*>(services);
    return services_;
  }

  void Set(HWND control, const MSAAPROPID& property, std::string_view text) {
    // An empty string set as the property would replace the control's own text with nothing, so it
    // is skipped.
    if (!text.empty())
      services_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property,
                                sys::ToUtf16(text).c_str());
  }

  bool loaded_ = false;
  HMODULE ole_ = nullptr;
  bool initialized_ = false;
  IAccPropServices* services_ = nullptr;
};

}  // namespace

std::unique_ptr<Annotations> MakeSystemAnnotations() { return std::make_unique<SystemAnnotations>(); }

}  // namespace ui
