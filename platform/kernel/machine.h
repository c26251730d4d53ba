// The simulated Windows computer every process of the system sees.
//
// A machine is a directory named by KORLA_MACHINE. It holds the drives
// (drives/c is C:\), the machine's facts (machine.ini), the registry
// database, a runtime folder and the debug log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::machine {

// The facts a test or tool writes when it makes a machine.
struct Facts {
  DWORD majorVersion = 10;
  DWORD minorVersion = 0;
  DWORD buildNumber = 19045;
  BYTE productType = 1;  // VER_NT_WORKSTATION
  WORD servicePackMajor = 0;
  // false: GetVersionExW knows only the basic record, as systems before
  // Windows NT 4.0 SP6 (the extended one fails with ERROR_INSUFFICIENT_BUFFER).
  bool extendedVersionInfo = true;
  bool serverR2 = false;  // Windows Server 2003 R2: SM_SERVERR2 gives the build number
  bool is64Bit = true;
  std::u16string userName = u"User";
  bool administrator = true;
  bool elevated = true;
  LANGID userLanguage = 0x0409;
  LANGID systemLanguage = 0x0409;
  LANGID uiLanguage = 0x0409;
  int countryCode = 1;
  UINT ansiCodePage = 1252;
  UINT oemCodePage = 437;
  double timeScale = 1.0;  // 1 for a person; tests speed the clock up with e.g. 0.01
  // Free bytes GetDiskFreeSpaceExW reports for every drive (the host file
  // system's when unset); with diskQueryFails the query fails instead.
  std::optional<ULONGLONG> diskFreeBytes;
  bool diskQueryFails = false;
};

// The machine's root folder: $KORLA_MACHINE, else the default machine under
// the user's data folder.
KORLA_EXPORT std::filesystem::path Root();
KORLA_EXPORT Facts GetFacts();
KORLA_EXPORT std::filesystem::path RuntimeDir();
KORLA_EXPORT std::filesystem::path DebugLogPath();

// Writes a new machine: facts, drive C: and its fixed folders.
KORLA_EXPORT void Create(const std::filesystem::path& root, const Facts& facts);
KORLA_EXPORT void WriteFacts(const std::filesystem::path& root, const Facts& facts);

// Forgets what this process cached about the machine (KORLA_MACHINE changed).
// Areas that cache per machine compare Generation() with the value they saw.
KORLA_EXPORT void Reload();
KORLA_EXPORT std::uint64_t Generation();

// What MapPath does with a link that is the path's last component.
enum class FinalLink {
  kFollow,  // the link must lead to a place inside the machine's drives
  kKeep,    // the link itself is meant (removing, moving or reading it)
};

// Maps a Windows path (drive-absolute, rooted or relative to the current
// directory) to its file on the host. Each existing component is matched
// case-insensitively and keeps the spelling on disk. Links on the way are
// resolved; a link that leads out of the machine's drives fails with
// ERROR_ACCESS_DENIED. Fails, with a Windows error code in *error, for paths
// that would leave the drive, unknown drives, invalid characters and
// over-long names. The path is a name only: a link may change after it is
// mapped, so every host call on it goes through drive_files.h, which has the
// host kernel resolve it again beneath the drives.
KORLA_EXPORT std::optional<std::filesystem::path> MapPath(std::u16string_view windowsPath, DWORD* error = nullptr,
                                                          FinalLink finalLink = FinalLink::kFollow);
// Whether a host path, its links followed, lies inside the machine's drives.
KORLA_EXPORT bool LeadsInsideDrives(const std::filesystem::path& hostPath);
// The Windows path of a host file inside the machine's drives.
KORLA_EXPORT std::optional<std::u16string> WindowsPathOf(const std::filesystem::path& hostPath);
// Full Windows path of a (possibly relative) path, with . and .. resolved.
KORLA_EXPORT std::optional<std::u16string> FullWindowsPath(std::u16string_view windowsPath, DWORD* error = nullptr);

KORLA_EXPORT std::u16string CurrentDirectory();
KORLA_EXPORT bool SetCurrentDirectory(std::u16string_view windowsPath, DWORD* error = nullptr);

// Fixed places inside the machine.
inline constexpr std::u16string_view kWindowsDir = u"C:\\Windows";
inline constexpr std::u16string_view kSystemDir = u"C:\\Windows\\System32";
inline constexpr std::u16string_view kProgramFilesDir = u"C:\\Program Files";
inline constexpr std::u16string_view kProgramFilesX86Dir = u"C:\\Program Files (x86)";
inline constexpr std::u16string_view kCommonAppDataDir = u"C:\\ProgramData";
inline constexpr std::u16string_view kPublicDir = u"C:\\Users\\Public";
inline constexpr std::u16string_view kCommonDocumentsDir = u"C:\\Users\\Public\\Documents";
inline constexpr std::u16string_view kSpoolDir = u"C:\\Windows\\System32\\spool";
inline constexpr std::u16string_view kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64";
inline constexpr std::u16string_view kInfDir = u"C:\\Windows\\INF";
// The user's profile folder C:\Users\<user name>.
KORLA_EXPORT std::u16string UserProfileDir();
// The user's temporary folder (AppData\Local\Temp of the profile).
KORLA_EXPORT std::u16string UserTempDir();

// Appends one line to the machine's debug log (and to stderr when KORLA_DEBUG is set).
KORLA_EXPORT void AppendDebugLog(std::string_view utf8Line);

}  // namespace korla::machine
