// The export the spooler takes the port dialogs from, and its three entry
// points: add a port (the wizard), configure a port, delete a port.
#include "Nimbrel/config_dlg.h"
#include "Nimbrel/net_probe.h"
#include "Nimbrel/port_commands.h"
#include "Nimbrel/port_wizard_sheet.h"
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

// Windows 2000 takes a cancelled wizard as a success without a port.
bool IsWindows2000() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExW(&version) && version.dwMajorVersion == 5 && version.dwMinorVersion == 0;
}

BOOL WINAPI AddPortUI(PCWSTR server, HWND parent, PCWSTR monitorName, PWSTR* portName) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  const XcvName xcv(BuildXcvName(server, monitorName, kXcvMonitor));
  if (!xcv.name) return FALSE;
  GetNetProbe().InitNetProbe();
  PortWizardPropSheet sheet(CWnd::FromHandle(parent), xcv.name, monitorName ? monitorName : u"");
  if (sheet.DoModal() == IDCANCEL) {
    if (IsWindows2000()) {
      SetLastError(ERROR_SUCCESS);
      return TRUE;
    }
    return Fail(ERROR_CANCELLED);
  }
  // A port that could not be made is no success, and has no name to hand on.
  if (sheet.createError != ERROR_SUCCESS) return Fail(sheet.createError);
  if (portName) {
    PWSTR copy = DupGlobalString(sheet.port.portName.c_str());
    if (!copy) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    *portName = copy;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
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

WINAPI_EXPORT PMONITORUI WINAPI InitializePrintMonitorUI() {
  OutputDebugStringW(u"InitializePrintMonitorUI");
  return &nimbrel::monitorUi;
}
