// The commands of the TCP/IP port monitors, sent through the spooler's
// transceive call XcvDataW, and the operations built on them. The records
// that travel with them (PORT_DATA_1, PORT_DATA_EXT, DELETE_PORT_DATA_1) are
// the spooler's own (platform/spooler/port_records.h).
#pragma once

#include "platform/win32.h"

namespace nimbrel {

inline constexpr const WCHAR* kXcvMonitor = u"XcvMonitor";
inline constexpr const WCHAR* kXcvPort = u"XcvPort";

inline constexpr const WCHAR* kCmdPortExists = u"PortExists";
inline constexpr const WCHAR* kCmdAddPort = u"AddPort";
inline constexpr const WCHAR* kCmdConfigurePort = u"ConfigurePort";
inline constexpr const WCHAR* kCmdSetConfigExData = u"SetConfigExData";
inline constexpr const WCHAR* kCmdGetConfigInfo = u"GetConfigInfo";
inline constexpr const WCHAR* kCmdGetConfigExData = u"GetConfigExData";
inline constexpr const WCHAR* kCmdDeletePort = u"DeletePort";

// A zero-filled GMEM_FIXED block of `bytes`, or NULL.
PWSTR AllocGlobalZeroed(SIZE_T bytes);
// A GlobalAlloc copy of a text with its NUL; NULL for a NULL text or a failed allocation.
PWSTR DupGlobalString(PCWSTR text);
// Frees a block of the two above; TRUE when GlobalFree succeeded.
BOOL FreeGlobalString(PWSTR block);

// The printer name that opens a monitor's or a port's transceive interface:
// ",XcvMonitor name" / ",XcvPort name", with "\\server\" in front when a
// server is named. A GlobalAlloc block of exactly the size needed, or NULL.
PWSTR BuildXcvName(PCWSTR server, PCWSTR name, PCWSTR keyword);

// The byte count of a port name as the commands take it: its NUL included.
DWORD NameBytes(PCWSTR name);

// An open transceive handle, closed when the object goes.
class XcvHandle {
 public:
  explicit XcvHandle(PCWSTR xcvName);
  ~XcvHandle();
  XcvHandle(const XcvHandle&) = delete;
  XcvHandle& operator=(const XcvHandle&) = delete;

  // FALSE with the open's last error when the name could not be opened.
  bool ok() const { return handle_ != nullptr; }
  // XcvDataW: the call's result; *status the monitor's answer.
  BOOL Send(PCWSTR command, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* status) const;

 private:
  HANDLE handle_ = nullptr;
};

// 0 when the port is free, ERROR_ALREADY_EXISTS when it exists, else an error code.
DWORD CheckPortExists(PCWSTR xcvName, PCWSTR portName);
// Adds the port named by config's sztPortName on the monitor and writes its
// records ("ConfigurePort", then "SetConfigExData" when ext is given).
// 0, or the code of the first failing step.
DWORD UNI_CreateNetworkPort(PCWSTR xcvName, const PORT_DATA_1& config, const PORT_DATA_EXT* ext);

}  // namespace nimbrel
