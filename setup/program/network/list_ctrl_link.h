// CListCtrlLink: a report list in which single cells are hyperlinks. A cell
// with a target is drawn (by the owner's custom draw) in the link colour and
// underlined; activating it opens the target through the shell.
#pragma once

#include <string>

#include "platform/mfc/mfc.h"

// The look of a cell.
struct CLinkProperties {
  BOOL m_bUnderline = TRUE;
  COLORREF m_crLink = RGB(0, 0, 255);
  COLORREF m_crVisited = RGB(128, 0, 128);
  HCURSOR m_hCursor = LoadCursorW(nullptr, IDC_HAND);
};

// One cell: its target (empty for a plain cell) and its look, which the
// control owns.
class CLinkItem : public CObject {
 public:
  CLinkItem(std::u16string target, CLinkProperties* properties) : m_target(std::move(target)), m_pProperties(properties) {}
  BOOL m_bVisited = FALSE;
  std::u16string m_target;
  CLinkProperties* m_pProperties;
};

class CListCtrlLink : public CListCtrl {
 public:
  ~CListCtrlLink() override;

  // Once the columns exist: report view with check boxes, full-row selection
  // and one-click activation; item 0 selected; the plain look and the fonts.
  void SetupLinks();
  // A row with its text in column 0, a plain cell; its index, or -1.
  int InsertLinkItem(int index, LPCWSTR text);
  // The cell's text, a link to `target` when one is given.
  BOOL SetLinkItemText(int item, int subItem, LPCWSTR text, LPCWSTR target = nullptr);
  // Stores the cell's item; the control owns it and deletes the one it replaces.
  void SetCellItem(int item, int subItem, CLinkItem* link);
  CLinkItem* GetCellItem(int item, int subItem) const;

  // For the owner's drawing of a cell's item: its text colour and font.
  COLORREF TextColourOf(const CLinkItem& link) const;
  HFONT FontOf(const CLinkItem& link) const;

 protected:
  void OnItemActivate(NMHDR* notify, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  // The row under a point of the list, or -1.
  int RowAt(LONG y) const;

  CLinkProperties m_linkLook;
  CLinkProperties m_plainLook;
  HCURSOR m_hArrow = nullptr;
  POINT m_itemZero{};
  CMapStringToOb m_cells{10};
  CFont m_linkFont;
  CFont m_plainFont;
};
