// A port monitor UI DLL for the spooler tests, standing where the product
// monitor's UI DLL lies. Its dialogs answer at once: adding makes the port
// "UI_PORT", configuring moves a port to TCP port 9101, deleting deletes it.
#include <cstring>
#include <string>

#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/spooler/monitor_ui.h"
#include "platform/spooler/port_records.h"
#include "platform/spooler/winspool.h"

extern "C" KORLA_EXPORT KORLA_RESOURCE_SECTION const unsigned char korla_resource_image[] = "";
extern "C" KORLA_EXPORT KORLA_RESOURCE_SECTION const std::size_t korla_resource_image_size = 0;

namespace {

// Sends a command on a transceive name; TRUE when the monitor answered 0.
BOOL Send(std::u16string xcv, const char16_t* command, const void* in, DWORD inSize, void* out, DWORD outSize) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(xcv.data(), &handle, &defaults)) return FALSE;
  DWORD needed = 0, status = 0;
  const BOOL ok = XcvDataW(handle, command, static_cast<PBYTE>(const_cast<void*>(in)), inSize, static_cast<PBYTE>(out),
                           outSize, &needed, &status);
  ClosePrinter(handle);
  if (ok && status != ERROR_SUCCESS) SetLastError(status);
  return ok && status == ERROR_SUCCESS;
}

DWORD NameBytes(const char16_t* name) { return static_cast<DWORD>((std::char_traits<char16_t>::length(name) + 1) * 2); }

BOOL WINAPI AddPortUI(PCWSTR, HWND, PCWSTR monitor, PWSTR* added) {
  const char16_t name[] = u"UI_PORT";
  if (!Send(std::u16string(u",XcvMonitor ") + monitor, u"AddPort", name, sizeof name, nullptr, 0)) return FALSE;
  if (added) {
    *added = static_cast<PWSTR>(GlobalAlloc(GPTR, sizeof name));
    std::memcpy(*added, name, sizeof name);
  }
  return TRUE;
}

BOOL WINAPI ConfigurePortUI(PCWSTR, HWND, PCWSTR port) {
  const std::u16string xcv = std::u16string(u",XcvPort ") + port;
  PORT_DATA_1 record{};
  if (!Send(xcv, u"GetConfigInfo", port, NameBytes(port), &record, sizeof record)) return FALSE;
  record.dwPortNumber = 9101;
  DWORD result = 0;
  return Send(xcv, u"ConfigurePort", &record, sizeof record, &result, sizeof result);
}

BOOL WINAPI DeletePortUI(PCWSTR, HWND, PCWSTR port) {
  return Send(std::u16string(u",XcvPort ") + port, u"DeletePort", port, NameBytes(port), nullptr, 0);
}

MONITORUI g_ui = {sizeof(MONITORUI), AddPortUI, ConfigurePortUI, DeletePortUI};

}  // namespace

extern "C" KORLA_EXPORT PMONITORUI WINAPI InitializePrintMonitorUI() { return &g_ui; }
