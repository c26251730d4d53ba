// CWinThread: a thread of the class library with its start-up and end.
#pragma once

#include "platform/mfc/cmd_target.h"

class CWnd;

class KORLA_EXPORT CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  // TRUE to go on into the thread's message loop.
  virtual BOOL InitInstance();
  // The thread's exit code.
  virtual int ExitInstance();

  CWnd* m_pMainWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
};
