// The export the spooler takes the port dialogs from, and its three entry
// points: add a port (the wizard), configure a port, delete a port.
#include "Nimbrel/config_dlg.h"
#include "Nimbrel/net_probe.h"
#include "Nimbrel/port_commands.h"
#include "Nimbrel/ui_text.h"

namespace nimbrel {

namespace {

// Frees a transceive name at the end of a call, keeping the last error.
struct XcvName {
  explicit XcvName(PWSTR name) : name(name) {}
  ~XcvName() {
    const DWORD error = GetLastError();
    if (name) FreeGlobalString(name);
    SetLastError(error);
  }
  PWSTR name;
};

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL WINAPI AddPortUI(PCWSTR, HWND, PCWSTR, PWSTR*) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return Fail(ERROR_CALL_NOT_IMPLEMENTED);
}

BOOL WINAPI ConfigurePortUI(PCWSTR server, HWND parent, PCWSTR portName) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (parent && !IsWindow(parent)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  const XcvName xcv(BuildXcvName(server, portName, kXcvPort));
  if (!xcv.name) return FALSE;
  GetNetProbe().InitNetProbe();
  CConfigDlg dialog;
  dialog.SetPortName(portName ? portName : u"");
  dialog.SetXcvName(xcv.name);
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK && dialog.writeError() != ERROR_SUCCESS) return Fail(dialog.writeError());
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WINAPI DeletePortUI(PCWSTR server, HWND parent, PCWSTR portName) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (parent && !IsWindow(parent)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  const XcvName name(BuildXcvName(server, portName, kXcvPort));
  if (!name.name) return FALSE;
  const XcvHandle xcv(name.name);
  if (!xcv.ok()) return FALSE;
  DWORD status = 0;
  const BOOL sent = xcv.Send(kCmdDeletePort, portName, NameBytes(portName), nullptr, 0, &status);
  // The monitor answers "in use" as its status; either way the user is told.
  if (status == ERROR_BUSY || (!sent && GetLastError() == ERROR_BUSY)) {
    ShowSystemError(parent, ERROR_BUSY);
    return Fail(ERROR_CANCELLED);
  }
  if (!sent) return FALSE;
  if (status != ERROR_SUCCESS) return Fail(status);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

MONITORUI monitorUi = {sizeof(MONITORUI), AddPortUI, ConfigurePortUI, DeletePortUI};

}  // namespace

}  // namespace nimbrel

extern "C" WINAPI_EXPORT PMONITORUI WINAPI InitializePrintMonitorUI() {
  OutputDebugStringW(u"InitializePrintMonitorUI");
  return &nimbrel::monitorUi;
}
