// Device contexts of windows: CPaintDC for WM_PAINT handlers (BeginPaint and
// EndPaint), CClientDC for drawing into a window's client area at other times.
#pragma once

#include "platform/mfc/dc.h"
#include "platform/user/paint.h"

class CWnd;

class KORLA_EXPORT CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;

  PAINTSTRUCT m_ps{};

 private:
  HWND window_;
};

class KORLA_EXPORT CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 private:
  HWND window_;
};
