#include "platform/devices/driver_store.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/devices/device_tree.h"
#include "platform/devices/inf_file.h"
#include "platform/devices/registry_values.h"
#include "platform/kernel/drive_files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/search_path.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"

namespace korla::devices {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kRepository = u"C:\\Windows\\System32\\DriverStore\\FileRepository";
constexpr std::u16string_view kPackagesKey = u"SYSTEM\\DriverDatabase\\DriverPackages";
constexpr std::u16string_view kClassKey = u"SYSTEM\\CurrentControlSet\\Control\\Class";

std::u16string Join(std::u16string_view a, std::u16string_view b) { return std::u16string(a) + u"\\" + std::u16string(b); }

std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = text::ToLower(c);
  return out;
}

std::optional<std::string> ReadBytes(std::u16string_view windowsPath) {
  auto host = machine::MapPath(windowsPath);
  struct stat st;
  if (!host || machine::StatInDrives(*host, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return machine::ReadFileInDrives(*host);
}

bool WriteBytes(std::u16string_view windowsPath, const std::string& bytes) {
  auto host = machine::MapPath(windowsPath);
  return host && machine::CreateFoldersInDrives(host->parent_path()) && machine::WriteFileInDrives(*host, bytes);
}

void RemoveFile(std::u16string_view windowsPath) {
  if (auto host = machine::MapPath(windowsPath, nullptr, machine::FinalLink::kKeep)) machine::UnlinkInDrives(*host);
}

std::u16string Hash(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text::Utf8ToUtf16(text);
}

std::u16string PnfName(std::u16string_view oemInfName) {
  const std::u16string name(oemInfName);
  return name.substr(0, name.find_last_of(u'.')) + u".PNF";
}

bool IsOemInfName(std::u16string_view name) {
  const std::u16string upper = text::ToUpper(name);
  if (upper.size() < 8 || upper.substr(0, 3) != u"OEM" || upper.substr(upper.size() - 4) != u".INF") return false;
  for (std::size_t i = 3; i < upper.size() - 4; ++i)
    if (upper[i] < u'0' || upper[i] > u'9') return false;
  return true;
}

// A package name as the store makes them: "<name>.inf_amd64_<hash>", one
// folder name inside the repository.
bool IsPackageName(std::u16string_view name) {
  return name.find(u".inf_amd64_") != std::u16string_view::npos && name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

// The package the registry records under a name. The names it gives for the
// store folder and the OEM copy are only taken when they stay in their
// folders: a record that names anything else is no package of the store.
std::optional<DriverPackage> PackageNamed(std::u16string_view name) {
  if (!IsPackageName(name)) return std::nullopt;
  const std::u16string key = Join(kPackagesKey, name);
  auto store = reg::ReadString(key, u"StoreInf");
  auto oem = reg::ReadString(key, u"OemInf");
  if (!store || !oem || !IsOemInfName(*oem)) return std::nullopt;
  return DriverPackage{std::u16string(name), *store, *oem};
}

// The files the INF of these bytes lists, from beside it into the store folder.
DWORD CopyPackageFiles(std::u16string_view infPath, std::string_view infBytes, std::u16string_view storeFolder) {
  const auto decoded = DecodeInf(infBytes);
  const auto inf = decoded ? ParseInf(*decoded) : std::nullopt;
  if (!inf) return ERROR_FILE_NOT_FOUND;
  for (const auto& file : InfSourceFiles(*inf)) {
    auto content = ReadBytes(Join(kernel::FolderOf(infPath), file));
    if (!content) return ERROR_FILE_NOT_FOUND;
    if (!WriteBytes(Join(storeFolder, file), *content)) return ERROR_ACCESS_DENIED;
  }
  return ERROR_SUCCESS;
}

// Copies the INF of these bytes into the INF folder as the first free oemN.inf,
// or finds its identical copy there.
std::optional<std::u16string> CopyOemInfBytes(std::u16string_view infPath, const std::string& bytes, bool* existed,
                                              DWORD* error) {
  auto folder = machine::MapPath(machine::kInfDir);
  if (!folder || !machine::CreateFoldersInDrives(*folder)) {
    *error = ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  for (int n = 0;; ++n) {
    const std::u16string name = u"oem" + text::Utf8ToUtf16(std::to_string(n)) + u".inf";
    auto present = ReadBytes(OemInfPath(name));
    if (present && *present == bytes) {
      *existed = true;
      return name;
    }
    if (present) continue;
    // The first free number; an identical copy with a higher number is looked for first.
    for (int m = n + 1; m < n + 1000; ++m) {
      const std::u16string later = u"oem" + text::Utf8ToUtf16(std::to_string(m)) + u".inf";
      auto other = ReadBytes(OemInfPath(later));
      if (other && *other == bytes) {
        *existed = true;
        return later;
      }
    }
    if (!WriteBytes(OemInfPath(name), bytes) ||
        !WriteBytes(OemInfPath(PnfName(name)), "KPNF" + text::Utf16ToUtf8(infPath))) {
      *error = ERROR_ACCESS_DENIED;
      return std::nullopt;
    }
    *existed = false;
    return name;
  }
}

}  // namespace

std::u16string OemInfPath(std::u16string_view oemInfName) { return Join(machine::kInfDir, oemInfName); }

std::optional<std::u16string> CopyOemInf(std::u16string_view infPath, bool* existed, DWORD* error) {
  const auto bytes = ReadBytes(infPath);
  if (!bytes) {
    *error = ERROR_FILE_NOT_FOUND;
    return std::nullopt;
  }
  return CopyOemInfBytes(infPath, *bytes, existed, error);
}

DWORD DeleteOemInf(std::u16string_view oemInfName) {
  if (!IsOemInfName(oemInfName)) return ERROR_INVALID_PARAMETER;
  if (!ReadBytes(OemInfPath(oemInfName))) return ERROR_FILE_NOT_FOUND;
  for (const auto& package : DriverPackages())
    if (text::EqualsNoCase(package.oemInf, oemInfName)) return RemoveDriverPackage(package);
  RemoveFile(OemInfPath(oemInfName));
  RemoveFile(OemInfPath(PnfName(oemInfName)));
  return ERROR_SUCCESS;
}

DWORD AddDriverPackage(std::u16string_view infPath, DriverPackage* package) {
  auto bytes = ReadBytes(infPath);
  if (!bytes) return ERROR_FILE_NOT_FOUND;
  const std::u16string infName = Lower(kernel::FileNameOf(infPath));
  const std::u16string name = infName + u"_amd64_" + Hash(*bytes);
  if (auto existing = PackageNamed(name)) {
    *package = *existing;
    return ERROR_ALREADY_EXISTS;
  }
  const std::u16string storeInf = Join(Join(kRepository, name), infName);
  if (!WriteBytes(storeInf, *bytes)) return ERROR_ACCESS_DENIED;
  if (const DWORD copied = CopyPackageFiles(infPath, *bytes, Join(kRepository, name)); copied != ERROR_SUCCESS) {
    if (auto folder = machine::MapPath(Join(kRepository, name), nullptr, machine::FinalLink::kKeep))
      machine::RemoveTreeInDrives(*folder);
    return copied;
  }
  bool existed = false;
  DWORD error = ERROR_SUCCESS;
  auto oem = CopyOemInfBytes(infPath, *bytes, &existed, &error);
  if (!oem) return error;
  registry::Transaction transaction;
  const std::u16string key = Join(kPackagesKey, name);
  if (!reg::WriteString(key, u"StoreInf", storeInf) || !reg::WriteString(key, u"OemInf", *oem) ||
      transaction.Commit() != ERROR_SUCCESS)
    return ERROR_ACCESS_DENIED;
  *package = {name, storeInf, *oem};
  return ERROR_SUCCESS;
}

std::optional<DriverPackage> FindDriverPackage(std::u16string_view infPath) {
  const auto packages = DriverPackages();
  for (const auto& p : packages)
    if (text::EqualsNoCase(p.storeInf, infPath) || text::EqualsNoCase(OemInfPath(p.oemInf), infPath)) return p;
  auto bytes = ReadBytes(infPath);
  if (!bytes) return std::nullopt;
  return PackageNamed(Lower(kernel::FileNameOf(infPath)) + u"_amd64_" + Hash(*bytes));
}

std::vector<DriverPackage> DriverPackages() {
  std::vector<DriverPackage> packages;
  for (const auto& name : reg::SubKeys(kPackagesKey))
    if (auto p = PackageNamed(name)) packages.push_back(*p);
  return packages;
}

DWORD RemoveDriverPackage(const DriverPackage& package) {
  registry::Transaction transaction;
  for (const auto& device : DevicesUsingInf(package.oemInf)) reg::DeleteValue(DeviceKey(device), u"Driver");
  if (!reg::DeleteTree(Join(kPackagesKey, package.name)) || transaction.Commit() != ERROR_SUCCESS) return ERROR_ACCESS_DENIED;
  if (auto folder = machine::MapPath(Join(kRepository, package.name), nullptr, machine::FinalLink::kKeep))
    machine::RemoveTreeInDrives(*folder);
  RemoveFile(OemInfPath(package.oemInf));
  RemoveFile(OemInfPath(PnfName(package.oemInf)));
  return ERROR_SUCCESS;
}

bool BindDriver(std::u16string_view instanceId, std::u16string_view oemInfName, std::u16string_view matchingId) {
  const std::u16string device = DeviceKey(instanceId);
  auto classGuid = reg::ReadString(device, u"ClassGUID");
  if (!classGuid) return false;
  const std::u16string classKey = Join(kClassKey, *classGuid);
  std::u16string driver = reg::ReadString(device, u"Driver").value_or(u"");
  if (driver.empty()) {
    const auto used = reg::SubKeys(classKey);
    for (int n = 0; driver.empty(); ++n) {
      char number[16];
      std::snprintf(number, sizeof number, "%04d", n);
      const std::u16string candidate = text::Utf8ToUtf16(number);
      bool taken = false;
      for (const auto& u : used) taken = taken || text::EqualsNoCase(u, candidate);
      if (!taken) driver = *classGuid + u"\\" + candidate;
    }
  }
  registry::Transaction transaction;
  const std::u16string driverKey = Join(kClassKey, driver);
  const DWORD flags = reg::ReadDword(device, u"ConfigFlags").value_or(0) & ~0x20u;  // no longer waiting for a reinstall
  return reg::WriteString(driverKey, u"InfPath", oemInfName) && reg::WriteString(driverKey, u"MatchingDeviceId", matchingId) &&
         reg::WriteString(device, u"Driver", driver) && reg::WriteDword(device, u"ConfigFlags", flags) &&
         transaction.Commit() == ERROR_SUCCESS;
}

std::vector<std::u16string> DevicesUsingInf(std::u16string_view oemInfName) {
  std::vector<std::u16string> devices;
  for (const auto& id : AllDevices()) {
    auto driver = reg::ReadString(DeviceKey(id), u"Driver");
    if (!driver || driver->empty()) continue;
    auto inf = reg::ReadString(Join(kClassKey, *driver), u"InfPath");
    if (inf && text::EqualsNoCase(*inf, oemInfName)) devices.push_back(id);
  }
  return devices;
}

std::optional<std::u16string> MatchingDeviceId(std::u16string_view instanceId, const std::vector<std::u16string>& ids) {
  const std::u16string key = DeviceKey(instanceId);
  std::vector<std::u16string> own = reg::ReadMultiString(key, u"HardwareID").value_or(std::vector<std::u16string>{});
  for (const auto& id : reg::ReadMultiString(key, u"CompatibleIDs").value_or(std::vector<std::u16string>{})) own.push_back(id);
  for (const auto& mine : own)
    for (const auto& wanted : ids)
      if (text::EqualsNoCase(mine, wanted)) return mine;
  return std::nullopt;
}

std::vector<std::pair<std::u16string, std::u16string>> PresentDevicesMatching(const std::vector<std::u16string>& ids) {
  std::vector<std::pair<std::u16string, std::u16string>> matches;
  for (const auto& device : AllDevices()) {
    if (!IsPresent(device)) continue;
    if (auto id = MatchingDeviceId(device, ids)) matches.emplace_back(device, std::move(*id));
  }
  return matches;
}

}  // namespace korla::devices
