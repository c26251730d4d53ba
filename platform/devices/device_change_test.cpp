#include "platform/devices/device_change.h"

#include <gtest/gtest.h>

#include "platform/devices/usb_printer.h"
#include "platform/kernel/clock.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

int g_devNodesChanged = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVICECHANGE && wParam == DBT_DEVNODES_CHANGED) ++g_devNodesChanged;
  return DefWindowProcW(window, message, wParam, lParam);
}

class DeviceChangeTest : public korla::testing::MachineTest {};

TEST_F(DeviceChangeTest, PluggingAPrinterTellsTheTopLevelWindows) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CountingProc;
  windowClass.lpszClassName = u"DeviceChangeListener";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  HWND window = CreateWindowExW(0, u"DeviceChangeListener", u"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  g_devNodesChanged = 0;

  korla::devices::UsbPrinterSpec spec;
  spec.usbInstanceId = u"USB\\VID_0000&PID_0000\\7";
  spec.portNumber = 7;
  ASSERT_TRUE(korla::devices::PlugUsbPrinter(spec));

  const auto deadline = korla::clock::Deadline(10000);
  MSG message;
  while (g_devNodesChanged == 0 && std::chrono::steady_clock::now() < deadline) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    korla::clock::SleepMs(10);
  }
  EXPECT_GT(g_devNodesChanged, 0);
  DestroyWindow(window);
  UnregisterClassW(u"DeviceChangeListener", nullptr);
}

}  // namespace
