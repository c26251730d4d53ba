// Where the monitor's window flies when it hides into the tray: the
// notification area of a taskbar's windows without its clock; else a corner
// of the taskbar the shell reports. The machine's taskbar has no windows, so
// the test shows them ("Shell_TrayWnd" holding "TrayNotifyWnd", which holds
// "TrayClockWClass"). And the flight itself, there and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SM/Wardlet/system_tray.h"
#include "platform/shell/app_bar.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/animation.h"

namespace korla::wardlet {
namespace {

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Left, top, width and height; the taskbar's on the screen, each other
// window's within the one that holds it. Width 0: no such window.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;
};

class TrayArea : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    for (LPCWSTR name : {u"Shell_TrayWnd", u"TrayNotifyWnd", u"TrayClockWClass"}) {
      WNDCLASSW cls{};
      cls.lpfnWndProc = DefWindowProcW;
      cls.lpszClassName = name;
      RegisterClassW(&cls);
    }
  }
  // The tray area while a taskbar with these windows shows.
  static RECT WithTaskbar(Place bar, Place notify, Place clock) {
    HWND taskbar = Make(u"Shell_TrayWnd", WS_POPUP, nullptr, bar);
    HWND area = notify.width ? Make(u"TrayNotifyWnd", WS_CHILD, taskbar, notify) : nullptr;
    if (area && clock.width) Make(u"TrayClockWClass", WS_CHILD, area, clock);
    RECT rect{-1, -1, -1, -1};
    CSystemTray::GetTrayArea(rect);
    DestroyWindow(taskbar);
    return rect;
  }
  static HWND Make(LPCWSTR className, DWORD style, HWND parent, Place at) {
    return CreateWindowExW(0, className, u"", style | WS_VISIBLE, at.x, at.y, at.width, at.height, parent, nullptr,
                           nullptr, nullptr);
  }
};

TEST_F(TrayArea, IsTheNotificationAreaWithoutItsClock) {
  const struct {
    Place bar, notify, clock;
    RECT area;
  } cases[] = {
      // Along the bottom: left of the clock.
      {{0, 728, 1024, 40}, {800, 2, 220, 36}, {160, 0, 60, 36}, {800, 730, 960, 766}},
      // Down the right edge: below the clock.
      {{984, 0, 40, 768}, {2, 600, 36, 160}, {0, 0, 36, 30}, {986, 630, 1022, 760}},
      // A clock at the bottom of a vertical area counts as beside it.
      {{984, 0, 40, 768}, {2, 600, 36, 160}, {0, 130, 36, 30}, {986, 600, 986, 760}},
      // No clock: the whole notification area; none either: the taskbar.
      {{0, 728, 1024, 40}, {800, 2, 220, 36}, {}, {800, 730, 1020, 766}},
      {{0, 728, 1024, 40}, {}, {}, {0, 728, 1024, 768}},
  };
  for (const auto& c : cases) {
    const RECT area = WithTaskbar(c.bar, c.notify, c.clock);
    EXPECT_TRUE(area == c.area) << Text(area) << " instead of " << Text(c.area);
  }
}

TEST_F(TrayArea, WithoutTaskbarWindowsIsACornerOfTheShellsTaskbar) {
  const auto cornerOf = [](UINT edge) {
    APPBARDATA bar{};
    bar.cbSize = sizeof bar;
    EXPECT_TRUE(SHAppBarMessage(ABM_GETTASKBARPOS, &bar));
    EXPECT_EQ(bar.uEdge, edge);
    const RECT& r = bar.rc;
    return edge == ABE_LEFT || edge == ABE_RIGHT ? RECT{r.left, r.bottom - 100, r.right, r.bottom - 16}
                                                 : RECT{r.right - 100, r.top, r.right - 16, r.bottom};
  };
  for (UINT edge : {ABE_BOTTOM, ABE_LEFT, ABE_TOP}) {
    ASSERT_TRUE(korla::shell::MoveTaskbar(edge, 50));
    RECT area{};
    CSystemTray::GetTrayArea(area);
    EXPECT_TRUE(area == cornerOf(edge)) << edge << ": " << Text(area);
  }
}

std::vector<WPARAM> systemCommands;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOMMAND) systemCommands.push_back(wParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(TrayArea, TheWindowFliesIntoTheTrayAndBackWhenMinimisingAnimates) {
  CWinApp app;
  WNDCLASSW cls{};
  cls.lpfnWndProc = RecordingProc;
  cls.lpszClassName = u"MonitorLike";
  RegisterClassW(&cls);
  CWnd monitor;
  monitor.Attach(CreateWindowExW(0, cls.lpszClassName, u"Status Monitor", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100,
                                 80, 300, 200, nullptr, nullptr, nullptr, nullptr));
  app.m_pMainWnd = &monitor;
  const RECT window{100, 80, 400, 280};
  RECT tray{};
  CSystemTray::GetTrayArea(tray);

  for (const bool animates : {true, false}) {
    SCOPED_TRACE(animates ? "animating" : "not animating");
    ANIMATIONINFO animation{sizeof animation, animates};
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETANIMATION, sizeof animation, &animation, 0));
    korla::user::TakeCaptionFlights();
    systemCommands.clear();

    CSystemTray::HideToTray(&monitor);
    EXPECT_FALSE(IsWindowVisible(monitor.m_hWnd));
    CSystemTray::RestoreFromTray(&monitor);
    EXPECT_TRUE(IsWindowVisible(monitor.m_hWnd));
    EXPECT_EQ(GetActiveWindow(), monitor.m_hWnd);
    EXPECT_EQ(systemCommands, std::vector<WPARAM>{SC_RESTORE});

    const auto flights = korla::user::TakeCaptionFlights();
    if (!animates) {
      EXPECT_TRUE(flights.empty());
      continue;
    }
    ASSERT_EQ(flights.size(), 2u);
    EXPECT_EQ(flights[0].window, monitor.m_hWnd);
    EXPECT_TRUE(flights[0].from == window && flights[0].to == tray) << Text(flights[0].from) << " to " << Text(flights[0].to);
    EXPECT_TRUE(flights[1].from == tray && flights[1].to == window) << Text(flights[1].from) << " to " << Text(flights[1].to);
  }
  app.m_pMainWnd = nullptr;
  monitor.DestroyWindow();
}

}  // namespace
}  // namespace korla::wardlet
