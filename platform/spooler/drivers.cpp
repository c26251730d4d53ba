// Printer drivers: their files are copied into the driver directory's "3"
// folder and their records kept in the registry.
#include <algorithm>
#include <set>

#include "platform/kernel/files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"
#include "platform/spooler/driver_calls.h"
#include "platform/spooler/driver_version.h"
#include "platform/spooler/info_buffer.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/registry_key.h"
#include "platform/spooler/call_checks.h"

using namespace korla::spooler;
using korla::text::EqualsNoCase;
using korla::text::View;

namespace {

std::u16string FileName(std::u16string_view path) {
  const std::size_t cut = path.find_last_of(u"\\/");
  return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

std::u16string Folder(std::u16string_view path) {
  const std::size_t cut = path.find_last_of(u"\\/");
  return std::u16string(cut == std::u16string_view::npos ? std::u16string_view() : path.substr(0, cut));
}

std::vector<std::u16string> MultiStringList(LPCWSTR list) {
  std::vector<std::u16string> out;
  for (LPCWSTR at = list; at && *at; at += korla::text::Length(at) + 1) out.emplace_back(at);
  return out;
}

// Where a file named by the caller is found: a path as given, a bare name
// beside the driver file, else in the driver directory.
std::u16string SourceOf(std::u16string_view file, std::u16string_view driverFolder) {
  if (file.find_first_of(u"\\/") != std::u16string_view::npos) return std::u16string(file);
  for (const std::u16string& folder : {std::u16string(driverFolder), std::u16string(korla::machine::kDriverDir)}) {
    if (folder.empty()) continue;
    const std::u16string candidate = folder + u"\\" + std::u16string(file);
    if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
  }
  return std::u16string(korla::machine::kDriverDir) + u"\\" + std::u16string(file);
}

// Copies a file into the driver folder as a new file that then takes the old
// one's name: a process that has the old file loaded keeps it intact.
bool PutDriverFile(const std::u16string& source, const std::u16string& target) {
  WCHAR temporary[MAX_PATH];
  if (!GetTempFileNameW(std::u16string(kDriverFilesDir).c_str(), u"drv", 0, temporary)) return false;
  if (CopyFileW(source.c_str(), temporary, FALSE) && MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING))
    return true;
  const DWORD error = GetLastError();
  DeleteFileW(temporary);
  SetLastError(error);
  return false;
}

// Copies the caller's files into the driver folder; fails with the copy's error.
bool CopyDriverFiles(const std::vector<std::u16string>& sources) {
  CreateDirectoryW(std::u16string(kDriverFilesDir).c_str(), nullptr);
  for (const auto& source : sources) {
    const std::u16string target = DriverFilePath(FileName(source));
    const auto from = korla::machine::FullWindowsPath(source);
    if (from && EqualsNoCase(*from, target)) continue;
    // A file named in the driver directory that is no longer there but lies in
    // the version folder already (an installer put it there) is in place.
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES && EqualsNoCase(Folder(source), korla::machine::kDriverDir) &&
        GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
      continue;
    if (!PutDriverFile(source, target)) return false;
  }
  return true;
}

DriverRecord FromInfo(DWORD level, const BYTE* info) {
  // Levels 2, 3 and 6 share their leading members.
  const auto* i6 = reinterpret_cast<const DRIVER_INFO_6W*>(info);
  DriverRecord d;
  d.version = i6->cVersion;
  d.name = View(i6->pName);
  d.driverFile = View(i6->pDriverPath);
  d.dataFile = View(i6->pDataFile);
  d.configFile = View(i6->pConfigFile);
  if (level >= 3) {
    d.helpFile = View(i6->pHelpFile);
    d.dependentFiles = MultiStringList(i6->pDependentFiles);
    d.monitor = View(i6->pMonitorName);
    d.datatype = View(i6->pDefaultDataType);
  }
  if (level == 6) {
    d.previousNames = MultiStringList(i6->pszzPreviousNames);
    d.driverDate = i6->ftDriverDate;
    d.driverVersion = i6->dwlDriverVersion;
    d.manufacturer = View(i6->pszMfgName);
    d.oemUrl = View(i6->pszOEMUrl);
    d.hardwareId = View(i6->pszHardwareID);
    d.provider = View(i6->pszProvider);
  }
  return d;
}

std::u16string FullPath(const std::u16string& file) { return file.empty() ? file : DriverFilePath(file); }

template <class T>
void FillDriver(InfoPacker& pk, T& r, const DriverRecord& d) {
  if constexpr (std::is_same_v<T, DRIVER_INFO_1W>) {
    r.pName = pk.String(d.name);
  } else {
    r.cVersion = d.version;
    r.pName = pk.String(d.name);
    r.pEnvironment = pk.String(kEnvironment);
    r.pDriverPath = pk.String(FullPath(d.driverFile));
    r.pDataFile = pk.String(FullPath(d.dataFile));
    r.pConfigFile = pk.String(FullPath(d.configFile));
    if constexpr (!std::is_same_v<T, DRIVER_INFO_2W>) {
      r.pHelpFile = pk.StringOrNull(FullPath(d.helpFile));
      std::vector<std::u16string> dependent;
      for (const auto& f : d.dependentFiles) dependent.push_back(DriverFilePath(f));
      r.pDependentFiles = dependent.empty() ? nullptr : pk.MultiString(dependent);
      r.pMonitorName = pk.StringOrNull(d.monitor);
      r.pDefaultDataType = pk.StringOrNull(d.datatype);
    }
    if constexpr (std::is_same_v<T, DRIVER_INFO_6W>) {
      r.pszzPreviousNames = d.previousNames.empty() ? nullptr : pk.MultiString(d.previousNames);
      r.ftDriverDate = d.driverDate;
      r.dwlDriverVersion = d.driverVersion;
      r.pszMfgName = pk.StringOrNull(d.manufacturer);
      r.pszOEMUrl = pk.StringOrNull(d.oemUrl);
      r.pszHardwareID = pk.StringOrNull(d.hardwareId);
      r.pszProvider = pk.StringOrNull(d.provider);
    }
  }
}

BOOL PackDrivers(const std::vector<DriverRecord>& drivers, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD needed,
                 LPDWORD returned) {
  auto pack = [&](auto tag) {
    using T = decltype(tag);
    return PackList<T>(buffer, cbBuf, needed, returned, drivers,
                       [](InfoPacker& pk, T& r, const DriverRecord& d) { FillDriver(pk, r, d); });
  };
  switch (level) {
    case 1: return pack(DRIVER_INFO_1W{});
    case 2: return pack(DRIVER_INFO_2W{});
    case 3: return pack(DRIVER_INFO_3W{});
    case 6: return pack(DRIVER_INFO_6W{});
    default: return Fail(ERROR_INVALID_LEVEL);
  }
}

std::vector<std::u16string> PrintersUsing(std::u16string_view driver) {
  std::vector<std::u16string> users;
  for (const auto& name : PrinterNames())
    if (const auto p = LoadPrinter(name); p && EqualsNoCase(p->driver, driver)) users.push_back(p->name);
  return users;
}

}  // namespace

