// Test program: shows top-level windows titled as the system's new-hardware
// wizard, as plug and play opens them while drivers are installed, and ends
// once every one has been closed.
//
//   korla-hardware-wizard [COUNT [TITLE]]
// COUNT windows (1 to 10, default 2) titled TITLE (default
// "Found New Hardware Wizard").
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/kernel/command_line.h"
#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "tools/common/machine_check.h"

namespace {

constexpr int kMaxWindows = 10;
constexpr const char* kUsage =
    "usage: korla-hardware-wizard [COUNT [TITLE]]\n"
    "Shows COUNT windows (1 to 10, default 2) titled TITLE (default \"Found New Hardware Wizard\"), as plug and\n"
    "play opens them while drivers are installed, and ends once each has been closed.\n";
int g_open = 0;

LRESULT CALLBACK WizardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY && --g_open == 0) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
  const auto arguments = korla::kernel::SplitCommandLine(korla::text::View(GetCommandLineW()));
  if (arguments.size() > 1 && (arguments[1] == u"--help" || arguments[1] == u"-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  int count = 2;
  if (arguments.size() > 1) count = std::atoi(korla::text::Utf16ToUtf8(arguments[1]).c_str());
  if (count < 1 || count > kMaxWindows) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!korla::tools::MachineIsThere("korla-hardware-wizard", std::cerr)) return 1;
  const std::u16string title = arguments.size() > 2 ? arguments[2] : u"Found New Hardware Wizard";

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WizardProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = u"KorlaHardwareWizard";
  if (!RegisterClassW(&windowClass)) return 1;
  for (int i = 0; i < count; ++i) {
    if (!CreateWindowExW(0, windowClass.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40 * i, 40 * i, 400, 300,
                         nullptr, nullptr, windowClass.hInstance, nullptr))
      return 1;
    ++g_open;
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
