/*
 * Walks plug-and-play device sets through SetupAPI to set the reinstall bit of devices, to remove
 * devices with the class installer, and to uninstall them through newdev's DiUninstallDevice.
 * DeviceSet owns each set handle and hands out its elements by index. Every walk stops at the
 * first index the set cannot supply. Removal and uninstall touch a device only when its instance
 * id begins with a selector that IsDeviceSelector accepts, so empty, wildcard or enumerator-only
 * texts select nothing.
 */
#include "setup/operations/device_operations.h"

#include <algorithm>

#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/config_texts.h"
#include "setup/operations/setup_config.h"

namespace setup {

namespace {

// Buffer lengths in characters for the two kinds of id query below; an id that cannot be read is
// treated as empty and then selects nothing.
constexpr DWORD kCmIdChars = 200;
constexpr DWORD kSetupIdChars = 512;

bool HasWildcard(std::u16string_view text) { return text.find_first_of(u"*?") != std::u16string_view::npos; }

// The device set of every class, narrowed only by the enumerator.
class DeviceSet {
 public:
  explicit DeviceSet(HDEVINFO set) : set_(set) {}
  ~DeviceSet() {
    if (ok()) SetupDiDestroyDeviceInfoList(set_);
  }
  // The set owns its handle, so copies are refused and only one destructor frees it.
  DeviceSet(const DeviceSet&) = delete;
  DeviceSet& operator=(const DeviceSet&) = delete;
  // Both INVALID_HANDLE_VALUE and null count as failure, and the destructor frees only a handle
  // that passes this test.
  bool ok() const { return set_ != INVALID_HANDLE_VALUE && set_ != nullptr; }
  HDEVINFO get() const { return set_; }
  // cbSize must be set before each enumeration call; false past the last index ends the callers'
  // loops, so indexes run from 0 without gaps.
  bool Device(DWORD index, SP_DEVINFO_DATA* data) const {
    *data = {};
    data->cbSize = sizeof *data;
    return SetupDiEnumDeviceInfo(set_, index, data);
  }

 private:
  HDEVINFO set_;
};

// Sets the reinstall bit of a device's configuration flags, the other bits kept.
bool FlagDevice(const DeviceSet& set, SP_DEVINFO_DATA* device) {
  DWORD size = 0;
  // This call only learns the size of the property; a device without it leaves size 0 and fails.
  SetupDiGetDeviceRegistryPropertyW(set.get(), device, SPDRP_CONFIGFLAGS, nullptr, nullptr, 0, &size);
  if (size == 0) return false;
  std::vector<BYTE> flags(size);
  if (!SetupDiGetDeviceRegistryPropertyW(set.get(), device, SPDRP_CONFIGFLAGS, nullptr, flags.data(), size, nullptr))
    return false;
  // The reinstall bit lies in the low byte of the little-endian DWORD, so or-ing byte 0 keeps
  // every other bit: 0x4001 becomes 0x4021.
  flags[0] |= CONFIGFLAG_REINSTALL;
  return SetupDiSetDeviceRegistryPropertyW(set.get(), device, SPDRP_CONFIGFLAGS, flags.data(), size);
}

// Flags every device of the enumerator: the number flagged, or -1 when the
// set cannot be had or a device fails.
int FlagAll(PCWSTR enumerator) {
  // Empty and wildcard enumerators return 0 before any set is opened, so FlagDevicesForReinstall
  // succeeds and FlagAllDevicesForReinstall fails for them.
  if (!enumerator || !*enumerator || HasWildcard(enumerator)) return 0;
  DeviceSet set(SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, enumerator, nullptr, DIGCF_ALLCLASSES));
  if (!set.ok()) return -1;
  int flagged = 0;
  SP_DEVINFO_DATA device;
  // flagged grows only after FlagDevice succeeds; a failure returns at once and leaves the devices
  // already flagged as they are.
  for (DWORD index = 0; set.Device(index, &device); ++index, ++flagged)
    if (!FlagDevice(set, &device)) return -1;
  return flagged;
}

bool AnySelects(const std::vector<std::u16string>& selectors, std::u16string_view instanceId) {
  return std::any_of(selectors.begin(), selectors.end(), [&](const std::u16string& s) { return BeginsWithSelector(instanceId, s); });
}

void Debug(const std::u16string& text) { OutputDebugStringW(text.c_str()); }

}  // namespace

bool IsDeviceSelector(std::u16string_view text) {
  const std::size_t slash = text.find(u'\\');
  // "USBPRINT\X" passes; "USBPRINT\" fails with nothing after the slash, "\X" fails with the slash
  // at 0, "A\\B" fails with a doubled slash.
  return slash != std::u16string_view::npos && slash > 0 && slash + 1 < text.size() && text[slash + 1] != u'\\' &&
         !HasWildcard(text);
}

bool BeginsWithSelector(std::u16string_view instanceId, std::u16string_view selector) {
  return IsDeviceSelector(selector) && korla::text::EqualsNoCase(instanceId.substr(0, selector.size()), selector);
}