WINAPI_EXPORT BOOL WINAPI AddPrinterDriverExW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD) {
  if (!ReachServer(pName)) return FALSE;
  if (Level != 2 && Level != 3 && Level != 6) return Fail(ERROR_INVALID_LEVEL);
  if (!pDriverInfo) return Fail(ERROR_INVALID_PARAMETER);
  if (!MayAdminister()) return FALSE;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(pDriverInfo);
  if (!IsOwnEnvironment(info->pEnvironment)) return FALSE;
  DriverRecord driver = FromInfo(Level, pDriverInfo);
  if (driver.version != 3 || driver.name.empty() || driver.name.find(u'\\') != std::u16string::npos ||
      driver.driverFile.empty() || driver.dataFile.empty() || driver.configFile.empty())
    return Fail(ERROR_INVALID_PARAMETER);

  const std::u16string driverFolder = Folder(driver.driverFile);
  std::vector<std::u16string> sources;
  for (auto* file : {&driver.driverFile, &driver.dataFile, &driver.configFile, &driver.helpFile}) {
    if (file->empty()) continue;
    sources.push_back(SourceOf(*file, driverFolder));
    *file = FileName(*file);
  }
  for (auto& file : driver.dependentFiles) {
    sources.push_back(SourceOf(file, driverFolder));
    file = FileName(file);
  }
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  if (!CopyDriverFiles(sources)) return FALSE;
  // Below level 6 the caller gives no version: the driver file's own stands.
  if (Level != 6) driver.driverVersion = DriverFileVersion(DriverFilePath(driver.driverFile));

  bool upgrade = false;
  {
    korla::registry::Transaction transaction;
    upgrade = LoadDriver(driver.name).has_value();
    LONG rc = SaveDriver(driver);
    if (rc == ERROR_SUCCESS) rc = transaction.Commit();
    if (rc != ERROR_SUCCESS) return Fail(rc);
  }
  if (upgrade)
    for (const auto& printer : PrintersUsing(driver.name)) CallUpgradePrinter(printer);
  CallDriverEvent(driver, DRIVER_EVENT_INITIALIZE);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  return AddPrinterDriverExW(pName, Level, pDriverInfo, APD_COPY_NEW_FILES);
}

