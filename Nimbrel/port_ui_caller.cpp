// A program that calls the spooler's port dialogs as a printer's Ports page
// does: "add MONITOR", "configure PORT" or "delete PORT", with no owner
// window; or, as the spooler itself does, "add-ui MONITOR": Nimbrel.dll's
// AddPortUI, whose port name it logs as "port ui: name N". It writes
// "port ui: result R error E" to the debug log and exits with 0 when the
// call succeeded, else 1.
#include <string>

#include "platform/kernel/text.h"
#include "platform/spooler/monitor_ui.h"
#include "platform/win32.h"

namespace {

// AddPortUI of Nimbrel.dll; the name it hands back is logged and freed.
BOOL AddThroughMonitorUi(LPWSTR monitor) {
  HMODULE module = LoadLibraryW(u"Nimbrel.dll");
  if (!module) return FALSE;
  const auto initialize = reinterpret_cast<PFN_InitializePrintMonitorUI>(
      reinterpret_cast<void*>(GetProcAddress(module, "InitializePrintMonitorUI")));
  PWSTR name = nullptr;
  const BOOL result = initialize && initialize()->pfnAddPortUI(nullptr, nullptr, monitor, &name);
  const DWORD error = GetLastError();
  OutputDebugStringA(("port ui: name " + (name ? korla::text::Utf16ToUtf8(name) : std::string("(none)"))).c_str());
  if (name) GlobalFree(name);
  FreeLibrary(module);
  SetLastError(error);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string command = argv[1];
  std::u16string name = korla::text::Utf8ToUtf16(argv[2]);
  BOOL result = FALSE;
  if (command == "add")
    result = AddPortW(nullptr, nullptr, name.data());
  else if (command == "add-ui")
    result = AddThroughMonitorUi(name.data());
  else if (command == "configure")
    result = ConfigurePortW(nullptr, nullptr, name.data());
  else if (command == "delete")
    result = DeletePortW(nullptr, nullptr, name.data());
  else
    return 2;
  const DWORD error = GetLastError();
  OutputDebugStringA(("port ui: result " + std::to_string(result) + " error " + std::to_string(error)).c_str());
  return result ? 0 : 1;
}
