// The monitor's printer list: an owner-drawn report whose printer names are
// links. A name is drawn blue and underlined, shows the hand over it and, when
// clicked (or its row is focused and Enter or Space is pressed), is sent to
// the parent as WM_LINK_CLICKED with its row.
#pragma once

#include "SM/Wardlet/printer_list_entry.h"
#include "platform/mfc/mfc.h"

namespace korla::wardlet {

class CListCtrlLink : public CListCtrl {
 public:
  // Sends WM_LINK_CLICKED (row, 0) to the parent when the row exists and its name is a link.
  void ActivateLink(int row);
  // The first row with the focused state, or -1.
  int GetFocusedItem() const;

  // Whether a row shows this entry: its name (found without regard to case)
  // and both texts exactly.
  bool ShowsEntry(const PrinterListEntry& entry) const;
  // Appends a row for the entry, with its row data.
  void AddEntry(const PrinterListEntry& entry);
  // Deletes every row and its row data.
  void DeleteAllRows();

  void MeasureItem(LPMEASUREITEMSTRUCT item);
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnHeaderClick(NMHDR*, LRESULT* result) { *result = 0; }
  DECLARE_MESSAGE_MAP()

 private:
  PrinterRowData* RowData(int row) const;
  // The row at the point, when the point lies on its link text.
  bool IsOnLink(int row, CPoint point) const;
  int HitRow(CPoint point) const;

  BOOL inLeftButton_ = FALSE;
};

}  // namespace korla::wardlet
