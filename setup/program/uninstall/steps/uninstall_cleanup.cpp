// Clean-up after the spooler's removal: leftover driver and printer keys,
// the per-user key, the push-scan Run value, data files in the user's
// profile, program files and device flags.
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/device_operations.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/registry_key.h"
#include "setup/operations/registry_removal.h"
#include "setup/operations/setup_config.h"
#include "setup/program/uninstall/steps/uninstall_steps.h"

namespace {

// Access used for every key opened here; deletions go through RegDeleteKeyW or RegDeleteValueW on
// the opened parent.
constexpr REGSAM kKeyAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr LPCWSTR kVersion3Key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";
constexpr LPCWSTR kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
constexpr LPCWSTR kRunKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Result when a configured name or a needed key is absent; 0 means the step ran.
constexpr DWORD kNothingToDo = 3;
// Buffer size in characters for subkey names; RemoveSubkeys asks for one less.
constexpr DWORD kKeyNameCapacity = 260;

// Names the spooler still lists, upper-cased (key names compare without case).
template <typename Info>
std::set<std::u16string> ListedNames(BOOL (*enumerate)(BYTE*, DWORD, DWORD*, DWORD*), LPWSTR Info::*name) {
  std::set<std::u16string> names;
  DWORD needed = 0, count = 0;
  // This first call, without a buffer, only learns the needed size and count.
  enumerate(nullptr, 0, &needed, &count);
  // The extra sizeof(Info) keeps the buffer non-empty even when needed is 0.
  std::vector<BYTE> buffer(needed + sizeof(Info));
  // A failing enumeration returns an empty set, and then every model-named key counts as unlisted.
  if (!enumerate(buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) return names;
  // Records sit at the start of the buffer with their strings after them; names are upper-cased to
  // match the ToUpper lookups.
  for (DWORD i = 0; i < count; ++i) names.insert(korla::text::ToUpper(korla::text::View(reinterpret_cast<const Info*>(buffer.data())[i].*name)));
  return names;
}

std::set<std::u16string> ListedPrinters() {
  return ListedNames<PRINTER_INFO_4W>([](BYTE* data, DWORD size, DWORD* needed, DWORD* count) {
    return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, data, size, needed, count);
  }, &PRINTER_INFO_4W::pPrinterName);
}

std::set<std::u16string> ListedDrivers() {
  return ListedNames<DRIVER_INFO_1W>([](BYTE* data, DWORD size, DWORD* needed, DWORD* count) {
    return EnumPrinterDriversW(nullptr, nullptr, 1, data, size, needed, count);
  }, &DRIVER_INFO_1W::pName);
}

// Case-sensitive substring test: a key named "XYZ 100 PCL" matches a model named "XYZ 100".
bool NamesAModel(std::u16string_view keyName, const ModelList& models) {
  for (const ModelRecord& model : models)
    if (keyName.find(model.szName) != std::u16string_view::npos) return true;
  return false;
}

// A key counts as a leaf when it opens and its first subkey enumeration reports none; a key that
// cannot be opened is not a leaf and is kept.
bool IsLeafKey(const std::u16string& path) {
  const setup::OpenedKey key(HKEY_LOCAL_MACHINE, path, kKeyAccess);
  if (!key.get()) return false;
  WCHAR name[kKeyNameCapacity];
  DWORD length = kKeyNameCapacity;
  return RegEnumKeyExW(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
}

// Walks the subkeys of root\path by index and removes those `remove` takes;
// after a removal the walk starts again, so that no key is skipped.
template <typename Remove>
void RemoveSubkeys(LPCWSTR path, Remove remove) {
  const setup::OpenedKey parent(HKEY_LOCAL_MACHINE, path, kKeyAccess);
  if (!parent.get()) return;
  // remove returns true only after a deletion, which shifts later subkeys down. With A, B, C where
  // only B goes: A at 0 is kept, B at 1 is deleted, the walk restarts, then A and C are kept and
  // the walk ends.
  DWORD index = 0;
  while (const auto name = parent.Subkey(index, kKeyNameCapacity - 1)) index = remove(parent.get(), *name) ? 0 : index + 1;
}

// The data file of the configured name in the roaming application data.
DWORD DeleteAppDataFile(LPCWSTR xpath) {
  const std::u16string name = setup::ConfigText(xpath);
  // An unconfigured name returns 0, the same result as a failed deletion.
  if (name.empty()) return 0;
  WCHAR appData[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE)) return 0;
  const std::u16string path = std::u16string(appData) + u"\\" + name;
  if (!setup::Fits(path) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  // Attributes are cleared first so that a read-only or hidden file can be deleted; the result is
  // 1 when DeleteFileW succeeds.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return static_cast<DWORD>(DeleteFileW(path.c_str()));
}

}  // namespace

// Only keys of drivers the spooler no longer lists: the spooler keeps its
// drivers here, and a model name inside another driver's name must not
// take that driver.
void UninstallSteps::DeleteDriverVersionKeys() {
  const std::set<std::u16string> listed = ListedDrivers();
  RemoveSubkeys(kVersion3Key, [&](HKEY parent, const std::u16string& name) {
    // A key is kept unless its name contains a model name and the spooler no longer lists it.
    if (!NamesAModel(name, m_choice.models) || listed.contains(korla::text::ToUpper(name))) return false;
    // Only leaf keys are tried, since RegDeleteKeyW removes no key that still has subkeys; a false
    // result lets the walk move past the key.
    if (!IsLeafKey(std::u16string(kVersion3Key) + u"\\" + name)) return false;
    return RegDeleteKeyW(parent, name.c_str()) == ERROR_SUCCESS;
  });
}

// Only keys of printers the spooler no longer lists, for the same reason.
void UninstallSteps::DeletePrinterKeys() {
  const std::set<std::u16string> listed = ListedPrinters();
  RemoveSubkeys(kPrintersKey, [&](HKEY parent, const std::u16string& name) {
    if (!NamesAModel(name, m_choice.models) || listed.contains(korla::text::ToUpper(name))) return false;
    // A printer key's tree is emptied first so that RegDeleteKeyW can then remove the key itself.
    setup::DeleteRegistryTree(HKEY_LOCAL_MACHINE, (std::u16string(kPrintersKey) + u"\\" + name).c_str());
    return RegDeleteKeyW(parent, name.c_str()) == ERROR_SUCCESS;
  });
}

DWORD UninstallSteps::DeleteUserProductKey() {
  const std::u16string folder = setup::ConfigText(setup::paths::kFolderDir);
  const setup::OpenedKey software(HKEY_CURRENT_USER, u"Software", kKeyAccess);
  // 0 means the deletion was attempted; RegDeleteKeyW's result is not checked.
  if (!software.get() || folder.empty()) return kNothingToDo;
  RegDeleteKeyW(software.get(), folder.c_str());
  return 0;
}

DWORD UninstallSteps::DeletePushScanRunValue() {
  const std::u16string value = setup::ConfigText(setup::paths::kMonitorKey);
  if (value.empty()) return kNothingToDo;
  const setup::OpenedKey run(HKEY_LOCAL_MACHINE, kRunKey, kKeyAccess);
  if (!run.get()) return kNothingToDo;
  RegDeleteValueW(run.get(), value.c_str());
  return 0;
}

DWORD UninstallSteps::DeleteUiDataFile() { return DeleteAppDataFile(setup::paths::kUiDat); }

DWORD UninstallSteps::DeleteFaxDataFile() { return DeleteAppDataFile(setup::paths::kFaxDat); }

void UninstallSteps::DeleteProgramFiles() {
  ConfigList targets;
  // Each destination entry's attribute selects its source files by value, and its text names a
  // folder appended to Program Files.
  SelectConfigList(setup::paths::kProgramDestinations, "ID", targets);
  WCHAR programFiles[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles);
  for (const ConfigEntry& target : targets) {
    ConfigList files;
    SelectConfigListByValue(setup::paths::kProgramSourceFile, target.szAttr, files);
    // The text is appended directly, so it names a subfolder only when it begins with a backslash.
    const std::u16string folder = std::u16string(programFiles) + target.szText;
    for (const ConfigEntry& file : files) {
      OutputDebugStringW(u"files to delete is checking...");
      const std::u16string path = folder + u"\\" + std::u16string(setup::FileNamePart(file.szText));
      OutputDebugStringW(folder.c_str());
      // Paths over 512 characters and files that are not present are skipped.
      if (!setup::Fits(path, 512) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      OutputDebugStringW(u"files is Deleting...");
      DeleteFileW(path.c_str());
      Sleep(100);
    }
  }
}

void UninstallSteps::FlagModelDevicesForReinstall() {
  for (const ModelRecord& model : m_choice.models) {
    // Devices are flagged under the configured flag text and again under that text with "_Fax"
    // appended.
    const std::u16string flag = setup::ConfigTextById(setup::paths::kDeviceFlag, model.szName);
    OutputDebugStringW(flag.c_str());
    setup::FlagDevicesForReinstall(flag.c_str());
    setup::FlagDevicesForReinstall((flag + u"_Fax").c_str());
  }
}
