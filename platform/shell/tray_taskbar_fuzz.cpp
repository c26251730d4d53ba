// Arbitrary bytes as the machine's tray file and taskbar file (the same bytes
// as both), read through the calls that answer from them: the tray's icons,
// the tray's picture with each icon drawn, and the taskbar's place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/shell/app_bar.h"
#include "platform/shell/notify_icon.h"
#include "platform/testing/host_file.h"
#include "platform/testing/temp_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const korla::testing::TempMachine machine;
  for (const char* file : {"tray", "taskbar"})
    korla::testing::WriteHostFile(korla::machine::RuntimeDir() / "shell" / file, {reinterpret_cast<const char*>(data), size});
  (void)korla::shell::TrayIcons();
  (void)korla::shell::PictureOfTray();
  APPBARDATA taskbar{};
  taskbar.cbSize = sizeof taskbar;
  if (!SHAppBarMessage(ABM_GETTASKBARPOS, &taskbar)) std::abort();
  return 0;
}
