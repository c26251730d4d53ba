// A program that calls the spooler's port dialogs as a printer's Ports page
// does: "add MONITOR", "configure PORT" or "delete PORT"; or, as the spooler
// itself does, Nimbrel.dll's entry points: "add-ui MONITOR" (AddPortUI, whose
// port name it logs as "port ui: name N"), "configure-ui PORT" or
// "delete-ui PORT". A third argument "dead-owner" hands the call an owner
// window that was destroyed; otherwise there is no owner. It writes
// "port ui: result R error E" to the debug log and exits with 0 when the call
// succeeded, else 1.
#include <string>

#include "platform/kernel/text.h"
#include "platform/spooler/monitor_ui.h"
#include "platform/win32.h"

namespace {

// Runs `call` with the MONITORUI table of Nimbrel.dll; FALSE when there is none.
template <class Call>
BOOL WithNimbrel(Call call) {
  HMODULE module = LoadLibraryW(u"Nimbrel.dll");
  if (!module) return FALSE;
  const auto initialize = reinterpret_cast<PFN_InitializePrintMonitorUI>(
      reinterpret_cast<void*>(GetProcAddress(module, "InitializePrintMonitorUI")));
  const BOOL result = initialize && call(*initialize());
  const DWORD error = GetLastError();
  FreeLibrary(module);
  SetLastError(error);
  return result;
}

// AddPortUI of Nimbrel.dll; the name it hands back is logged and freed.
BOOL AddThroughMonitorUi(HWND owner, LPWSTR monitor) {
  return WithNimbrel([&](const MONITORUI& ui) {
    PWSTR name = nullptr;
    const BOOL result = ui.pfnAddPortUI(nullptr, owner, monitor, &name);
    const DWORD error = GetLastError();
    OutputDebugStringA(("port ui: name " + (name ? korla::text::Utf16ToUtf8(name) : std::string("(none)"))).c_str());
    if (name) GlobalFree(name);
    SetLastError(error);
    return result;
  });
}

// A window handle that named a window once.
HWND DestroyedWindow() {
  HWND window = CreateWindowExW(0, u"STATIC", u"Owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(window);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const std::string command = argv[1];
  std::u16string name = korla::text::Utf8ToUtf16(argv[2]);
  HWND owner = nullptr;
  if (argc == 4) {
    if (std::string(argv[3]) != "dead-owner") return 2;
    owner = DestroyedWindow();
  }
  BOOL result = FALSE;
  if (command == "add")
    result = AddPortW(nullptr, owner, name.data());
  else if (command == "add-ui")
    result = AddThroughMonitorUi(owner, name.data());
  else if (command == "configure")
    result = ConfigurePortW(nullptr, owner, name.data());
  else if (command == "configure-ui")
    result = WithNimbrel([&](const MONITORUI& ui) { return ui.pfnConfigurePortUI(nullptr, owner, name.c_str()); });
  else if (command == "delete")
    result = DeletePortW(nullptr, owner, name.data());
  else if (command == "delete-ui")
    result = WithNimbrel([&](const MONITORUI& ui) { return ui.pfnDeletePortUI(nullptr, owner, name.c_str()); });
  else
    return 2;
  const DWORD error = GetLastError();
  OutputDebugStringA(("port ui: result " + std::to_string(result) + " error " + std::to_string(error)).c_str());
  return result ? 0 : 1;
}
