#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/kernel/thread.h"
#include "platform/mfc/mfc.h"
#include "platform/testing/temp_machine.h"

namespace {

constexpr UINT kWork = WM_APP + 3;

// Starts, takes two thread messages in its loop, then quits with the code given.
class CLoopApp : public CWinApp {
 public:
  std::vector<WPARAM> work;
  bool refuse = false;

  BOOL InitInstance() override {
    if (refuse) return FALSE;
    PostThreadMessage(kWork, 1, 0);
    PostThreadMessage(kWork, 2, 0);
    return TRUE;
  }

 protected:
  void OnWork(WPARAM wParam, LPARAM) {
    work.push_back(wParam);
    if (work.size() == 2) PostQuitMessage(5);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CLoopApp, CWinApp)
ON_THREAD_MESSAGE(kWork, &CLoopApp::OnWork)
END_MESSAGE_MAP()

class WinApp : public korla::testing::MachineTest {};

TEST_F(WinApp, RunsItsLoopUntilQuitAndAnswersTheQuitCode) {
  CLoopApp app;
  EXPECT_EQ(AfxGetApp(), &app);
  WCHAR arguments[] = u"-x";
  EXPECT_EQ(AfxWinMain(GetModuleHandleW(nullptr), nullptr, arguments, SW_SHOWNORMAL), 5);
  EXPECT_EQ(app.work, (std::vector<WPARAM>{1, 2}));
  EXPECT_EQ(std::u16string(app.m_lpCmdLine), u"-x");
  EXPECT_EQ(AfxGetThread(), nullptr);  // the application is the thread's object only while it runs
}

TEST_F(WinApp, ThatRefusesToStartEndsAtOnce) {
  CLoopApp app;
  app.refuse = true;
  WCHAR arguments[] = u"";
  EXPECT_EQ(AfxWinMain(GetModuleHandleW(nullptr), nullptr, arguments, SW_SHOWNORMAL), 0);
  EXPECT_TRUE(app.work.empty());
}

TEST_F(WinApp, HideApplicationHidesTheMainWindowAndItsPopUpsAtTheBottom) {
  CWinApp app;
  WNDCLASSW cls{};
  cls.lpfnWndProc = DefWindowProcW;
  cls.lpszClassName = u"HideApplicationTest";
  RegisterClassW(&cls);
  auto make = [](HWND owner) {
    return CreateWindowExW(0, u"HideApplicationTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner, nullptr,
                           nullptr, nullptr);
  };
  HWND main = make(nullptr);
  HWND popup = make(main);
  HWND other = make(nullptr);
  app.HideApplication();  // no main window: nothing happens
  EXPECT_TRUE(IsWindowVisible(main));

  CWnd wnd;
  wnd.Attach(main);
  app.m_pMainWnd = &wnd;
  SetActiveWindow(other);
  app.HideApplication();
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_FALSE(IsWindowVisible(popup));
  EXPECT_TRUE(IsWindowVisible(other));
  EXPECT_EQ(GetActiveWindow(), other);
  HWND last = nullptr;
  for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) last = window;
  EXPECT_EQ(last, main) << "at the bottom of the z-order";

  ShowOwnedPopups(main, TRUE);
  EXPECT_TRUE(IsWindowVisible(popup)) << "hidden as the main window's pop-up";
  app.m_pMainWnd = nullptr;
  wnd.Detach();
  for (HWND window : {popup, main, other}) DestroyWindow(window);
}

TEST_F(WinApp, AWorkerThreadThatCannotBeMadeGivesNoThreadAndNeverRuns) {
  static std::atomic<int> runs = 0;
  auto work = [](LPVOID) -> UINT {
    ++runs;
    return 0;
  };
  korla::threads::FailThreadCreationAfter(0);
  EXPECT_EQ(AfxBeginThread(work, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  korla::threads::FailThreadCreationAfter(-1);
  CWinThread* thread = AfxBeginThread(work, nullptr, 0, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  WaitForSingleObject(thread->m_hThread, INFINITE);
  delete thread;
  EXPECT_EQ(runs, 1);
}

}  // namespace
