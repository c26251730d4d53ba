#include "platform/testing/machine_snapshot.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/devices/device_tree.h"
#include "platform/devices/driver_store.h"
#include "platform/kernel/text.h"
#include "platform/testing/host_file.h"
#include "platform/testing/machine_processes.h"
#include "platform/win32.h"

namespace korla::testing {
namespace {

using text::Utf16ToUtf8;

constexpr std::u16string_view kServicesKey = u"SYSTEM\\CurrentControlSet\\Services";
constexpr std::u16string_view kProcessorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Print Processors";
constexpr std::size_t kShownTextChars = 120;

std::string Digest(std::string_view bytes) {
  char out[32];
  std::snprintf(out, sizeof out, "#%016zx", std::hash<std::string_view>{}(bytes));
  return out;
}

// A value's data as a reader of a test's message wants it: short texts and
// numbers as they are, anything else by its size and digest.
std::string DataText(DWORD type, const std::vector<BYTE>& data, DWORD size) {
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && size % 2 == 0) {
    std::u16string value(reinterpret_cast<const char16_t*>(data.data()), size / 2);
    while (!value.empty() && value.back() == u'\0') value.pop_back();
    if (value.size() <= kShownTextChars) return "\"" + Utf16ToUtf8(value) + "\"";
  }
  if (type == REG_DWORD && size == sizeof(DWORD)) {
    DWORD number = 0;
    std::copy_n(data.data(), sizeof number, reinterpret_cast<BYTE*>(&number));
    return std::to_string(number);
  }
  return "type " + std::to_string(type) + " size " + std::to_string(size) + " " +
         Digest(std::string_view(reinterpret_cast<const char*>(data.data()), size));
}

void AddKey(HKEY key, const std::string& path, std::set<std::string>& items) {
  for (DWORD i = 0;; ++i) {
    WCHAR name[16384];
    DWORD length = std::size(name), type = 0, size = 0;
    if (RegEnumValueW(key, i, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::vector<BYTE> data(size);
    length = std::size(name);
    if (RegEnumValueW(key, i, name, &length, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
    items.insert("value " + path + "\\=" + Utf16ToUtf8(name) + " " + DataText(type, data, size));
  }
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD length = std::size(name);
    if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::string child = path + "\\" + Utf16ToUtf8(name);
    items.insert("key " + child);
    HKEY sub = nullptr;
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    AddKey(sub, child, items);
    RegCloseKey(sub);
  }
}

void AddSubkeys(std::u16string_view path, const std::string& kind, std::set<std::string>& items) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, std::u16string(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD length = std::size(name);
    if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    items.insert(kind + " " + Utf16ToUtf8(name));
  }
  RegCloseKey(key);
}

void AddFiles(const TempMachine& machine, std::set<std::string>& items) {
  const auto drives = machine.root() / "drives";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(drives)) {
    const std::string path = std::filesystem::relative(entry.path(), drives).generic_string();
    if (!entry.is_regular_file()) {
      items.insert("folder " + path);
      continue;
    }
    items.insert("file " + path + " " + Digest(ReadHostFile(entry.path())));
  }
}

// The names an Enum*W call of the spooler returns at level 1 (or 4 for printers).
template <typename Info, typename Enumerate>
void AddNames(const std::string& kind, LPWSTR Info::*member, Enumerate enumerate, std::set<std::string>& items) {
  DWORD needed = 0, count = 0;
  enumerate(nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + sizeof(Info));
  if (!enumerate(buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) return;
  for (DWORD i = 0; i < count; ++i) items.insert(kind + " " + Utf16ToUtf8(reinterpret_cast<const Info*>(buffer.data())[i].*member));
}

void AddSpooler(std::set<std::string>& items) {
  AddNames("printer", &PRINTER_INFO_4W::pPrinterName, [](BYTE* data, DWORD size, DWORD* needed, DWORD* count) {
    return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, data, size, needed, count);
  }, items);
  AddNames("driver", &DRIVER_INFO_1W::pName, [](BYTE* data, DWORD size, DWORD* needed, DWORD* count) {
    return EnumPrinterDriversW(nullptr, nullptr, 1, data, size, needed, count);
  }, items);
  AddNames("monitor", &MONITOR_INFO_1W::pName, [](BYTE* data, DWORD size, DWORD* needed, DWORD* count) {
    return EnumMonitorsW(nullptr, 1, data, size, needed, count);
  }, items);
  AddNames("port", &PORT_INFO_1W::pName, [](BYTE* data, DWORD size, DWORD* needed, DWORD* count) {
    return EnumPortsW(nullptr, 1, data, size, needed, count);
  }, items);
  AddSubkeys(kProcessorsKey, "processor", items);
}

void AddDevices(std::set<std::string>& items) {
  for (const auto& package : devices::DriverPackages()) {
    items.insert("package " + Utf16ToUtf8(package.name));
    items.insert("oem-inf " + Utf16ToUtf8(package.oemInf));
  }
  for (const auto& device : devices::AllDevices()) items.insert("device " + Utf16ToUtf8(device));
  AddSubkeys(kServicesKey, "service", items);
}

void AddProcesses(std::set<std::string>& items) {
  ForEachMachineProcess(0, [&](HANDLE, std::u16string_view name) { items.insert("process " + Utf16ToUtf8(name)); });
}

}  // namespace

MachineSnapshot TakeSnapshot(const TempMachine& machine) {
  MachineSnapshot shot;
  AddFiles(machine, shot.items);
  AddKey(HKEY_LOCAL_MACHINE, "HKLM", shot.items);
  AddKey(HKEY_USERS, "HKU", shot.items);
  AddSpooler(shot.items);
  AddDevices(shot.items);
  AddProcesses(shot.items);
  return shot;
}

std::set<std::string> Missing(const MachineSnapshot& a, const MachineSnapshot& b) {
  std::set<std::string> out;
  std::set_difference(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), std::inserter(out, out.end()));
  return out;
}

}  // namespace korla::testing
