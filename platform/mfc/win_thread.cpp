#include "platform/mfc/win_thread.h"

#include "platform/kernel/handles.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"
#include "platform/mfc/wnd.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {

thread_local CWinThread* currentThread = nullptr;

// A worker thread's object: runs the procedure instead of a message loop.
class WorkerThread : public CWinThread {
 public:
  WorkerThread(AFX_THREADPROC procedure, LPVOID param) : procedure_(procedure), param_(param) {}
  int Run() override { return static_cast<int>(procedure_(param_)); }
  BOOL InitInstance() override { return TRUE; }

 private:
  AFX_THREADPROC procedure_;
  LPVOID param_;
};

struct Start {
  CWinThread* thread;
  HANDLE ready;  // set once the thread has its message queue
};

DWORD WINAPI ThreadEntry(LPVOID param) {
  const Start start = *static_cast<Start*>(param);
  CWinThread* thread = start.thread;
  korla::mfc::SetCurrentThread(thread);
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  SetEvent(start.ready);
  WaitForSingleObject(thread->m_hResume, INFINITE);
  const int code = thread->InitInstance() ? thread->Run() : thread->ExitInstance();
  korla::mfc::SetCurrentThread(nullptr);
  if (thread->m_bAutoDelete) delete thread;
  return static_cast<DWORD>(code);
}

// The thread runs at once and makes its message queue, so that messages can
// be posted to it when this returns. A thread begun suspended waits for
// ResumeThread before its InitInstance, so that its creator can set it up.
CWinThread* Begin(CWinThread* thread, UINT stackSize, DWORD createFlags, LPSECURITY_ATTRIBUTES attributes) {
  thread->m_hResume = CreateEventW(nullptr, TRUE, (createFlags & CREATE_SUSPENDED) ? FALSE : TRUE, nullptr);
  Start start{thread, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  thread->m_hThread =
      CreateThread(attributes, stackSize, ThreadEntry, &start, createFlags & ~CREATE_SUSPENDED, &thread->m_nThreadID);
  if (thread->m_hThread) WaitForSingleObject(start.ready, INFINITE);
  CloseHandle(start.ready);
  if (!thread->m_hThread) {
    delete thread;
    return nullptr;
  }
  return thread;
}

}  // namespace

namespace korla::mfc {

void SetCurrentThread(CWinThread* thread) { currentThread = thread; }

void HandleLoopMessage(MSG& message, HWND stop) {
  const BOOL handled =
      currentThread ? currentThread->PreTranslateMessage(&message) : CWnd::WalkPreTranslateTree(stop, &message);
  if (handled) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace korla::mfc

CWinThread::~CWinThread() {
  if (m_hThread) CloseHandle(m_hThread);
  if (m_hResume) CloseHandle(m_hResume);
}

DWORD CWinThread::ResumeThread() {
  if (!m_hResume || WaitForSingleObject(m_hResume, 0) == WAIT_OBJECT_0) return 0;
  SetEvent(m_hResume);
  return 1;
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return quitCode_; }

int CWinThread::Run() {
  while (PumpMessage()) {
  }
  return ExitInstance();
}

BOOL CWinThread::PumpMessage() {
  MSG message;
  const BOOL got = GetMessageW(&message, nullptr, 0, 0);
  if (got <= 0) {
    quitCode_ = got == 0 ? static_cast<int>(message.wParam) : -1;
    return FALSE;
  }
  if (!PreTranslateMessage(&message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* message) {
  if (!message->hwnd) {
    AFX_MSGMAP_CALL call{message->message, message->wParam, message->lParam, 0};
    return DispatchToMap(message->message, 0, 0, call);
  }
  return CWnd::WalkPreTranslateTree(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, message);
}

CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES attributes) {
  CObject* made = threadClass ? threadClass->CreateObject() : nullptr;
  auto* thread = DYNAMIC_DOWNCAST(CWinThread, made);
  if (!thread) {
    delete made;
    return nullptr;
  }
  return Begin(thread, stackSize, createFlags, attributes);
}

CWinThread* AfxBeginThread(AFX_THREADPROC procedure, LPVOID param, int, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES attributes) {
  return Begin(new WorkerThread(procedure, param), stackSize, createFlags, attributes);
}

CWinThread* AfxGetThread() { return currentThread; }

CWnd* AfxGetMainWnd() { return currentThread ? currentThread->m_pMainWnd : nullptr; }
