#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/mfc.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"

namespace {

class CReflectingButton : public CButton {
 public:
  int clicks = 0;

 protected:
  void OnClicked() { ++clicks; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectingButton, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, &CReflectingButton::OnClicked)
END_MESSAGE_MAP()

class CHost : public CWnd {
 public:
  std::vector<std::string> log;
  bool ncDestroyed = false;
  int paints = 0;
  CRect painted;

 protected:
  void OnButton() { log.push_back("parent: button"); }
  void OnMenu(UINT id) { log.push_back("parent: menu " + std::to_string(id)); }
  LRESULT OnSum(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam) + lParam; }
  void OnPaint() {
    CPaintDC dc(this);
    ++paints;
    painted = dc.m_ps.rcPaint;
  }
  void PostNcDestroy() override { ncDestroyed = true; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHost, CWnd)
ON_BN_CLICKED(10, &CHost::OnButton)
ON_BN_CLICKED(11, &CHost::OnButton)
ON_COMMAND_RANGE(100, 199, &CHost::OnMenu)
ON_MESSAGE(WM_APP + 1, &CHost::OnSum)
ON_WM_PAINT()
END_MESSAGE_MAP()

class MessageMaps : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    for (int id : {10, 11})
      buttons.push_back(CreateWindowExW(0, u"BUTTON", u"button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 50, 20,
                                        host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr));
    ASSERT_TRUE(reflecting.SubclassWindow(buttons[0]));
  }
  LRESULT Command(UINT id, UINT code, HWND control) {
    return SendMessageW(host, WM_COMMAND, MAKELONG(id, code), reinterpret_cast<LPARAM>(control));
  }
  CHost host;
  CReflectingButton reflecting;
  std::vector<HWND> buttons;
};

TEST_F(MessageMaps, NotificationsGoToTheControlThatReflectsThemElseToTheParent) {
  EXPECT_EQ(CWnd::FromHandlePermanent(host), &host);
  Command(10, BN_CLICKED, buttons[0]);
  EXPECT_EQ(reflecting.clicks, 1);
  EXPECT_TRUE(host.log.empty());
  Command(11, BN_CLICKED, buttons[1]);
  Command(150, 0, nullptr);
  Command(250, 0, nullptr);  // no entry: the window's own handling
  EXPECT_EQ(host.log, (std::vector<std::string>{"parent: button", "parent: menu 150"}));
  EXPECT_EQ(host.SendMessage(WM_APP + 1, 2, 3), 5);

  // A subclassed control keeps its own behaviour for what its map does not take.
  reflecting.SetWindowText(u"renamed");
  CString text;
  reflecting.GetWindowText(text);
  EXPECT_EQ(std::u16string(text.View()), u"renamed");
}

TEST_F(MessageMaps, PaintHandlersGetTheInvalidArea) {
  host.UpdateWindow();
  const int before = host.paints;
  host.Invalidate();
  host.UpdateWindow();
  EXPECT_EQ(host.paints, before + 1);
  CRect client;
  host.GetClientRect(client);
  EXPECT_TRUE(host.painted == client);
}

// Records each standard-message handler reached, with its arguments.
class CStandardHandlers : public CWnd {
 public:
  std::vector<std::string> log;

 protected:
  LRESULT OnNcHitTest(CPoint point) {
    log.push_back("hittest " + std::to_string(point.x) + "," + std::to_string(point.y));
    return 1;  // client area
  }
  HCURSOR OnQueryDragIcon() {
    log.push_back("dragicon");
    return reinterpret_cast<HCURSOR>(static_cast<INT_PTR>(0x80));
  }
  void OnMouseHover(UINT flags, CPoint point) {
    log.push_back("hover " + std::to_string(flags) + " " + std::to_string(point.x) + "," + std::to_string(point.y));
  }
  void OnMouseLeave() { log.push_back("leave"); }
  BOOL OnDeviceChange(UINT eventType, DWORD_PTR data) {
    log.push_back("device " + std::to_string(eventType) + " " + std::to_string(data));
    return TRUE;
  }
  void OnEnterSizeMove() { log.push_back("entersizemove"); }
  void OnExitSizeMove() { log.push_back("exitsizemove"); }
  static std::string Point(UINT flags, CPoint point) {
    return std::to_string(flags) + " " + std::to_string(point.x) + "," + std::to_string(point.y);
  }
  void OnLButtonDblClk(UINT flags, CPoint point) { log.push_back("dblclk " + Point(flags, point)); }
  void OnRButtonDown(UINT flags, CPoint point) { log.push_back("rdown " + Point(flags, point)); }
  void OnRButtonUp(UINT flags, CPoint point) { log.push_back("rup " + Point(flags, point)); }
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    log.push_back(std::string("setcursor ") + (window == this ? "self " : "another ") + std::to_string(hitTest) + " " +
                  std::to_string(message));
    return TRUE;
  }
  void OnCaptureChanged(CWnd* window) { log.push_back(std::string("capturechanged ") + (window ? "to one" : "to none")); }
  BOOL OnHelpInfo(HELPINFO* info) {
    log.push_back("help " + std::to_string(info->iCtrlId) + " " + std::to_string(info->MousePos.x));
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CStandardHandlers, CWnd)
ON_WM_NCHITTEST()
ON_WM_QUERYDRAGICON()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
ON_WM_DEVICECHANGE()
ON_WM_ENTERSIZEMOVE()
ON_WM_EXITSIZEMOVE()
ON_WM_HELPINFO()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_SETCURSOR()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

