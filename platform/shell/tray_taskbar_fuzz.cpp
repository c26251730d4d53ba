// Arbitrary bytes as the machine's tray file and taskbar file (the same bytes
// as both), read through the calls that answer from them: the tray's icons,
// the tray's picture with each icon drawn, and the taskbar's place.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/machine.h"
#include "platform/shell/app_bar.h"
#include "platform/shell/notify_icon.h"

namespace {
std::filesystem::path trayFile, taskbarFile;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "korla-fuzz-XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  korla::machine::Create(folder, {});
  ::setenv("KORLA_MACHINE", folder.c_str(), 1);
  korla::machine::Reload();
  const auto shell = korla::machine::RuntimeDir() / "shell";
  std::filesystem::create_directories(shell);
  trayFile = shell / "tray";
  taskbarFile = shell / "taskbar";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const auto& file : {trayFile, taskbarFile})
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  (void)korla::shell::TrayIcons();
  (void)korla::shell::PictureOfTray();
  APPBARDATA taskbar{};
  taskbar.cbSize = sizeof taskbar;
  if (!SHAppBarMessage(ABM_GETTASKBARPOS, &taskbar)) std::abort();
  return 0;
}
