// The Windows handles that the platform files and the window open, each with its owner
// (system/unique_handle.h).
#pragma once

#include <windows.h>

#include "system/unique_handle.h"

namespace sys {

// A kernel object's handle where the system answers null for none: a process, a thread, a mutex.
struct KernelHandleTraits {
  static constexpr HANDLE Invalid() noexcept { return nullptr; }
  static bool Close(HANDLE handle) noexcept { return ::CloseHandle(handle) != 0; }
};
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;

// A file's handle from CreateFileW, which answers INVALID_HANDLE_VALUE for none.
struct FileHandleTraits {
  static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE handle) noexcept { return ::CloseHandle(handle) != 0; }
};
using UniqueFile = UniqueHandle<FileHandleTraits>;

// A directory search from FindFirstFileExW.
struct FindHandleTraits {
  static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE search) noexcept { return ::FindClose(search) != 0; }
};
using UniqueFind = UniqueHandle<FindHandleTraits>;

// Memory the system allocated for the caller to give back with LocalFree.
struct LocalMemoryTraits {
  static constexpr HLOCAL Invalid() noexcept { return nullptr; }
  static bool Close(HLOCAL memory) noexcept { return ::LocalFree(memory) == nullptr; }
};
using UniqueLocalMemory = UniqueHandle<LocalMemoryTraits>;

struct ModuleTraits {
  static constexpr HMODULE Invalid() noexcept { return nullptr; }
  static bool Close(HMODULE module) noexcept { return ::FreeLibrary(module) != 0; }
};
using UniqueModule = UniqueHandle<ModuleTraits>;

struct WindowTraits {
  static constexpr HWND Invalid() noexcept { return nullptr; }
  static bool Close(HWND window) noexcept { return ::DestroyWindow(window) != 0; }
};
using UniqueWindow = UniqueHandle<WindowTraits>;

struct FontTraits {
  static constexpr HFONT Invalid() noexcept { return nullptr; }
  static bool Close(HFONT font) noexcept { return ::DeleteObject(font) != 0; }
};
using UniqueFont = UniqueHandle<FontTraits>;

// A COM interface pointer: one reference, released when the owner goes.
template <typename Interface>
struct ComTraits {
  static constexpr Interface* Invalid() noexcept { return nullptr; }
  static bool Close(Interface* object) noexcept {
    object->Release();
    return true;
  }
};
template <typename Interface>
using UniqueCom = UniqueHandle<ComTraits<Interface>>;

}  // namespace sys
