// Modules: LoadLibraryW and its kin over dlopen, the system's own DLL names,
// and what the resource loaders need of a loaded module.
//
// A module's resources are one compiled resource image. A code module (a DLL
// or program of ours) carries it in the exported symbols
// `korla_resource_image` (bytes) and `korla_resource_image_size` (size_t); a
// resource-only module is a file holding just the image (it starts with
// "KRES"). Define both symbols with KORLA_RESOURCE_SECTION: every module has
// them, and AddressSanitizer would report the same name in two loaded
// modules as an ODR violation unless they are kept out of its instrumentation.
//
// A code module's start-up is its exported extern "C" `DllMain`, called with
// DLL_PROCESS_ATTACH when it is loaded (FALSE refuses the load) and with
// DLL_PROCESS_DETACH when it is freed.
//
// The system's DLL names ("kernel32.dll", "user32.dll", ...) resolve to the
// layer's own libraries. A test makes one absent with SetSystemDllAbsent,
// which keeps the list in KORLA_ABSENT_DLLS so that child processes see it too.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

// GCC leaves globals in a named section uninstrumented; clang needs telling.
#if defined(__clang__)
#define KORLA_RESOURCE_SECTION __attribute__((section(".rodata.korla_resource"), no_sanitize("address")))
#else
#define KORLA_RESOURCE_SECTION __attribute__((section(".rodata.korla_resource")))
#endif

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800

namespace korla::modules {

// The resource image of a loaded module (nullptr: the main program; a system
// DLL with resources: the image of the layer's library that holds them);
// empty when it has none.
KORLA_EXPORT std::span<const std::byte> ResourceImage(HMODULE module);

// The modules of this process: the main program first, then loaded files.
KORLA_EXPORT std::vector<HMODULE> LoadedModules();
// The Windows path of a module (nullptr: the main program).
KORLA_EXPORT std::optional<std::u16string> ModulePath(HMODULE module);
// Makes a system DLL (e.g. u"newdev.dll") absent or present again, for this
// process and the processes it starts.
KORLA_EXPORT void SetSystemDllAbsent(std::u16string_view name, bool absent);

}  // namespace korla::modules

WINAPI_EXPORT HMODULE WINAPI LoadLibraryW(LPCWSTR fileName);
WINAPI_EXPORT HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags);
WINAPI_EXPORT BOOL WINAPI FreeLibrary(HMODULE module);
WINAPI_EXPORT FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
WINAPI_EXPORT HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName);
WINAPI_EXPORT DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
