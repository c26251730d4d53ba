#include "tools/machine/windows_command.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/kernel/text.h"
#include "platform/user/automation.h"

namespace korla::machine_tool {
namespace {

std::string Utf8(const std::u16string& text) { return text::Utf16ToUtf8(text); }

std::ostream& Handle(std::ostream& out, HWND window) {
  return out << "0x" << std::hex << reinterpret_cast<ULONG_PTR>(window) << std::dec;
}

}  // namespace

int ListWindows(int argc, char** argv) {
  bool controls = argc > 2 && !std::strcmp(argv[2], "--controls");
  for (const auto& window : automation::ListWindows()) {
    Handle(std::cout, window.handle) << "  pid " << window.processId << "  " << Utf8(window.className) << "  \""
                                     << Utf8(window.text) << "\"" << (window.visible ? "" : "  hidden")
                                     << (window.enabled ? "" : "  disabled") << "\n";
    if (!controls) continue;
    for (const auto& control : automation::ReadControls(window.handle)) {
      std::cout << "    id " << control.id << "  " << Utf8(control.className) << "  \"" << Utf8(control.text) << "\"";
      if (control.check) std::cout << "  checked " << control.check;
      if (control.selection >= 0) std::cout << "  item " << control.selection;
      std::cout << (control.visible ? "" : "  hidden") << (control.enabled ? "" : "  disabled") << "\n";
    }
  }
  return 0;
}

int SavePicture(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: korla-machine picture HWND FILE.png\n";
    return 2;
  }
  auto window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::strtoull(argv[2], nullptr, 0)));
  if (!automation::SavePicture(window, argv[3])) {
    std::cerr << "korla-machine: no picture of window " << argv[2] << "\n";
    return 1;
  }
  return 0;
}

}  // namespace korla::machine_tool
