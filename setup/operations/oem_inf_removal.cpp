/*
 * Finds the system's oem*.inf copies whose entry `key`, in one of four driver sections, equals the
 * expected value, and takes each one out. The INF folder is scanned once per section, so a file
 * removed while scanning an earlier section is not seen again. Each entry is read with the profile
 * API, and both values are logged to the debugger. A match is deleted outright on Windows 2000,
 * and otherwise goes to UninstallBySetupApi.
 */
#include "setup/operations/oem_inf_removal.h"

#include <string>

namespace setup {

namespace {

constexpr DWORD kValueChars = 260;
constexpr const WCHAR* kSections[] = {u"DriverName", u"DriverName.NTx86", u"Printer", u"Printer.NTx86"};

// Loads setupapi.dll only from System32 and looks up SetupUninstallOEMInfW at run time; when
// either step fails nothing happens. It passes the bare file name, such as "oem5.inf", not the
// full path.
void UninstallBySetupApi(const std::u16string& fileName) {
  const HMODULE setupapi = LoadLibraryExW(u"setupapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!setupapi) return;
  using Uninstall = BOOL(WINAPI*)(PCWSTR, DWORD, PVOID);
  if (const auto uninstall =
          reinterpret_cast<Uninstall>(reinterpret_cast<void*>(GetProcAddress(setupapi, "SetupUninstallOEMInfW"))))
    uninstall(fileName.c_str(), SUOI_FORCEDELETE, nullptr);
  FreeLibrary(setupapi);
}

}  // namespace

DWORD RemoveOemInfs(PCWSTR key, PCWSTR expected) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version)) version.dwMajorVersion = 0;
  WCHAR windows[kValueChars] = {};
  GetWindowsDirectoryW(windows, kValueChars);
  const std::u16string infFolder = std::u16string(windows) + u"\\inf";
  SetFileAttributesW(infFolder.c_str(), FILE_ATTRIBUTE_NORMAL);
  const std::u16string pattern = infFolder + u"\\oem*.inf";
  const std::u16string wanted = expected ? expected : u"";
  for (PCWSTR section : kSections) {
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    // A failed search on any section pass ends the whole call with 3, even after earlier sections
    // were handled.
    if (find == INVALID_HANDLE_VALUE) return 3;
    do {
      const std::u16string name = found.cFileName;
      const std::u16string path = infFolder + u"\\" + name;
      // Paths of 260 characters or more are skipped rather than read.
      if (path.size() >= kValueChars) continue;
      WCHAR value[kValueChars] = {};
      GetPrivateProfileStringW(section, key, u"", value, kValueChars, path.c_str());
      const int compared = std::u16string_view(value).compare(wanted);
      const int verdict = compared == 0 ? 0 : (compared < 0 ? -1 : 1);
      // An empty expected value never matches, even against a missing entry that reads as empty;
      // that case logs 1 instead of 0.
      const bool match = !wanted.empty() && verdict == 0;
      WCHAR line[2 * kValueChars + 64];
      swprintf_s(line, std::size(line), u"---inf型号信息--- %s=====%s", value, wanted.c_str());
      OutputDebugStringW(line);
      swprintf_s(line, std::size(line), u"====是否目标inf：%d ", match ? 0 : (verdict == 0 ? 1 : verdict));
      OutputDebugStringW(line);
      // When the version could not be read (major 0), matches are only logged.
      if (!match || version.dwMajorVersion == 0) continue;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (version.dwMajorVersion == 5 && version.dwMinorVersion == 0) {
        DeleteFileW(path.c_str());
        // The PNF name keeps the name up to its last dot: "oem3.inf" gives "oem3." plus "PNF".
        DeleteFileW((infFolder + u"\\" + name.substr(0, name.rfind(u'.') + 1) + u"PNF").c_str());
      } else {
        UninstallBySetupApi(name);
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  return 0;
}

}  // namespace setup
