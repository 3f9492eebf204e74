/*
 * Checks sys::IsFirstInstance against real named kernel objects, all within one process. Each test
 * takes a fresh name and reaches the object through FullName, so both rely on the lock living
 * under the "Global\" prefix. One test reads the access list of the mutex that the call leaves
 * behind; the other occupies the name with an event first.
 */
#include <windows.h>
// After windows.h.
#include <aclapi.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "system/instance.h"
#include "system/support.h"
#include "system/win32/utf16.h"

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle) CloseHandle(handle);
  }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};

std::wstring FullName(const std::string& name) { return sys::ToUtf16("Global\\" + name); }

TEST(IsFirstInstanceWin32, TheMutexGivesFullControlToSystemAndAdministratorsAndLittleToEveryone) {
  const std::string name = test::UniqueName("VornaTest_");
  ASSERT_TRUE(sys::IsFirstInstance(name, true));
  // READ_CONTROL is the right that reading the access list requires. The open succeeds only while
  // the mutex from the call above still exists.
  const UniqueHandle mutex(OpenMutexW(READ_CONTROL, FALSE, FullName(name).c_str()));
  ASSERT_TRUE(mutex) << GetLastError();
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetSecurityInfo(mutex.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  // dacl points into the block that descriptor owns, so this owner has to outlive every read of
  // the list, and dacl is not freed itself.
  const std::unique_ptr<void, LocalFreer> descriptor_owner(descriptor);
  ASSERT_NE(dacl, nullptr) << "a null access list lets everyone do everything";
  struct Expected {
    WELL_KNOWN_SID_TYPE sid;
    DWORD mask;
  };
  const Expected expected[] = {{WinLocalSystemSid, 0x001F0001},
                               {WinBuiltinAdministratorsSid, 0x001F0001},
                               {WinWorldSid, SYNCHRONIZE | MUTEX_MODIFY_STATE}};
  ASSERT_EQ(dacl->AceCount, 3);
  // Entries are compared by position, so a list with the same three grants in another order fails.
  for (DWORD i = 0; i < 3; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &ace));
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(allowed->Mask, expected[i].mask) << "entry " << i;
    // The SID lies inline at the end of the entry: SidStart is its first DWORD, so its address is
    // the address of the SID.
    EXPECT_TRUE(IsWellKnownSid(const_cast<DWORD*>(&allowed->SidStart), expected[i].sid)) << "entry " << i;
  }
  // What a launcher without full control needs is enough to open it.
  const UniqueHandle opened(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, FullName(name).c_str()));
  EXPECT_TRUE(opened);
}

TEST(IsFirstInstanceWin32, ANameTakenByAnObjectOfAnotherKindLetsTheLauncherRun) {
  const std::string name = test::UniqueName("VornaTest_");
  const UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, FullName(name).c_str()));
  ASSERT_TRUE(event);
  EXPECT_TRUE(sys::IsFirstInstance(name, true));
  EXPECT_TRUE(sys::IsFirstInstance(name, true)) << "no lock was taken";
}

}  // namespace
