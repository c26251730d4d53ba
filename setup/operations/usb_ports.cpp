/*
 * Finds USB printers and faxes by matching the instance ids of present USB print interfaces
 * against the "ID" list of the USB info config, and looks up a local printer on a USB port by its
 * driver. FindUsbPorts enumerates devices, asks MatchUsbInstanceId for the model, resolves each
 * device interface's path to a port, and adds a fax record for interfaces whose id holds "&MI_02".
 * FindUsbPrinterName works on its own, through the spooler's printer list.
 */
#include "setup/operations/usb_ports.h"

#include <algorithm>
#include <string>

#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/setup_config.h"
#include "ui/usb/usb_device_path.h"

namespace setup {

namespace {

// Only the first 30 config entries are checked, and each entry's text and model are cut to 129
// characters.
constexpr std::size_t kMaxUsbEntries = 30;
constexpr std::size_t kEntryChars = 129;
constexpr DWORD kMaxDevices = 6;
constexpr DWORD kInstanceIdChars = 1024;

void Debug(const std::u16string& text) { OutputDebugStringW(text.c_str()); }

}  // namespace

BOOL MatchUsbInstanceId(PCWSTR instanceId, WCHAR model[260]) {
  ConfigList entries;
  GetConfigList(paths::kUsbInfo, "ID", entries);
  const std::u16string_view id = instanceId ? instanceId : u"";
  BOOL matched = FALSE;
  // The test is a case-insensitive prefix match: entry "ABC" matches id "abc123" but not "AB".
  // Every match overwrites model, so the last matching entry wins, and an empty entry matches any
  // id, a null id included.
  for (std::size_t i = 0; i < entries.size() && i < kMaxUsbEntries; ++i) {
    const std::u16string_view prefix = std::u16string_view(entries[i].szText).substr(0, kEntryChars);
    if (!korla::text::EqualsNoCase(id.substr(0, prefix.size()), prefix)) continue;
    korla::text::CopyTruncated(std::u16string_view(entries[i].szAttr).substr(0, kEntryChars), model, 260);
    matched = TRUE;
  }
  return matched;
}

void FindUsbPorts(std::vector<PrinterPortRecord>* printers, std::vector<FaxPortRecord>* faxes) {
  const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return;
  WCHAR classText[40] = {};
  StringFromGUID2(GUID_DEVINTERFACE_USBPRINT, classText, 40);
  // Stops after six devices or when enumeration runs out.
  for (DWORD index = 0; index < kMaxDevices; ++index) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!SetupDiEnumDeviceInfo(set, index, &device)) break;
    WCHAR instanceId[kInstanceIdChars] = {};
    SetupDiGetDeviceInstanceIdW(set, &device, instanceId, kInstanceIdChars, nullptr);
    PrinterPortRecord printer{};
    FaxPortRecord fax{};
    // Devices with no matching config entry are skipped and get no record.
    if (!MatchUsbInstanceId(instanceId, printer.szName)) continue;
    // Failing to get the first interface or its path ends the whole scan, not just this device.
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    std::u16string devicePath;
    if (!SetupDiEnumDeviceInterfaces(set, &device, &GUID_DEVINTERFACE_USBPRINT, 0, &data) ||
        !korla::ui::DevicePathOf(set, data, devicePath))
      break;
    std::u16string port;
    // When no port is found the printer is still recorded, with an empty port.
    if (korla::ui::PortOfInterface(classText, devicePath, port)) {
      korla::text::CopyTruncated(port, printer.szPort, std::size(printer.szPort));
      Debug(u"判断是否为Fax端口");
      Debug(instanceId);
      // A fax record also takes the printer's matched model as its model.
      if (std::u16string_view(instanceId).find(u"&MI_02") != std::u16string_view::npos) {
        korla::text::CopyTruncated(port, fax.szPort, std::size(fax.szPort));
        korla::text::CopyTruncated(printer.szName, fax.szModel, std::size(fax.szModel));
        faxes->push_back(fax);
        Debug(u"判断成功，端口为：");
        Debug(port);
      }
    }
    printers->push_back(printer);
  }
  SetupDiDestroyDeviceInfoList(set);
}

// Lists local printers at level 2 with a size query then a fill, and copies the name of the first
// printer whose driver equals driver and whose port contains "USB" (case-sensitive). The name is
// left alone when none matches, and 1 is returned on every path.
int FindUsbPrinterName(WCHAR name[512], PCWSTR driver) {
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  // At least one byte, so data() points to storage even when no size is reported.
  std::vector<BYTE> buffer(std::max<DWORD>(needed, 1));
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return 1;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const PRINTER_INFO_2W& p = printers[i];
    if (!p.pDriverName || !p.pPortName || !p.pPrinterName || !driver || std::u16string_view(p.pDriverName) != driver ||
        std::u16string_view(p.pPortName).find(u"USB") == std::u16string_view::npos)
      continue;
    lstrcpynW(name, p.pPrinterName, 512);
    OutputDebugStringW(p.pPortName);
    WCHAR line[1200];
    swprintf_s(line, std::size(line), u"====要设置的打印机名== %s ====端口名: %s ", name, p.pPortName);
    OutputDebugStringW(line);
    break;
  }
  return 1;
}

}  // namespace setup
