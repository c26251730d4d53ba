#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