TEST_F(MessageMaps, StandardHandlersGetTheirArgumentsAndAnswer) {
  CStandardHandlers window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, u"handlers", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, 1009, nullptr, 0, {7, 8}};
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
    std::string logged;
  } cases[] = {
      {WM_NCHITTEST, 0, MAKELONG(static_cast<WORD>(-5), 40), 1, "hittest -5,40"},
      {WM_QUERYDRAGICON, 0, 0, 0x80, "dragicon"},
      {WM_MOUSEHOVER, 1, MAKELONG(3, 4), 0, "hover 1 3,4"},
      {WM_MOUSELEAVE, 0, 0, 0, "leave"},
      {WM_DEVICECHANGE, 7, 0, TRUE, "device 7 0"},
      {WM_ENTERSIZEMOVE, 0, 0, 0, "entersizemove"},
      {WM_EXITSIZEMOVE, 0, 0, 0, "exitsizemove"},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELONG(5, 6), 0, "dblclk 1 5,6"},
      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(3, 4), 0, "rdown 2 3,4"},
      {WM_RBUTTONUP, 0, MAKELONG(3, 4), 0, "rup 0 3,4"},
      {WM_SETCURSOR, reinterpret_cast<WPARAM>(window.m_hWnd), MAKELONG(HTCAPTION, WM_LBUTTONDOWN), TRUE, "setcursor self 2 513"},
      {WM_CAPTURECHANGED, 0, 0, 0, "capturechanged to none"},
      {WM_HELP, 0, reinterpret_cast<LPARAM>(&help), TRUE, "help 1009 7"},
  };
  for (const Case& c : cases) {
    window.log.clear();
    EXPECT_EQ(window.SendMessage(c.message, c.wParam, c.lParam), c.answer) << c.logged;
    EXPECT_EQ(window.log, std::vector<std::string>{c.logged});
  }
  EXPECT_TRUE(window.DestroyWindow());
}

// Dragged by its body, as a caption-less dialog is.
class CDraggedByBody : public CWnd {
 public:
  std::vector<std::string> log;

 protected:
  LRESULT OnNcHitTest(CPoint point) {
    LRESULT code = CWnd::OnNcHitTest(point);
    return code == HTCLIENT ? HTCAPTION : code;
  }
  void OnEnterSizeMove() { log.push_back("enter"); }
  void OnExitSizeMove() { log.push_back("exit"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDraggedByBody, CWnd)
ON_WM_NCHITTEST()
ON_WM_ENTERSIZEMOVE()
ON_WM_EXITSIZEMOVE()
END_MESSAGE_MAP()

TEST_F(MessageMaps, AWindowAnsweringHtCaptionForItsBodyIsDraggedByIt) {
  CDraggedByBody window;
  std::atomic<DWORD> threadId{0};
  std::thread ui([&] {
    window.CreateEx(0, nullptr, u"body", WS_POPUP | WS_VISIBLE, 300, 300, 200, 100, nullptr, nullptr);
    threadId = GetCurrentThreadId();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    window.DestroyWindow();
  });
  while (!threadId) std::this_thread::yield();
  EXPECT_TRUE(korla::automation::Drag(window, POINT{20, 20}, POINT{70, 50}));
  CRect rect;
  window.GetWindowRect(rect);
  PostThreadMessageW(threadId, WM_QUIT, 0, 0);
  ui.join();
  EXPECT_EQ(rect.left, 350);
  EXPECT_EQ(rect.top, 330);
  EXPECT_EQ(window.log, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(MessageMaps, ObjectsLetGoOfDestroyedWindows) {
  HWND window = host;
  EXPECT_TRUE(host.DestroyWindow());
  EXPECT_TRUE(host.ncDestroyed);
  EXPECT_EQ(host.m_hWnd, nullptr);
  EXPECT_EQ(reflecting.m_hWnd, nullptr);  // the child went with its parent
  EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
}

}  // namespace
