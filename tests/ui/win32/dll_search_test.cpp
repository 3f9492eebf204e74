// Where the launcher's process looks for DLLs, end to end under wine, from wine's own trace of the
// launcher: the search is set to the system folder before the program loads its first library, and
// a DLL beside the launcher named as a library it loads is never loaded, even with wine told to
// prefer a native file of that name (as a planted DLL would be on Windows).
//
// Wine writes its trace to the process's Unix standard error, which a Windows parent cannot hand
// on; so the launcher runs through cmake/wine-run under a shell whose standard error is the file
// the test reads. That launcher is no child the test holds a handle of: it is found by the process
// number the trace gives it. Wine resolves its own DLLs' imports without regard to the default
// directories, so only the launcher's own loads show here (docs/RELIABILITY.md).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ui/win32/launcher_fixture.h"

// After windows.h.
#include <tlhelp32.h>

namespace driver {
namespace {

// The libraries the launcher itself loads, by their file names.
const char* const kOwnLibraries[] = {"shell32.dll", "ole32.dll", "xinput1_4.dll", "xinput9_1_0.dll"};
// The ones a launcher whose window is shown loads every time (xinput9_1_0 only without xinput1_4).
const char* const kLoadedWithTheWindow[] = {"shell32.dll", "ole32.dll", "xinput1_4.dll"};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A path as wine's trace writes it (each backslash doubled, each character past ASCII as \NNNN), in
// lower case.
std::string TraceForm(const fs::path& path) {
  std::string form;
  for (const wchar_t c : path.wstring()) {
    if (c == L'\\') {
      form += "\\\\";
    } else if (c < 32 || c > 126) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%04x", static_cast<unsigned>(c));
      form += escaped;
    } else {
      form += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return form;
}

// The DLL that a "Loaded" line of +loaddll names, in the trace's form; empty for other lines.
std::string LoadedPath(const std::string& line) {
  static constexpr std::string_view kLoaded = "trace:loaddll:build_module Loaded L\"";
  const std::size_t start = line.find(kLoaded);
  if (start == std::string::npos) return {};
  const std::size_t from = start + kLoaded.size();
  return Lower(line.substr(from, line.find('"', from) - from));
}

// The lines of the process that loaded `program` first, from a trace of WINEDEBUG=+pid,...: each
// line starts "PID:TID:", and the first of that process names its program as loaded.
std::vector<std::string> LinesOf(const std::string& trace, const fs::path& program) {
  const std::string loaded = TraceForm(program);
  std::vector<std::string> lines;
  std::string pid;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (pid.empty() && LoadedPath(line) == loaded) pid = line.substr(0, line.find(':') + 1);
    if (!pid.empty() && line.rfind(pid, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The system folder as the launcher's process names it: a 32-bit process too calls its own (SysWOW64)
// System32, and the trace writes it so.
fs::path SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return fs::path(std::wstring(folder, length));
}

class DllSearchTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    if (IsSkipped()) return;
    if (!RunningOnWine()) GTEST_SKIP() << "these cases read wine's trace of the launcher";
  }
  // A launcher that a failed case left running is ended: the single-instance lock is the prefix's.
  void TearDown() override {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
      const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE,
                                         FALSE, entry.th32ProcessID);
      if (!process) continue;
      wchar_t image[MAX_PATH] = {};
      DWORD size = MAX_PATH;
      if (QueryFullProcessImageNameW(process, 0, image, &size) &&
          TraceForm(fs::path(std::wstring(image, size))) == TraceForm(folder_.Launcher())) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 10000);
      }
      CloseHandle(process);
    }
    CloseHandle(snapshot);
  }

  bool Launcher32Bit() const { return Is32BitProgram(folder_.Launcher()); }

  // Runs the launcher with wine's trace channels `channels` (WINEDEBUG, +pid added) until its window
  // is shown and `done` holds for its lines (or a limit passes), then closes it; returns its lines.
  std::vector<std::string> RunTraced(const wchar_t* channels,
                                     const std::function<bool(const std::vector<std::string>&)>& done) {
    const fs::path trace_file = folder_.Outside() / L"trace.txt";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE trace = CreateFileW(trace_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(trace, INVALID_HANDLE_VALUE);
    if (trace == INVALID_HANDLE_VALUE) return {};
    ScopedVariables debug{{L"WINEDEBUG", (std::wstring(L"+pid,") + channels).c_str()}};
    // A Unix program started from wine takes the standard output it is given, not the standard
    // error: the shell makes the one the other.
    std::wstring command = LR"("Z:\bin\sh" -c "exec 2>&1; exec \"$0\" \"$@\"" ")" + Wide(VORNA_WINE_RUN) +
                           L"\" \"" + folder_.Launcher().wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = trace;
    startup.hStdError = trace;
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   folder_.Outside().c_str(), &startup, &started);
    CloseHandle(trace);
    EXPECT_TRUE(ok) << "the shell did not start: error " << GetLastError();
    if (!ok) return {};
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);

    std::vector<std::string> lines;
    const auto read = [&] {
      return lines = LinesOf(ReadBytes(trace_file), folder_.Launcher()), !lines.empty();
    };
    EXPECT_TRUE(WaitFor(read)) << "no trace of the launcher; the trace begins:\n"
                               << ReadBytes(trace_file).substr(0, 1000);
    if (lines.empty()) return {};
    const DWORD pid = std::stoul(lines.front().substr(0, lines.front().find(':')), nullptr, 16);
    HANDLE launcher = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    EXPECT_NE(launcher, nullptr) << "the launcher of the trace (process " << pid << ") is not there";
    if (!launcher) return lines;
    HWND window = WaitForWindow(pid, kWindowClassWide);
    EXPECT_NE(window, nullptr) << "the launcher window did not appear";
    EXPECT_TRUE(WaitFor([&] { return read() && done(lines); }))
        << "the launcher never did what the case waits for";
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(launcher, 30000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the launcher did not end at its window's close";
      TerminateProcess(launcher, 1);
      WaitForSingleObject(launcher, 30000);
    }
    CloseHandle(launcher);
    read();
    return lines;
  }

  // What `lines` show the launcher's process loading under the file name `dll`, for a failure's message.
  static std::string LoadsNamed(const std::vector<std::string>& lines, const std::string& dll) {
    std::string loads;
    for (const std::string& line : lines) {
      const std::string path = LoadedPath(line);
      if (path.size() > dll.size() && path.compare(path.size() - dll.size(), dll.size(), dll) == 0)
        loads += "\n  " + path;
    }
    return loads.empty() ? " none" : loads;
  }

  // Whether `lines` show the launcher's process loading `dll` from the system folder.
  bool LoadedFromTheSystemFolder(const std::vector<std::string>& lines, const std::string& dll) const {
    const std::string wanted = TraceForm(SystemFolder() / Wide(dll));
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return LoadedPath(line) == wanted; });
  }
};

