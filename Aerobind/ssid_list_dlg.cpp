/*
 * Runs the wizard's first page, which switches between a list of scanned networks and a hand-typed
 * name. The manual-entry box decides the layout. UpdatePageLayout shows Print or Refresh and the
 * matching controls. UpdateNextButton enables Next from either the typed name or a selected list
 * row. OnWizardNext then copies the chosen name, and for list rows also the row's security type,
 * into the shared WifiSettings record.
 */
#include "Aerobind/ssid_list_dlg.h"

#include "Aerobind/my_wizard.h"
#include "Aerobind/wifi_settings.h"

namespace aerobind {
namespace {

constexpr int kList = 1000;
constexpr int kName = 1002;
constexpr int kManualEntry = 1026;
constexpr int kListText = 1027;
constexpr int kPrintHint = 1028;
constexpr int kNameLabel = 1029;
constexpr int kMaxSsid = 32;

}  // namespace

BEGIN_MESSAGE_MAP(CSSIDListDlg, CPropertyPage)
ON_BN_CLICKED(kManualEntry, &CSSIDListDlg::OnManualEntry)
ON_EN_CHANGE(kName, &CSSIDListDlg::OnNameChange)
ON_NOTIFY(LVN_ITEMCHANGED, kList, &CSSIDListDlg::OnItemChanged)
ON_NOTIFY(NM_DBLCLK, kList, &CSSIDListDlg::OnDoubleClick)
ON_NOTIFY(LVN_COLUMNCLICK, kList, &CSSIDListDlg::OnColumnClick)
END_MESSAGE_MAP()

BOOL CSSIDListDlg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  list_.SubclassDlgItem(kList, this);
  name_.SubclassDlgItem(kName, this);
  name_.SetLimitText(kMaxSsid);
  // When InitNetworkList returns 1, the page opens in manual-entry mode with the name field
  // focused.
  if (list_.InitNetworkList() == 1) {
    CheckDlgButton(kManualEntry, BST_CHECKED);
    name_.SetFocus();
  }
  list_.SortRows();
  UpdatePageLayout();
  UpdateNextButton();
  return TRUE;
}

BOOL CSSIDListDlg::OnSetActive() {
  UpdatePageLayout();
  UpdateNextButton();
  return TRUE;
}

void CSSIDListDlg::OnManualEntry() {
  UpdatePageLayout();
  UpdateNextButton();
}

bool CSSIDListDlg::ManualEntry() const { return IsDlgButtonChecked(kManualEntry) == BST_CHECKED; }

void CSSIDListDlg::UpdatePageLayout() {
  const bool manual = ManualEntry();
  wizard_->ShowButton(kNextId, true);
  wizard_->ShowButton(kCancelId, true);
  wizard_->ShowButton(kPrintId, manual);
  wizard_->ShowButton(kRefreshId, !manual);
  wizard_->ShowButton(kBackId, false);
  wizard_->ShowButton(kFinishId, false);
  // Manual entry offers Print beside Next; the list offers Refresh instead.
  wizard_->EnableWizardButtons(manual ? kNextButton | kPrintButton : kNextButton | kRefreshButton);
  for (int id : {kList, kListText}) ::ShowWindow(::GetDlgItem(m_hWnd, id), manual ? SW_HIDE : SW_SHOW);
  for (int id : {kName, kPrintHint, kNameLabel}) ::ShowWindow(::GetDlgItem(m_hWnd, id), manual ? SW_SHOW : SW_HIDE);
  if (manual)
    name_.SetFocus();
  else
    list_.SetFocus();
}

void CSSIDListDlg::UpdateNextButton() {
  wizard_->EnableButton(kNextId, ManualEntry() ? name_.GetWindowTextLength() > 0 : list_.SelectedRow() != nullptr);
}

void CSSIDListDlg::OnItemChanged(NMHDR* header, LRESULT*) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (!(change->uChanged & LVIF_STATE)) return;
  // Only transitions count: a row that becomes selected, or whose old state was exactly
  // LVIS_SELECTED and whose new state is 0. Other state changes, such as focus alone, leave Next
  // as it is.
  const bool selected = (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED);
  const bool deselected = change->uOldState == LVIS_SELECTED && change->uNewState == 0;
  if (selected || deselected) UpdateNextButton();
}

void CSSIDListDlg::OnDoubleClick(NMHDR*, LRESULT*) {
  // Double-clicking a selected row presses Next for the user, so it goes through the same
  // OnWizardNext path.
  if (list_.SelectedRow()) wizard_->PressNext();
}

void CSSIDListDlg::OnColumnClick(NMHDR* header, LRESULT*) {
  list_.SortByClick(reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
}

LRESULT CSSIDListDlg::OnWizardNext() {
  // A typed name sets only the SSID; the security type already in the record is kept.
  if (ManualEntry()) {
    CString name;
    name_.GetWindowText(name);
    WifiSettings().SetSSID(static_cast<LPCWSTR>(name));
    return 0;
  }
  const int item = list_.GetNextItem(-1, LVNI_SELECTED);
  // Returning -1 keeps the wizard on this page when no row is selected.
  if (item < 0) return -1;
  WifiSettings().SetSSID(static_cast<LPCWSTR>(list_.GetItemText(item, 0)));
  WifiSettings().securityType = list_.SelectedRow()->securityType;
  return 0;
}

void CSSIDListDlg::RefreshNetworkList() {
  // Next stays disabled after a rescan until a row's selection change re-enables it.
  wizard_->EnableButton(kNextId, false);
  list_.UpdateSSIDList_wzc();
  list_.SortRows();
}

}  // namespace aerobind
