/*
 * Win32 side of the test helpers: runs child processes, sets environment variables and interprets
 * the stub game's reports. A Child starts its program on construction, and the waited flag tells
 * Kill and the destructor whether anything is left to end. An InheritableObject announces its
 * handle value through the environment, so it must exist before the stub is started and stay alive
 * until SeenBy has compared the report with it.
 */
#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <thread>

#include "launch/arguments.h"
#include "system/support.h"
#include "system/win32/utf16.h"

namespace test {

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle) CloseHandle(handle);
  }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

}  // namespace

struct Child::State {
  UniqueHandle process;
  bool waited = false;
};

Child::Child(const fs::path& program, const std::vector<std::string>& arguments) : state_(new State) {
  std::vector<std::string> words{Utf8(program)};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // CreateProcessW may write into the command line it is given, hence a modifiable string passed
  // through data().
  std::wstring command = sys::ToUtf16(launch::JoinCommandLine(words));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Under wine, starting many programs at once now and then fails with ERROR_INTERNAL_ERROR and
  // succeeds when asked again; Windows does not answer so. Only that error is asked again.
  for (int attempt = 1;; ++attempt) {
    // TRUE lets the child inherit each inheritable handle of this process, which is how an
    // InheritableObject reaches it. The null environment passes on the current one, including what
    // SetVariable changed.
    if (CreateProcessW(program.wstring().c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &info))
      break;
    const DWORD error = GetLastError();
    // The fifth failure throws, so a start is delayed by at most four pauses, 200 ms in all.
    if (error != ERROR_INTERNAL_ERROR || attempt == 5)
      throw std::runtime_error("cannot start " + words[0] + ": " + std::to_string(error));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  CloseHandle(info.hThread);
  state_->process.reset(info.hProcess);
}

Child::~Child() {
  // TerminateProcess only begins the ending, so the destructor also waits; afterwards the child no
  // longer runs.
  if (!state_->waited) {
    Kill();
    Wait();
  }
}

int Child::Wait() {
  // The handle stays open after the wait, so a second call returns the same code. Codes above
  // INT_MAX come out negative: 0xC0000005 gives -1073741819.
  WaitForSingleObject(state_->process.get(), INFINITE);
  state_->waited = true;
  DWORD code = 0;
  GetExitCodeProcess(state_->process.get(), &code);
  return static_cast<int>(code);
}

void Child::Kill() {
  // A child ended here makes Wait return 99. After a Wait this does nothing.
  if (!state_->waited) TerminateProcess(state_->process.get(), 99);
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  // A null value removes the variable. The converted temporaries live until the end of the full
  // expression, so both pointers stay valid during the call.
  SetEnvironmentVariableW(sys::ToUtf16(name).c_str(), value ? sys::ToUtf16(*value).c_str() : nullptr);
}

// The pipe's write end is duplicated many times over so that the inheritable copy gets a handle value
// far above those of a fresh process: a stub that finds it open holds this very handle.
struct InheritableObject::State {
  UniqueHandle read_end;
  UniqueHandle write_end;
  std::vector<UniqueHandle> padding;
  UniqueHandle inheritable;
};

InheritableObject::InheritableObject() : state_(new State) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  // Null security attributes make both ends non-inheritable, leaving the last duplicate as the
  // only handle made here that a child receives.
  if (!CreatePipe(&read_end, &write_end, nullptr, 0)) throw std::runtime_error("no pipe");
  state_->read_end.reset(read_end);
  state_->write_end.reset(write_end);
  const HANDLE self = GetCurrentProcess();
  for (int i = 0; i < 512; ++i) {
    HANDLE copy = nullptr;
    DuplicateHandle(self, write_end, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    // Keeping each copy open stops its value from being handed out again. Handle values are
    // multiples of four, so 512 open ones reach at least 2048.
    state_->padding.emplace_back(copy);
  }
  HANDLE inheritable = nullptr;
  if (!DuplicateHandle(self, write_end, self, &inheritable, 0, TRUE, DUPLICATE_SAME_ACCESS))
    throw std::runtime_error("no inheritable handle");
  state_->inheritable.reset(inheritable);
  SetVariable(stub::kHandleVariable, std::to_string(reinterpret_cast<std::uintptr_t>(inheritable)));
}

InheritableObject::~InheritableObject() { SetVariable(stub::kHandleVariable, std::nullopt); }

bool InheritableObject::SeenBy(const stub::Report& report) const {
  // The value alone proves nothing, since the stub reports the number it was told even when
  // closed; it must also have found it open.
  return report.handle &&
         static_cast<std::uintptr_t>(*report.handle) ==
             reinterpret_cast<std::uintptr_t>(state_->inheritable.get()) &&
         report.handle_open;
}

bool GameReceivesCommandText() { return true; }

bool LeadsItsOwnGroup(const stub::Report& report) { return report.new_group.value_or(false); }

bool ProcessGone(long pid) {
  const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  // An ended process can still be opened while somebody holds a handle to it, so its signalled
  // state decides; the zero timeout makes this a poll. An id that cannot be opened counts as gone.
  return !process || WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

}  // namespace test
