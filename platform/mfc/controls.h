// The control classes: CWnd objects bound to standard controls (usually by
// DDX_Control), with the members the programs use.
#pragma once

#include "platform/mfc/wnd.h"
#include "platform/user/controls.h"

// Owner-drawn controls (BS_OWNERDRAW, SS_OWNERDRAW) are drawn by their
// object's DrawItem, which the parent's WM_DRAWITEM reaches.
class KORLA_EXPORT CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  int GetCheck() const { return static_cast<int>(SendMessageW(m_hWnd, BM_GETCHECK, 0, 0)); }
  UINT GetState() const { return static_cast<UINT>(SendMessageW(m_hWnd, BM_GETSTATE, 0, 0)); }
  void SetCheck(int check) { SendMessageW(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0); }
  HBITMAP SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(
        SendMessageW(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  }
  HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessageW(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0)); }
  HICON SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessageW(m_hWnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
  }
  HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessageW(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0)); }

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// A push button showing a bitmap (given with SetBitmap).
class KORLA_EXPORT CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)
};

class KORLA_EXPORT CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  void SetLimitText(UINT maxChars) { SendMessageW(m_hWnd, EM_LIMITTEXT, maxChars, 0); }
  void LimitText(int maxChars = 0) { SendMessageW(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0); }
  UINT GetLimitText() const { return static_cast<UINT>(SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
  void SetSel(int start, int end, BOOL noScroll = FALSE) {
    SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(start), end);
    if (!noScroll) SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
  }
  DWORD GetSel() const { return static_cast<DWORD>(SendMessageW(m_hWnd, EM_GETSEL, 0, 0)); }
  void GetSel(int& start, int& end) const {
    SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  }
  void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) {
    SendMessageW(m_hWnd, EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
  }
  void SetReadOnly(BOOL readOnly = TRUE) { SendMessageW(m_hWnd, EM_SETREADONLY, static_cast<WPARAM>(readOnly), 0); }
  void SetPasswordChar(WCHAR c) { SendMessageW(m_hWnd, EM_SETPASSWORDCHAR, c, 0); }
  WCHAR GetPasswordChar() const { return static_cast<WCHAR>(SendMessageW(m_hWnd, EM_GETPASSWORDCHAR, 0, 0)); }

  void Copy() { SendMessageW(m_hWnd, WM_COPY, 0, 0); }
  void Cut() { SendMessageW(m_hWnd, WM_CUT, 0, 0); }
  void Paste() { SendMessageW(m_hWnd, WM_PASTE, 0, 0); }
  void Clear() { SendMessageW(m_hWnd, WM_CLEAR, 0, 0); }
  BOOL Undo() { return static_cast<BOOL>(SendMessageW(m_hWnd, EM_UNDO, 0, 0)); }
  BOOL CanUndo() const { return static_cast<BOOL>(SendMessageW(m_hWnd, EM_CANUNDO, 0, 0)); }
  void EmptyUndoBuffer() { SendMessageW(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0); }

  int GetLineCount() const { return static_cast<int>(SendMessageW(m_hWnd, EM_GETLINECOUNT, 0, 0)); }
  int GetFirstVisibleLine() const { return static_cast<int>(SendMessageW(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0)); }
  void LineScroll(int lines, int chars = 0) { SendMessageW(m_hWnd, EM_LINESCROLL, static_cast<WPARAM>(chars), lines); }
};

class KORLA_EXPORT CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  HBITMAP SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(
        SendMessageW(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  }
  HBITMAP GetBitmap() const {
    return reinterpret_cast<HBITMAP>(SendMessageW(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
  }
  HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessageW(m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0)); }
  HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessageW(m_hWnd, STM_GETICON, 0, 0)); }

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