bool FlagDevicesForReinstall(PCWSTR enumerator) { return FlagAll(enumerator) >= 0; }

bool FlagAllDevicesForReinstall(PCWSTR enumerator) { return FlagAll(enumerator) > 0; }

DWORD RemoveSelectedDevices(PCWSTR enumerator, const std::vector<std::u16string>& selectors, PCWSTR heading) {
  // With DIGCF_ALLCLASSES the class GUID does not narrow the set; only the enumerator does.
  DeviceSet set(SetupDiGetClassDevsExW(&GUID_DEVCLASS_PRINTER, enumerator, nullptr, DIGCF_ALLCLASSES, nullptr, nullptr, nullptr));
  if (!set.ok()) return 2;
  SP_DEVINFO_DATA device;
  for (DWORD index = 0; set.Device(index, &device); ++index) {
    WCHAR id[kCmIdChars] = {};
    if (CM_Get_Device_ID_ExW(device.DevInst, id, kCmIdChars, 0, nullptr) != CR_SUCCESS) id[0] = 0;
    // The heading, when given, is written before every id, and every device's id is written,
    // selected or not.
    if (heading) Debug(heading);
    Debug(std::u16string(id) + u"\r\n");
    if (!AnySelects(selectors, id)) continue;
    SP_DEVINFO_LIST_DETAIL_DATA_W detail{};
    detail.cbSize = sizeof detail;
    WCHAR again[kCmIdChars] = {};
    // Removal runs only if the list detail and a second id read both succeed; any failing step
    // logs the device as not deleted, the walk goes on, and the result stays 0.
    if (SetupDiGetDeviceInfoListDetailW(set.get(), &detail) &&
        CM_Get_Device_ID_ExW(device.DevInst, again, kCmIdChars, 0, detail.RemoteMachineHandle) == CR_SUCCESS &&
        SetupDiCallClassInstaller(DIF_REMOVE, set.get(), &device)) {
      Debug(u"DeleteDevices: deleted successfully : " + std::u16string(again));
    } else {
      Debug(u"DeleteDevices: not deleted : " + std::u16string(id));
    }
  }
  return 0;
}

DWORD UninstallSelectedDevices(const std::vector<std::u16string>& selectors) {
  // The DLL is loaded at run time from System32 only; a failed load shows a message box that
  // blocks until it is answered.
  const HMODULE newdev = LoadLibraryExW(u"newdev.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!newdev) {
    MessageBoxW(nullptr, u"LoadLibrary fail", nullptr, MB_OK);
    return 0;
  }
  using Uninstall = BOOL(WINAPI*)(HWND, HDEVINFO, PSP_DEVINFO_DATA, DWORD, PBOOL);
  const auto uninstall = reinterpret_cast<Uninstall>(reinterpret_cast<void*>(GetProcAddress(newdev, "DiUninstallDevice")));
  if (!uninstall) {
    Debug(u"GetProcAddress fail");
    FreeLibrary(newdev);
    return 0;
  }
  {
    // DIGCF_ALLCLASSES makes the interface GUID ignored, so the walk sees devices of every class
    // and relies on the selectors alone.
    DeviceSet set(SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_ALLCLASSES));
    if (!set.ok()) {
      Debug(u"SetupDiGetClassDevs fail");
      FreeLibrary(newdev);
      return 0;
    }
    SP_DEVINFO_DATA device;
    for (DWORD index = 0; set.Device(index, &device); ++index) {
      WCHAR id[kSetupIdChars] = {};
      if (!SetupDiGetDeviceInstanceIdW(set.get(), &device, id, kSetupIdChars, nullptr)) id[0] = 0;
      if (!AnySelects(selectors, id)) continue;
      // The first failed uninstall logs its error code and stops the walk; the function still
      // returns 1, as it does when no device matched.
      if (!uninstall(nullptr, set.get(), &device, 0, nullptr)) {
        WCHAR text[64];
        swprintf_s(text, std::size(text), u"faile error %d", static_cast<int>(GetLastError()));
        Debug(text);
        break;
      }
    }
  }
  FreeLibrary(newdev);
  return 1;
}

DWORD UninstallDevicesByNewdev() { return UninstallSelectedDevices(ConfigTexts(paths::kUsbInfo)); }

DWORD DeleteUsbPrintDevices(PCWSTR model) {
  std::vector<std::u16string> wanted;
  if (model && *model) {
    WCHAR flag[1024] = {};
    // A model with no flag text, or an empty one, returns 2 before any device set is opened.
    if (!GetConfigTextById(paths::kDeviceFlag, model, flag) || !flag[0]) {
      Debug(u"atchDrvHID is NULL_CONTEXT");
      return 2;
    }
    wanted.emplace_back(flag);
  } else {
    wanted = ConfigTexts(paths::kDeviceFlag);
  }
  return RemoveSelectedDevices(u"USBPRINT", wanted, nullptr);
}

DWORD DeleteDevices() { return RemoveSelectedDevices(u"USB", ConfigTexts(paths::kScannerHardwareId), u"Uninstall DeleteDevices : "); }

}  // namespace setup