WINAPI_EXPORT BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                            DWORD cbBuf, LPDWORD pcbNeeded) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  if (!IsOwnEnvironment(pEnvironment)) return FALSE;
  const auto printer = LoadPrinter(state->name);
  if (!printer) return Fail(ERROR_INVALID_PRINTER_NAME);
  const auto driver = LoadDriver(printer->driver);
  if (!driver) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  return PackDrivers({*driver}, Level, pDriverInfo, cbBuf, pcbNeeded, nullptr);
}

WINAPI_EXPORT BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                              DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (!ReachServer(pName)) return FALSE;
  if (!IsOwnEnvironment(pEnvironment)) return FALSE;
  std::vector<DriverRecord> drivers;
  for (const auto& name : DriverNames())
    if (auto d = LoadDriver(name)) drivers.push_back(std::move(*d));
  return PackDrivers(drivers, Level, pDriverInfo, cbBuf, pcbNeeded, pcReturned);
}

WINAPI_EXPORT BOOL WINAPI DeletePrinterDriverExW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName,
                                                 DWORD dwDeleteFlag, DWORD) {
  if (!ReachServer(pName)) return FALSE;
  if (!IsOwnEnvironment(pEnvironment)) return FALSE;
  if (!MayAdminister()) return FALSE;
  const auto driver = LoadDriver(View(pDriverName));
  if (!driver) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  if (!PrintersUsing(driver->name).empty()) return Fail(ERROR_PRINTER_DRIVER_IN_USE);
  CallDriverEvent(*driver, DRIVER_EVENT_DELETE);
  {
    korla::registry::Transaction transaction;
    if (!PrintersUsing(driver->name).empty()) return Fail(ERROR_PRINTER_DRIVER_IN_USE);
    RegistryKey drivers(HKEY_LOCAL_MACHINE, PrintPath(u"Environments\\", kEnvironment, u"\\Drivers\\Version-3"), true);
    LONG rc = RegDeleteTreeW(drivers.handle(), driver->name.c_str());
    if (rc == ERROR_SUCCESS) rc = transaction.Commit();
    if (rc != ERROR_SUCCESS) return Fail(rc);
  }
  if (dwDeleteFlag & (DPD_DELETE_UNUSED_FILES | DPD_DELETE_ALL_FILES)) {
    std::set<std::u16string> stillUsed;
    for (const auto& name : DriverNames())
      if (const auto other = LoadDriver(name))
        for (const auto& f : other->Files()) stillUsed.insert(korla::text::ToUpper(f));
    for (const auto& f : driver->Files())
      if (!stillUsed.contains(korla::text::ToUpper(f))) DeleteFileW(DriverFilePath(f).c_str());
  }
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI DeletePrinterDriverW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName) {
  return DeletePrinterDriverExW(pName, pEnvironment, pDriverName, 0, 0);
}

WINAPI_EXPORT BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                     LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!ReachServer(pName)) return FALSE;
  if (!IsOwnEnvironment(pEnvironment)) return FALSE;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  return CopyTextOut(korla::machine::kDriverDir, pDriverDirectory, cbBuf, pcbNeeded);
}
