#include "platform/shell/app_bar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/kernel/machine.h"
#include "platform/user/desktop_settings.h"

#include "platform/testing/temp_machine.h"
#include "platform/user/message.h"
#include "platform/user/metrics.h"
#include "platform/user/system_parameters.h"
#include "platform/user/window.h"

namespace korla::shell {
namespace {

class AppBarTest : public korla::testing::MachineTest {};

RECT WorkArea() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// The taskbar's strip and the work area together make the screen.
void ExpectTaskbarBesideTheWorkArea(UINT edge) {
  APPBARDATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SHAppBarMessage(ABM_GETTASKBARPOS, &data));
  EXPECT_EQ(data.uEdge, edge);
  RECT bar = data.rc, area = WorkArea();
  LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  switch (edge) {
    case ABE_LEFT: EXPECT_EQ(bar.right, area.left); break;
    case ABE_TOP: EXPECT_EQ(bar.bottom, area.top); break;
    case ABE_RIGHT: EXPECT_EQ(bar.left, area.right); break;
    default: EXPECT_EQ(bar.top, area.bottom); break;
  }
  bool vertical = edge == ABE_LEFT || edge == ABE_RIGHT;
  EXPECT_EQ(vertical ? bar.bottom - bar.top : bar.right - bar.left, vertical ? height : width) << "along its whole edge";
  EXPECT_EQ((area.right - area.left) * (area.bottom - area.top) + (bar.right - bar.left) * (bar.bottom - bar.top), width * height);
}

LRESULT CALLBACK Listener(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTINGCHANGE) SetPropW(window, u"Heard", reinterpret_cast<HANDLE>(wParam));
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(AppBarTest, TheTaskbarStandsBesideTheWorkAreaWhereverItIsMoved) {
  ExpectTaskbarBesideTheWorkArea(ABE_BOTTOM);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  info.lpfnWndProc = Listener;
  info.lpszClassName = u"Listener";
  RegisterClassExW(&info);
  HWND window = CreateWindowExW(0, u"Listener", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  for (UINT edge : {ABE_LEFT, ABE_TOP, ABE_RIGHT, ABE_BOTTOM}) {
    SCOPED_TRACE(edge);
    RemovePropW(window, u"Heard");
    ASSERT_TRUE(MoveTaskbar(edge, 40));
    ExpectTaskbarBesideTheWorkArea(edge);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetPropW(window, u"Heard")), static_cast<ULONG_PTR>(SPI_SETWORKAREA));
  }
  EXPECT_FALSE(MoveTaskbar(4, 40));
  EXPECT_FALSE(MoveTaskbar(ABE_TOP, 0));
  EXPECT_FALSE(MoveTaskbar(ABE_LEFT, GetSystemMetrics(SM_CXSCREEN)));
  ExpectTaskbarBesideTheWorkArea(ABE_BOTTOM);

  APPBARDATA data{};
  data.cbSize = 36;  // not the x64 structure
  EXPECT_FALSE(SHAppBarMessage(ABM_GETTASKBARPOS, &data));
  data.cbSize = sizeof data;
  EXPECT_FALSE(SHAppBarMessage(0x7F, &data));
  EXPECT_FALSE(SHAppBarMessage(ABM_GETTASKBARPOS, nullptr));
  DestroyWindow(window);
}

// The taskbar file is the machine's, which any of its processes may have
// written: a stored taskbar that lies along no edge, or does not leave some
// of the screen, is read as the default one.
TEST_F(AppBarTest, AStoredTaskbarThatDoesNotFitTheScreenIsTheDefaultOne) {
  const LONG height = GetSystemMetrics(SM_CYSCREEN);
  const auto file = machine::RuntimeDir() / "shell" / "taskbar";
  std::filesystem::create_directories(file.parent_path());
  for (const char* line : {"1 2147483647", "0 -2147483648", "2 0", "4 40", "3 99999999999", "1", "top 40"}) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(std::ofstream(file, std::ios::trunc) << line << "\n");
    APPBARDATA data{};
    data.cbSize = sizeof data;
    ASSERT_TRUE(SHAppBarMessage(ABM_GETTASKBARPOS, &data));
    EXPECT_EQ(data.uEdge, static_cast<UINT>(ABE_BOTTOM));
    EXPECT_EQ(data.rc.top, height - user::desktop::kTaskbarThickness);
    EXPECT_EQ(data.rc.bottom, height);
  }
}

}  // namespace
}  // namespace korla::shell
