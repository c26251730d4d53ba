// The entry of a program of the class library, linked into the program
// itself (korla_mfc_exe): the command line after the program's name goes to
// AfxWinMain.
#include <string>

#include "platform/kernel/module.h"
#include "platform/kernel/process.h"
#include "platform/mfc/app_main.h"

namespace {

// What follows the program's name on a Windows command line, as WinMain gets it.
std::u16string ArgumentsOf(std::u16string_view line) {
  std::size_t at = 0;
  if (!line.empty() && line[0] == u'"') {
    at = line.find(u'"', 1);
    at = at == std::u16string_view::npos ? line.size() : at + 1;
  } else {
    while (at < line.size() && line[at] != u' ' && line[at] != u'\t') ++at;
  }
  while (at < line.size() && (line[at] == u' ' || line[at] == u'\t')) ++at;
  return std::u16string(line.substr(at));
}

}  // namespace

int main() {
  const LPCWSTR line = GetCommandLineW();
  std::u16string arguments = ArgumentsOf(line ? std::u16string_view(line) : std::u16string_view());
  return AfxWinMain(GetModuleHandleW(nullptr), nullptr, arguments.data(), SW_SHOWNORMAL);
}
