#include "system/instance.h"

#include <windows.h>
// Windows headers before this one.
#include <sddl.h>

#include <vector>

#include "system/win32/handles.h"
#include "system/win32/utf16.h"

namespace sys {

namespace {

// SYSTEM and the administrators: full control; everyone else: wait on it and change its state,
// which is all that opening an existing one needs.
constexpr wchar_t kAccessList[] = L"D:(A;;0x001F0001;;;SY)(A;;0x001F0001;;;BA)(A;;0x00100001;;;WD)";

// Only these rights, so that a user without full control still opens it and learns that it exists.
constexpr DWORD kNeededRights = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// The held locks live until the process ends.
std::vector<UniqueKernelHandle>& HeldLocks() {
  static std::vector<UniqueKernelHandle> locks;
  return locks;
}

}  // namespace

bool IsFirstInstance(const std::string& name, bool keep_lock) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAccessList, SDDL_REVISION_1, &descriptor,
                                                            nullptr))
    descriptor = nullptr;
  const UniqueLocalMemory descriptor_owner(descriptor);
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.lpSecurityDescriptor = descriptor;
  attributes.bInheritHandle = FALSE;

  const std::wstring full_name = ToUtf16("Global\\" + name);
  SetLastError(ERROR_SUCCESS);
  UniqueKernelHandle mutex(
      CreateMutexExW(&attributes, full_name.c_str(), CREATE_MUTEX_INITIAL_OWNER, kNeededRights));
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return false;
  if (mutex && keep_lock) HeldLocks().push_back(std::move(mutex));
  return true;
}

}  // namespace sys
