/*
 * Fills the network list page. InitNetworkList adds three columns sized to 50, 25 and 25 percent
 * of the client width and runs a first scan. UpdateSSIDList_wzc rebuilds the rows from the
 * scanner's BSS list and skips names holding characters from U+00A0 up. Each row owns a heap
 * ITEMDATA whose pointer is stored as the item data. Sorting shares one process-wide SortState,
 * and clicking the same column again flips the direction.
 */
#include "Aerobind/my_list_ctrl.h"

#include <cstdio>

#include "Aerobind/language.h"
#include "Aerobind/wlanapi.h"

namespace aerobind {
namespace {

constexpr UINT kNoneText = 156;
constexpr UINT kColumnTitles[] = {150, 151, 152};
constexpr int kColumnPercents[] = {50, 25, 25};
constexpr int kSignalColumn = 2;

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

std::u16string AnsiText(const unsigned char* bytes) {
  const auto* text = reinterpret_cast<const char*>(bytes);
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // The length counts the terminating NUL, so 1 is an empty name and 0 a failed conversion.
  if (length <= 1) return {};
  std::u16string wide(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  // Drops the NUL that the -1 source length made the conversion write.
  wide.resize(static_cast<std::size_t>(length - 1));
  return wide;
}

}  // namespace

CString SecurityModeName(int type) {
  switch (type) {
    case 0: return LoadText(kNoneText);
    case 1: return u"WEP";
    case 2:
    case 3: return u"WPA/WPA2";
    case 4: return u"WPA_ENTERPRISE";
    case 5: return u"WPA2_ENTERPRISE";
    case 6: return u"Security_Auto";
    default: return u"UNKNOWN";
  }
}

int SignalPercent(int rssi) {
  if (rssi <= -100) return 0;
  if (rssi >= -50) return 100;
  // Between the two limits, -75 gives 2*(-75)+200 = 50.
  return 2 * rssi + 200;
}

bool IsShownText(std::u16string_view text) {
  for (char16_t c : text)
    if (c >= 0x00A0) return false;
  return true;
}

SortState& ListSortState() {
  static SortState state;
  return state;
}

CMyListCtrl::~CMyListCtrl() {
  POSITION at = rows_.GetHeadPosition();
  while (at) delete rows_.GetNext(at);
}

void CMyListCtrl::ClearRows() {
  // The list owns every row: the rows are freed first and the items removed afterwards.
  POSITION at = rows_.GetHeadPosition();
  while (at) delete rows_.GetNext(at);
  rows_.RemoveAll();
  DeleteAllItems();
}

int CMyListCtrl::InitNetworkList() {
  SetExtendedStyle(static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)) | LVS_EX_FULLROWSELECT);
  RECT client;
  GetClientRect(&client);
  for (int column = 0; column < 3; ++column)
    InsertColumn(column, LoadText(kColumnTitles[column]), 0, client.right * kColumnPercents[column] / 100);
  return UpdateSSIDList_wzc();
}

int CMyListCtrl::UpdateSSIDList_wzc() {
  mywlanapi scanner;
  ClearRows();
  int result = 0;
  try {
    // Having no adapter reports 1 but still walks the BSS list.
    if (scanner.get_adapter_list().empty()) result = 1;
    for (const WifiNetworkRecord& network : scanner.get_bss_list()) {
      const std::u16string ssid = AnsiText(network.ssid);
      if (!IsShownText(ssid)) continue;
      AddNetworkRow(network.securityType, ssid, SignalPercent(network.rssi));
    }
  } catch (const wlanapi_exception& e) {
    std::printf("UpdateSSIDList_wzc error:%s\n", e.what());
    result = 1;
  }
  return result;
}

void CMyListCtrl::AddNetworkRow(int securityType, const std::u16string& ssid, int signal) {
  // Freed by ClearRows or the destructor.
  auto* row = new ITEMDATA{ssid, securityType, signal};
  rows_.AddTail(row);
  const int item = InsertItem(GetItemCount(), ssid.c_str());
  SetItemText(item, 1, SecurityModeName(securityType));
  CString percent;
  // With the Turkish module the percent sign comes first ("%60"), otherwise after the number
  // ("60%"); %% in the format writes one literal sign.
  percent.Format(LanguageDllPath().find(u"tr.dll") != std::u16string::npos ? u"%%%d" : u"%d%%", signal);
  SetItemText(item, 2, percent);
  SetItemData(item, reinterpret_cast<DWORD_PTR>(row));
}

CString CMyListCtrl::CellOf(LPARAM row, int column) const {
  LVFINDINFOW find{};
  find.flags = LVFI_PARAM;
  find.lParam = row;
  // The compare callback gets item data rather than indices, so the row is found by its lParam; a
  // start of -1 searches from the first item.
  const int item = static_cast<int>(SendMessageW(m_hWnd, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
  return GetItemText(item, column);
}

int CALLBACK CMyListCtrl::CompareRows(LPARAM first, LPARAM second, LPARAM list) {
  const auto* self = reinterpret_cast<const CMyListCtrl*>(list);
  const SortState& sort = ListSortState();
  // Swapping the operands reverses the order for a descending sort.
  if (sort.direction < 0) std::swap(first, second);
  const CString a = self->CellOf(first, sort.column), b = self->CellOf(second, sort.column);
  if (sort.column == kSignalColumn) {
    // The signal column compares the numbers _wtoi reads, so "100%" sorts above "60%" rather than
    // before it as text would.
    const int x = _wtoi(a), y = _wtoi(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // The other columns compare case-insensitively.
  return _wcsicmp(a, b);
}

void CMyListCtrl::SortRows() {
  // The list pointer travels as the sort's extra parameter, and CompareRows casts it back to call
  // CellOf.
  SendMessage(LVM_SORTITEMS, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&CompareRows));
}

void CMyListCtrl::SortByClick(int column) {
  SortState& sort = ListSortState();
  // The same column again flips the direction; a new column starts ascending.
  if (column == sort.lastClicked) {
    sort.direction = -sort.direction;
  } else {
    sort.lastClicked = column;
    sort.direction = 1;
  }
  sort.column = column;
  SortRows();
}

const ITEMDATA* CMyListCtrl::SelectedRow() const {
  const int item = GetNextItem(-1, LVNI_SELECTED);
  // Null when nothing is selected; otherwise a row owned by rows_, valid until the next ClearRows.
  return item < 0 ? nullptr : reinterpret_cast<const ITEMDATA*>(GetItemData(item));
}

}  // namespace aerobind
