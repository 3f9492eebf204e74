/*
 * Attaches names and descriptions to window controls through a COM service that is created on
 * first use and kept for later calls. Annotating goes through the step that loads the service,
 * while clearing uses it only if it is already there. Destruction undoes the loading in reverse,
 * and has to happen on the thread that annotated first, because COM is initialised and ended per
 * thread.
 */
#include "ui/win32/annotations.h"

// After windows.h.
#include <oleacc.h>

#include <iterator>

#include "system/win32/handles.h"
#include "system/win32/system_library.h"
#include "system/win32/utf16.h"

namespace ui {
namespace {

class SystemAnnotations final : public Annotations {
 public:
  SystemAnnotations() = default;
  // The service goes before COM ends on this thread, and COM ends before its library is freed.
  ~SystemAnnotations() override {
    services_.reset();
    if (initialized_)
      if (const auto uninitialize = ModuleFunction<decltype(&::CoUninitialize)>(ole_.get(), "CoUninitialize"))
        uninitialize();
  }
  SystemAnnotations(const SystemAnnotations&) = delete;
  SystemAnnotations& operator=(const SystemAnnotations&) = delete;

  void Annotate(HWND control, std::string_view name, std::string_view description) override {
    if (!Services()) return;
    Set(control, PROPID_ACC_NAME, name);
    Set(control, PROPID_ACC_DESCRIPTION, description);
  }

  void Clear(HWND control) override {
    // Asks the member rather than Services(), so that clearing never loads COM.
    if (!services_) return;
    MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
    // The object and child ids must be those that Set used, or the properties stay on the control.
    services_.get()->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties,
                                    static_cast<int>(std::size(properties)));
  }

 private:
  IAccPropServices* Services() {
    if (loaded_) return services_.get();
    // Set before the attempt, so a failure is remembered too: later calls get null and do not try
    // again.
    loaded_ = true;
    ole_ = sys::LoadSystemLibrary(L"ole32.dll");
    const auto initialize = ModuleFunction<decltype(&::CoInitializeEx)>(ole_.get(), "CoInitializeEx");
    const auto create = ModuleFunction<decltype(&::CoCreateInstance)>(ole_.get(), "CoCreateInstance");
    if (!initialize || !create) return nullptr;
    // S_FALSE, for a thread already initialised, counts as success and needs its CoUninitialize as
    // well; a failure must not be balanced by one.
    initialized_ = SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
    void* services = nullptr;
    // Tried even if initialising failed, since the thread may already have COM in another mode.
    if (SUCCEEDED(
            create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &services)))
      services_.reset(static_cast<IAccPropServices*>(services));
    return services_.get();
  }

  void Set(HWND control, const MSAAPROPID& property, std::string_view text) {
    // The converted string is a temporary that lives until the call returns.
    if (!text.empty())
      services_.get()->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property,
                                      sys::ToUtf16(text).c_str());
  }

  bool loaded_ = false;
  sys::UniqueModule ole_;
  bool initialized_ = false;
  sys::UniqueCom<IAccPropServices> services_;
};

}  // namespace

std::unique_ptr<Annotations> MakeSystemAnnotations() { return std::make_unique<SystemAnnotations>(); }

}  // namespace ui
