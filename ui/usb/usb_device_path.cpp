#include "ui/usb/usb_device_path.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "ui/devmode/fixed_text.h"

namespace korla::ui {
namespace {

constexpr char16_t kDeviceClassesKey[] = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\";
constexpr char16_t kParametersKey[] = u"\\#\\Device Parameters";
// Interfaces of printers on the IEEE 1284.4 stack carry no port of their own.
constexpr char16_t kDot4Marker[] = u"#dot4#";
constexpr std::size_t kKeyChars = 512;

}  // namespace

bool PortOfInterface(std::u16string_view classText, std::u16string_view devicePath, std::u16string& port) {
  std::u16string keyName(devicePath);
  std::replace(keyName.begin(), keyName.end(), u'\\', u'#');
  if (keyName.find(kDot4Marker) != std::u16string::npos) return false;
  std::u16string key = kDeviceClassesKey + std::u16string(classText) + u"\\" + keyName + kParametersKey;
  if (key.size() >= kKeyChars) return false;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  DWORD number = 0, size = sizeof number;
  const bool read =
      RegQueryValueExW(handle, u"Port Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) == ERROR_SUCCESS;
  RegCloseKey(handle);
  if (!read) return false;
  std::string digits = std::to_string(number);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  port = u"USB" + std::u16string(digits.begin(), digits.end());
  return true;
}

bool DevicePathOf(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data, std::u16string& path) {
  DWORD needed = 0;
  SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &needed, nullptr);
  if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return false;
  std::vector<BYTE> block;
  try {
    block.assign(needed, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block.data());
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
  if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, needed, nullptr, nullptr)) return false;
  const std::size_t chars = (needed - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(WCHAR);
  path.assign(detail->DevicePath, std::find(detail->DevicePath, detail->DevicePath + chars, u'\0'));
  if (path.size() >= MAX_PATH) path.resize(MAX_PATH - 1);
  return true;
}

bool GetUsbDevicePath(LPCWSTR portName, WCHAR (&path)[MAX_PATH]) {
  path[0] = 0;
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return false;
  WCHAR classText[40] = {};
  StringFromGUID2(GUID_DEVINTERFACE_USBPRINT, classText, 40);

  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    // Every failure of the walk lasts (no more items, or a refused set), so it ends the search.
    if (!SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, index, &data)) break;
    std::u16string devicePath;
    if (!DevicePathOf(set, data, devicePath)) {
      SetupDiDestroyDeviceInfoList(set);
      return false;
    }
    std::u16string port;
    if (portName && PortOfInterface(FieldText(classText), devicePath, port) && lstrcmpiW(port.c_str(), portName) == 0) {
      CopyToField(path, devicePath);
      break;
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return path[0] != 0;
}

}  // namespace korla::ui
