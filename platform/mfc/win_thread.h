// CWinThread: a thread of the class library with its start-up, message loop
// and end. A user-interface thread made with AfxBeginThread runs
// InitInstance, then (when that succeeds) its message loop until WM_QUIT,
// then ExitInstance; messages posted to the thread itself go through the
// thread object's message map (ON_THREAD_MESSAGE).
#pragma once

#include "platform/kernel/thread.h"
#include "platform/mfc/cmd_target.h"
#include "platform/user/message.h"
#include "platform/user/user_types.h"

class CWnd;

class KORLA_EXPORT CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread() = default;
  ~CWinThread() override;
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  // TRUE to go on into the thread's message loop.
  virtual BOOL InitInstance();
  // The thread's exit code: by default the code of its WM_QUIT.
  virtual int ExitInstance();
  // The message loop; its result is ExitInstance's.
  virtual int Run();
  // TRUE when the message was handled and must not be dispatched: thread
  // messages go to the message map, window messages to the windows from
  // the message's window up to the main window.
  virtual BOOL PreTranslateMessage(MSG* message);
  // Takes and handles one message; FALSE on WM_QUIT.
  BOOL PumpMessage();
  // Lets a thread begun with CREATE_SUSPENDED go on to InitInstance; the
  // previous suspend count (1, or 0 when it was running).
  DWORD ResumeThread();
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return PostThreadMessageW(m_nThreadID, message, wParam, lParam);
  }

  CWnd* m_pMainWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;  // the thread deletes its object when it ends
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  HANDLE m_hResume = nullptr;  // set when the thread may start its InitInstance

 protected:
  int quitCode_ = 0;
};

using AFX_THREADPROC = UINT (*)(LPVOID);

// A user-interface thread of a class declared DYNCREATE from CWinThread.
KORLA_EXPORT CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int priority = 0, UINT stackSize = 0,
                                        DWORD createFlags = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);
// A worker thread running `procedure(param)`.
KORLA_EXPORT CWinThread* AfxBeginThread(AFX_THREADPROC procedure, LPVOID param, int priority = 0, UINT stackSize = 0,
                                        DWORD createFlags = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);
// The thread object of the calling thread (the application on the main thread).
KORLA_EXPORT CWinThread* AfxGetThread();
KORLA_EXPORT CWnd* AfxGetMainWnd();

namespace korla::mfc {

// Makes `thread` the calling thread's object.
KORLA_EXPORT void SetCurrentThread(CWinThread* thread);
// One message of a loop: the thread object's PreTranslateMessage (or the
// window tree up to `stop` when the thread has none), then dispatch.
KORLA_EXPORT void HandleLoopMessage(MSG& message, HWND stop);

}  // namespace korla::mfc
