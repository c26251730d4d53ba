// A list view object over a standard list view control (report view: rows of
// cells under titled columns, each row with its item data). An owner-drawn
// report (LVS_OWNERDRAWFIXED) is drawn row by row by DrawItem; its rows'
// height comes from a derived class's ON_WM_MEASUREITEM_REFLECT entry.
#pragma once

#include "platform/mfc/wnd.h"
#include "platform/user/header.h"
#include "platform/user/list_view.h"

// The header control of a list view: its columns' titles.
class KORLA_EXPORT CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)
 public:
  int GetItemCount() const { return static_cast<int>(SendMessageW(m_hWnd, HDM_GETITEMCOUNT, 0, 0)); }
  BOOL GetItemRect(int index, LPRECT rect) const {
    return static_cast<BOOL>(SendMessageW(m_hWnd, HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
  }
};

class KORLA_EXPORT CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  int InsertColumn(int column, LPCWSTR heading, int format = 0, int width = -1);
  int InsertItem(int item, LPCWSTR text);
  BOOL SetItemText(int item, int subItem, LPCWSTR text);
  CString GetItemText(int item, int subItem) const;
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0)); }
  int GetItemCount() const { return static_cast<int>(SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0)); }
  BOOL SetItemData(int item, DWORD_PTR data);
  DWORD_PTR GetItemData(int item) const;
  int GetNextItem(int start, int flags) const {
    return static_cast<int>(SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
  }
  DWORD SetExtendedStyle(DWORD style) {
    return static_cast<DWORD>(SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
  }
  BOOL SetBkColor(COLORREF color) { return static_cast<BOOL>(SendMessageW(m_hWnd, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color))); }
  BOOL GetSubItemRect(int item, int subItem, int area, CRect& rect) const;
  // The list's header, wrapped by an object of the list's (not bound to the window).
  CHeaderCtrl* GetHeaderCtrl() const;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  mutable CHeaderCtrl header_;
};