TEST_F(DllSearchTest, TheSearchIsTheSystemFolderBeforeTheProgramLoadsItsFirstLibrary) {
  // Relay tracing of this one function only.
  const ScopedRegistryString relay(L"Software\\Wine\\Debug", L"RelayInclude",
                                   L"kernel32.SetDefaultDllDirectories;kernelbase.SetDefaultDllDirectories");
  const std::vector<std::string> lines = RunTraced(
      L"+loaddll,+relay",
      [&](const std::vector<std::string>& so_far) { return LoadedFromTheSystemFolder(so_far, "ole32.dll"); });
  ASSERT_FALSE(lines.empty());
  const auto find = [&](const std::string& text, std::size_t from = 0) {
    const auto found =
        std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
    return static_cast<std::size_t>(found - lines.begin());
  };
  // Before the program's first instruction the loader has loaded the imports and what they import;
  // the program starts in the process's first thread.
  const std::size_t start = find("Starting thread proc");
  const std::size_t call = find("Call KERNEL32.SetDefaultDllDirectories(00000800)");
  const std::size_t first_load = find("trace:loaddll:build_module Loaded", start);
  ASSERT_LT(start, lines.size()) << "the trace does not show the program's start";
  ASSERT_LT(call, lines.size()) << "SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) was never called";
  const std::size_t ret = find("Ret  KERNEL32.SetDefaultDllDirectories()", call);
  ASSERT_LT(ret, lines.size());
  EXPECT_NE(lines[ret].find("retval=00000001"), std::string::npos) << lines[ret];
  EXPECT_GT(call, start);
  ASSERT_LT(first_load, lines.size()) << "the program loaded no library";
  EXPECT_GT(first_load, ret) << "loaded before the search was set: " << lines[first_load];
}

TEST_F(DllSearchTest, ADllBesideTheLauncherNamedAsALibraryItLoadsIsNeverLoaded) {
  const fs::path marker = BuildPath(Launcher32Bit() ? VORNA_MARKER_DLL_I686 : VORNA_MARKER_DLL);
  const fs::path markers = folder_.Outside() / L"markers";
  fs::create_directories(markers);
  // Native first (WINEDLLOVERRIDES=NAME=n,b, which wine takes from no Windows parent), as wine does
  // for a DLL it has no copy of its own of: what takes the DLL beside the program wherever the
  // search reaches it.
  std::vector<std::unique_ptr<ScopedRegistryString>> overrides;
  for (const char* dll : kOwnLibraries) {
    fs::copy_file(marker, folder_.Path() / Wide(dll));
    const std::string name(dll);
    overrides.push_back(std::make_unique<ScopedRegistryString>(
        L"Software\\Wine\\DllOverrides", Wide(name.substr(0, name.size() - 4)), L"native,builtin"));
  }
  ScopedVariables variables{{L"VORNA_MARKER_FOLDER", markers.c_str()}};
  const std::vector<std::string> lines = RunTraced(L"+loaddll", [&](const std::vector<std::string>& so_far) {
    return std::all_of(std::begin(kLoadedWithTheWindow), std::end(kLoadedWithTheWindow),
                       [&](const char* dll) { return LoadedFromTheSystemFolder(so_far, dll); });
  });
  ASSERT_FALSE(lines.empty());
  std::vector<std::string> loaded_markers;
  for (const auto& entry : fs::directory_iterator(markers))
    loaded_markers.push_back(Utf8(entry.path().filename().wstring()));
  EXPECT_EQ(loaded_markers, std::vector<std::string>()) << "DLLs of the launcher's folder ran in its process";
  const std::string beside = TraceForm(folder_.Path() / L"");
  const std::string launcher = TraceForm(folder_.Launcher());
  for (const std::string& line : lines) {
    const std::string path = LoadedPath(line);
    if (path != launcher) {
      EXPECT_NE(path.rfind(beside, 0), 0u) << line;
    }
  }
  // Each was asked for, and came from the system folder.
  for (const char* dll : kLoadedWithTheWindow)
    EXPECT_TRUE(LoadedFromTheSystemFolder(lines, dll)) << dll << " loaded:" << LoadsNamed(lines, dll);
}

}  // namespace
}  // namespace driver
