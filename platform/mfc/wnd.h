// CWnd: a C++ object bound to a window. Windows made or subclassed through
// the class library have the library's window procedure, which hands each
// message to the object's WindowProc: its message map first, then the
// window's own procedure (DefWindowProc).
#pragma once

#include "platform/mfc/cmd_target.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/geometry.h"
#include "platform/mfc/wide_string.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

using CREATESTRUCT = CREATESTRUCTW;
using LPCREATESTRUCT = CREATESTRUCTW*;

class CDataExchange;
class CMenu;

// The library's window procedure.
KORLA_EXPORT LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class KORLA_EXPORT CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)
 public:
  CWnd() = default;
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // The object bound to a window, or nullptr.
  static CWnd* FromHandlePermanent(HWND window);
  // The bound object, or a temporary wrapper kept for the thread.
  static CWnd* FromHandle(HWND window);
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT(google-explicit-constructor)
  BOOL Attach(HWND window);
  HWND Detach();
  // Routes the window's messages through this object from now on.
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  // A window of a class registered elsewhere, or, for a null class, of the
  // library's own class.
  BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // A message of the parent about this control (owner drawing) handled here:
  // by the reflected entries of the message map unless a class overrides it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // TRUE when the message was handled here and must not be dispatched.
  virtual BOOL PreTranslateMessage(MSG* message);
  // After the window is gone (WM_NCDESTROY); the object is detached.
  virtual void PostNcDestroy();
  virtual void PreSubclassWindow();
  virtual void DoDataExchange(CDataExchange* dx);
  // FALSE when a field failed its check while saving.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // Calls PreTranslateMessage of `message`'s window and its parents up to `stop`.
  static BOOL WalkPreTranslateTree(HWND stop, MSG* message);

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return PostMessageW(m_hWnd, message, wParam, lParam);
  }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  // The window's copy of its window menu (a temporary object), or nullptr.
  CMenu* GetSystemMenu(BOOL revert) const;
  void SetWindowText(LPCWSTR text) { SetWindowTextW(m_hWnd, text); }
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const { return GetWindowTextLengthW(m_hWnd); }
  void SetDlgItemText(int id, LPCWSTR text) { SetDlgItemTextW(m_hWnd, id, text); }
  int GetDlgItemText(int id, CString& text) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const {
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
  }
  void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
  UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
  void CheckRadioButton(int firstId, int lastId, int checkId) { ::CheckRadioButton(m_hWnd, firstId, lastId, checkId); }
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendDlgItemMessageW(m_hWnd, id, message, wParam, lParam);
  }
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, width, height, flags);
  }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  DWORD GetStyle() const { return static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  // WM_SETICON: the big icon (bigIcon TRUE) or the small one; gives the one replaced.
  HICON SetIcon(HICON icon, BOOL bigIcon) {
    return reinterpret_cast<HICON>(SendMessageW(m_hWnd, WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
  }
  HICON GetIcon(BOOL bigIcon) const {
    return reinterpret_cast<HICON>(SendMessageW(m_hWnd, WM_GETICON, bigIcon ? ICON_BIG : ICON_SMALL, 0));
  }
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC procedure) { return ::SetTimer(m_hWnd, id, elapse, procedure); }
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

  HWND m_hWnd = nullptr;

 protected:
  // The window's own handling of the message being handled now.
  LRESULT Default();

  int OnCreate(LPCREATESTRUCT create);
  void OnDestroy();
  void OnClose();
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnShowWindow(BOOL show, UINT status);
  void OnSysCommand(UINT id, LPARAM lParam);
  BOOL OnEraseBkgnd(CDC* dc);
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  void OnCaptureChanged(CWnd* window);
  void OnChar(UINT c, UINT repeat, UINT flags);
  LRESULT OnNcHitTest(CPoint point);
  HCURSOR OnQueryDragIcon();
  void OnMouseHover(UINT flags, CPoint point);
  void OnMouseLeave();
  BOOL OnDeviceChange(UINT eventType, DWORD_PTR data);
  void OnSettingChange(UINT flags, LPCWSTR section);
  void OnEnterSizeMove();
  void OnExitSizeMove();
  BOOL OnHelpInfo(HELPINFO* info);
  // Hand the request to the control's object when it has one, else to the window's own handling.
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
  // Gives WM_DRAWITEM or WM_MEASUREITEM to the object of the control it is about; TRUE when it took it.
  BOOL ReflectOwnerDraw(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Gives a WM_CTLCOLOR* request to the object of the control it is about; TRUE when it answered with a brush.
  BOOL ReflectCtlColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // Runs messages until EndModalLoop; its result.
  int RunModalLoop();
  void EndModalLoop(int result);
  bool ContinueModal() const { return continueModal_; }

  WNDPROC m_pfnSuper = nullptr;  // the window's procedure before the library's

 private:
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  bool continueModal_ = false;
  int modalResult_ = -1;
};

namespace korla::mfc {

// The next window this thread creates belongs to `wnd`: bound on its first message.
KORLA_EXPORT void HookWindowCreate(CWnd* wnd);
KORLA_EXPORT void UnhookWindowCreate();
// Binds the window of the thread's pending object on its first message.
KORLA_EXPORT void AttachPendingWindow(HWND window);

}  // namespace korla::mfc
