// Two short steps of the install: the push-scan monitor registered, made to
// start at logon and started; the installed printer made the default.
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/usb_ports.h"
#include "setup/program/install/steps/install_sequence.h"

namespace {

constexpr WCHAR kRunKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::size_t kProgramPathCapacity = 1024;
constexpr std::size_t kDllPathCapacity = 260;
constexpr std::size_t kChosenNameChars = 127;

}  // namespace

// Registers the push-scan DLL from the system folder, writes the monitor program into the machine
// Run key and then starts it hidden. The DLL step does not depend on the checks made before the
// Run-key step.
void InstallSequence::StartPushScanMonitor() {
  const std::u16string monitorProgram = setup::ConfigText(setup::paths::kPushMonitor);
  const std::u16string valueName = setup::ConfigText(setup::paths::kMonitorKey);
  const std::u16string registrationDll = setup::ConfigText(setup::paths::kApRegDll);
  const std::u16string programPath = std::u16string(m_choice.programFiles) + monitorProgram;

  std::u16string system = setup::SystemFolder();
  if (!system.empty()) {
    // A missing separator is added, so "C:\Windows\System32" and "ap.dll" join as
    // "C:\Windows\System32\ap.dll".
    if (!system.ends_with(u'\\')) system += u'\\';
    const std::u16string dllPath = system + registrationDll;
    if (setup::Fits(dllPath, kDllPathCapacity)) {
      HMODULE dll = LoadLibraryW(dllPath.c_str());
      OutputDebugStringW((u"dll here" + dllPath).c_str());
      if (dll) {
        using RegisterServer = HRESULT(WINAPI*)();
        // The pointer goes through void* to become the typed function pointer; the HRESULT the
        // registration returns is not looked at.
        if (auto reg = reinterpret_cast<RegisterServer>(reinterpret_cast<void*>(GetProcAddress(dll, "DllRegisterServer")))) {
          OutputDebugStringW(u"pPushScanRegister in");
          reg();
        }
        FreeLibrary(dll);
      }
    }
  }
  // With no program name or value name, or a program path that is too long, neither the Run entry
  // is written nor the program started.
  if (monitorProgram.empty() || valueName.empty() || !setup::Fits(programPath, kProgramPathCapacity)) return;
  HKEY run = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ | KEY_WRITE, &run) == ERROR_SUCCESS) {
    // The quotes keep a path that contains spaces as one program; the size is in bytes and
    // includes the NUL, so a 20-character quoted text gives (20 + 1) * 2 = 42.
    const std::u16string quoted = u"\"" + programPath + u"\"";
    RegSetValueExW(run, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(quoted.c_str()),
                   static_cast<DWORD>((quoted.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(run);
  }
  ShellExecuteW(nullptr, nullptr, programPath.c_str(), nullptr, nullptr, SW_HIDE);
}

// The new name comes from the USB port lookup for a USB install, and otherwise from the first
// chosen network printer's model, cut to 127 characters.
void InstallSequence::SetNewDefaultPrinter() {
  WCHAR name[512] = {};
  if (m_choice.connection == CONNECTION_USB) {
    setup::FindUsbPrinterName(name, m_choice.model.c_str());
  } else if (!m_choice.chosenPrinters.empty()) {
    korla::text::CopyTruncated(std::u16string_view(m_choice.chosenPrinters.front().szModel).substr(0, kChosenNameChars), name,
                               std::size(name));
  }
  // An empty name may move the default elsewhere: without a printer the default stays.
  if (!name[0]) return;
  DWORD needed = 0;
  // A first call with no buffer only reports the size needed; when no default printer exists,
  // needed stays 0 and the old name counts as unknown.
  GetDefaultPrinterW(nullptr, &needed);
  std::vector<WCHAR> previous(needed + 1, u'\0');
  const bool known = needed && GetDefaultPrinterW(previous.data(), &needed);
  // If the new default cannot be set, the previous one is restored, but only when it was read.
  if (!SetDefaultPrinterW(name) && known) SetDefaultPrinterW(previous.data());
}
