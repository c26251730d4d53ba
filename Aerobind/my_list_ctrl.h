// The network list of the wizard's first page: a report with the network's
// name, security mode and signal strength, rebuilt from a scan, sortable by
// any column.
#pragma once

#include <string>

#include "platform/mfc/mfc.h"

namespace aerobind {

struct ITEMDATA {
  std::u16string ssid;
  int securityType = 0;
  int signal = 0;  // percent, 0..100
};

// The security mode column's text of a scanner's type.
CString SecurityModeName(int type);
// The signal in percent of an RSSI in dBm.
int SignalPercent(int rssi);
// True when every character of a name is below U+00A0, as the page shows and sends names.
bool IsShownText(std::u16string_view text);

// Which column the rows are sorted by and in which direction; kept for the process.
struct SortState {
  int lastClicked = -1;
  int direction = 1;  // 1 ascending, -1 descending
  int column = 0;
};
SortState& ListSortState();

class CMyListCtrl : public CListCtrl {
 public:
  CMyListCtrl() = default;
  ~CMyListCtrl() override;

  // Columns and the first scan; 1 when the list could not be filled from a scan.
  int InitNetworkList();
  int UpdateSSIDList_wzc();
  void AddNetworkRow(int securityType, const std::u16string& ssid, int signal);
  void ClearRows();
  // Sorts the rows by the sort state's column and direction.
  void SortRows();
  // A click on a column's header: the same column flips the direction, another sorts ascending.
  void SortByClick(int column);
  const ITEMDATA* SelectedRow() const;

 private:
  static int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM list);
  CString CellOf(LPARAM row, int column) const;

  CList<ITEMDATA*> rows_{10};
};

}  // namespace aerobind
