/*
 * Wraps the spooler's transceive interface for the port monitors. GlobalAlloc text helpers and
 * BuildXcvName make the name to open. XcvHandle opens it with administer access and closes it at
 * scope exit, and Send passes a command with its buffers to XcvDataW. CheckPortExists and
 * UNI_CreateNetworkPort each open their own handle per call. Creation sends PortExists, AddPort,
 * ConfigurePort and, when given, SetConfigExData, in that order, stopping at the first failure.
 */
#include "Nimbrel/port_commands.h"

#include <array>
#include <cstring>

namespace nimbrel {

namespace {

// A NULL text counts as empty.
SIZE_T Length(PCWSTR text) { return text ? lstrlenW(text) : 0; }

// "format" with one code, to the debugger output.
void DebugCode(PCWSTR format, DWORD code) {
  std::array<WCHAR, 200> text{};
  // The format must take exactly one integer.
  swprintf_s(text.data(), text.size(), format, static_cast<int>(code));
  OutputDebugStringW(text.data());
}

}  // namespace

PWSTR AllocGlobalZeroed(SIZE_T bytes) { return static_cast<PWSTR>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes)); }

PWSTR DupGlobalString(PCWSTR text) {
  if (!text) return nullptr;
  // For "IP_1": (4 + 1) × 2 = 10 bytes.
  const SIZE_T bytes = (Length(text) + 1) * sizeof(WCHAR);
  PWSTR copy = AllocGlobalZeroed(bytes);
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

// GlobalFree returns NULL on success.
BOOL FreeGlobalString(PWSTR block) { return GlobalFree(block) == nullptr; }

PWSTR BuildXcvName(PCWSTR server, PCWSTR name, PCWSTR keyword) {
  // For server "\\server" (8 characters), name "P1" and keyword XcvPort: 8 + 2 for the backslash
  // and comma, 7, 2, and 2 for the blank and NUL make 21 characters, enough for the 20 of
  // "\\server\,XcvPort P1".
  const SIZE_T chars = (server ? Length(server) + 2 : 1) + Length(keyword) + Length(name) + 2;
  PWSTR xcv = AllocGlobalZeroed(chars * sizeof(WCHAR));
  if (!xcv) return nullptr;
  // The block is zero-filled, so it starts as an empty string for lstrcatW to append to.
  if (server) {
    lstrcatW(xcv, server);
    lstrcatW(xcv, u"\\");
  }
  lstrcatW(xcv, u",");
  lstrcatW(xcv, keyword);
  lstrcatW(xcv, u" ");
  if (name) lstrcatW(xcv, name);
  return xcv;
}

DWORD NameBytes(PCWSTR name) { return static_cast<DWORD>((Length(name) + 1) * sizeof(WCHAR)); }

XcvHandle::XcvHandle(PCWSTR xcvName) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  // On failure the handle is set to NULL, so ok() is false and the destructor closes nothing;
  // GetLastError still holds the open's error.
  if (!OpenPrinterW(const_cast<PWSTR>(xcvName), &handle_, &defaults)) handle_ = nullptr;
}

XcvHandle::~XcvHandle() {
  if (handle_) ClosePrinter(handle_);
}

BOOL XcvHandle::Send(PCWSTR command, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* status) const {
  DWORD needed = 0;
  *status = ERROR_SUCCESS;
  // XcvDataW takes writable buffers, hence the const_cast; the needed size it reports is
  // discarded.
  return XcvDataW(handle_, command, static_cast<PBYTE>(const_cast<void*>(in)), inSize, static_cast<PBYTE>(out), outSize,
                  &needed, status);
}

DWORD CheckPortExists(PCWSTR xcvName, PCWSTR portName) {
  XcvHandle xcv(xcvName);
  if (!xcv.ok()) return GetLastError();
  DWORD exists = 0, status = 0;
  if (!xcv.Send(kCmdPortExists, portName, NameBytes(portName), &exists, sizeof exists, &status)) return GetLastError();
  // Non-zero output means the port is taken. Otherwise the monitor's status is returned, which is
  // 0 when the port is free.
  return exists ? ERROR_ALREADY_EXISTS : status;
}

DWORD UNI_CreateNetworkPort(PCWSTR xcvName, const PORT_DATA_1& config, const PORT_DATA_EXT* ext) {
  XcvHandle xcv(xcvName);
  if (!xcv.ok()) {
    const DWORD error = GetLastError();
    DebugCode(u"UNI_CreateNetworkPort: Couldn't Open Printer %d", error);
    return error;
  }
  const PCWSTR name = config.sztPortName;
  DWORD output = 0, status = 0;
  // Only the status of the existence check is tested, not its output. A taken port therefore
  // reaches AddPort, and AddPort's refusal is what gets returned.
  if (!xcv.Send(kCmdPortExists, name, NameBytes(name), &output, sizeof output, &status)) {
    const DWORD error = GetLastError();
    DebugCode(u"UNI_CreateNetworkPort: Error with Exists call %d", error);
    return error;
  }
  if (status != ERROR_SUCCESS) {
    OutputDebugStringW(u"UNI_CreateNetworkPort: Port already exists");
    return status;
  }
  if (!xcv.Send(kCmdAddPort, name, NameBytes(name), &output, sizeof output, &status) || status != ERROR_SUCCESS) {
    // The monitor's refusal takes precedence; a failed call that left the status at success gives
    // the last error.
    const DWORD error = status != ERROR_SUCCESS ? status : GetLastError();
    OutputDebugStringW(u"UNI_CreateNetworkPort: Error adding port");
    return error;
  }
  // The port exists from here on; a record that the monitor refuses still
  // fails the creation, so that the caller tells the user.
  if (!xcv.Send(kCmdConfigurePort, &config, sizeof config, &output, sizeof output, &status)) return GetLastError();
  if (status != ERROR_SUCCESS) return status;
  if (ext) {
    if (!xcv.Send(kCmdSetConfigExData, ext, sizeof *ext, &output, sizeof output, &status)) return GetLastError();
    if (status != ERROR_SUCCESS) return status;
  }
  return ERROR_SUCCESS;
}

}  // namespace nimbrel
