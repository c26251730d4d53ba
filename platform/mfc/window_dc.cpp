#include "platform/mfc/window_dc.h"

#include "platform/mfc/wnd.h"

IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)

CPaintDC::CPaintDC(CWnd* wnd) : window_(wnd->GetSafeHwnd()) { Attach(BeginPaint(window_, &m_ps)); }

CPaintDC::~CPaintDC() {
  if (Detach()) EndPaint(window_, &m_ps);
}

CClientDC::CClientDC(CWnd* wnd) : window_(wnd ? wnd->GetSafeHwnd() : nullptr) { Attach(GetDC(window_)); }

CClientDC::~CClientDC() {
  if (HDC dc = Detach()) ReleaseDC(window_, dc);
}
