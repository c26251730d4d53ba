/*
 * Runs the wizard page where the network name, security mode and key are confirmed. OnSetActive
 * loads the shared WifiSettings record into the controls. Each change of the mode, name or key
 * re-runs ValidatePage, which enables Next only when the name is non-empty and KeyFitsMode accepts
 * the key for the selected entry. OnWizardNext and OnWizardBack write the choice back to the same
 * record. The mode is read from the combo entry's item data, not from its index.
 */
#include "Aerobind/ssid_detail_dlg.h"

#include <algorithm>

#include "Aerobind/my_list_ctrl.h"
#include "Aerobind/my_wizard.h"
#include "Aerobind/wifi_settings.h"

namespace aerobind {
namespace {

constexpr int kShowKey = 1001;
constexpr int kName = 1002;
constexpr int kKey = 1003;
constexpr int kMode = 1009;
constexpr int kKeyLabel = 1025;
constexpr int kMaxSsid = 32;
constexpr int kMaxWepKey = 26;
constexpr std::size_t kMaxWpaKey = 64;
constexpr std::size_t kMinWpaKey = 8;
// Types a WPA/WPA2 entry stands for when the page goes back: 3, as the scanner names it.
constexpr int kBackWpaType = 3;

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

CString TextOf(const CWnd& window) {
  CString text;
  window.GetWindowText(text);
  return text;
}

}  // namespace

// For WPA a key needs at least 8 characters, and one of exactly 64 must be all hex digits. A
// 63-character phrase passes, while 64 characters that include a 'g' fail. Any non-empty WEP key
// passes, since its length is capped by the edit limit. A -1 selection falls to default and blocks
// Next.
bool KeyFitsMode(int mode, std::u16string_view key) {
  switch (mode) {
    case kModeNone: return true;
    case kModeWep: return !key.empty();
    case kModeWpa:
      if (key.size() < kMinWpaKey) return false;
      return key.size() != kMaxWpaKey || std::ranges::all_of(key, IsHexDigit);
    default: return false;
  }
}

BEGIN_MESSAGE_MAP(CSSIDDetailDlg, CPropertyPage)
ON_CBN_SELCHANGE(kMode, &CSSIDDetailDlg::OnModeChange)
ON_BN_CLICKED(kShowKey, &CSSIDDetailDlg::OnShowKey)
ON_EN_CHANGE(kName, &CSSIDDetailDlg::OnEditChange)
ON_EN_CHANGE(kKey, &CSSIDDetailDlg::OnEditChange)
END_MESSAGE_MAP()

BOOL CSSIDDetailDlg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  name_.SubclassDlgItem(kName, this);
  mode_.SubclassDlgItem(kMode, this);
  key_.SubclassDlgItem(kKey, this);
  name_.SetLimitText(kMaxSsid);
  const struct {
    CString text;
    int mode;
  } entries[] = {{SecurityModeName(0), kModeNone}, {u"WEP", kModeWep}, {u"WPA/WPA2", kModeWpa}};
  // Each entry's mode is stored as item data, so SelectedMode does not depend on the order of the
  // entries.
  for (const auto& entry : entries) mode_.SetItemData(mode_.AddString(entry.text), static_cast<DWORD_PTR>(entry.mode));
  mode_.SetCurSel(0);
  // The edit's own mask character is saved before any change, so that OnShowKey can put it back.
  passwordChar_ = key_.GetPasswordChar();
  key_.SetFocus();
  return TRUE;
}

int CSSIDDetailDlg::SelectedMode() const {
  const int selection = mode_.GetCurSel();
  return selection < 0 ? -1 : static_cast<int>(mode_.GetItemData(selection));
}

BOOL CSSIDDetailDlg::OnSetActive() {
  for (int id : {kBackId, kNextId, kCancelId}) wizard_->ShowButton(id, true);
  for (int id : {kFinishId, kPrintId, kRefreshId}) wizard_->ShowButton(id, false);
  wizard_->EnableWizardButtons(kBackButton | kNextButton);
  WifiSettingsRecord& settings = WifiSettings();
  name_.SetWindowText(settings.ssid.c_str());
  // A newly chosen network clears the old key once. Resetting the flag keeps a typed key when the
  // user comes back to this page later.
  if (settings.ssidChanged) {
    key_.SetWindowText(u"");
    settings.ssidChanged = 0;
  }
  key_.SetFocus();
  // Types 0 and 1 select their own entries; every other type, both 2 and the 3 that OnWizardBack
  // stores, selects WPA/WPA2 at index 2.
  mode_.SetCurSel(settings.securityType == kModeNone ? 0 : settings.securityType == kModeWep ? 1 : 2);
  ShowKeyControls();
  ValidatePage();
  SetKeyLimit();
  return TRUE;
}

void CSSIDDetailDlg::ShowKeyControls() {
  // With no security the key controls are hidden and disabled. KeyFitsMode still returns true for
  // that mode, so any text left in the key does not block Next.
  const bool keyed = SelectedMode() != kModeNone;
  for (int id : {kKeyLabel, kKey, kShowKey}) {
    HWND control = ::GetDlgItem(m_hWnd, id);
    ::ShowWindow(control, keyed ? SW_SHOW : SW_HIDE);
    ::EnableWindow(control, keyed);
  }
}

void CSSIDDetailDlg::ValidatePage() {
  bool next = name_.GetWindowTextLength() > 0;
  if (next) next = KeyFitsMode(SelectedMode(), static_cast<LPCWSTR>(TextOf(key_)));
  wizard_->EnableButton(kNextId, next);
}

void CSSIDDetailDlg::SetKeyLimit() {
  const int mode = SelectedMode();
  if (mode == kModeWep) key_.SetLimitText(kMaxWepKey);
  // No mode-none branch: the last limit stays. OnModeChange clears the key, because a new limit
  // does not cut text that is already there, such as a 64-character WPA key under WEP's 26.
  if (mode == kModeWpa) key_.SetLimitText(static_cast<UINT>(kMaxWpaKey));
}

void CSSIDDetailDlg::OnModeChange() {
  ShowKeyControls();
  ValidatePage();
  SetKeyLimit();
  key_.SetWindowText(u"");
}

void CSSIDDetailDlg::OnShowKey() {
  // A password character of 0 shows the key as plain text. Unchecking restores the character saved
  // in OnInitDialog, and Invalidate redraws the edit with it.
  key_.SetPasswordChar(IsDlgButtonChecked(kShowKey) == BST_CHECKED ? 0 : passwordChar_);
  key_.Invalidate();
}

LRESULT CSSIDDetailDlg::OnWizardNext() {
  WifiSettingsRecord& settings = WifiSettings();
  settings.SetSSID(static_cast<LPCWSTR>(TextOf(name_)));
  settings.SetPassword(static_cast<LPCWSTR>(TextOf(key_)));
  // A -1 (no entry selected) is stored as 0, no security. Returning 0 lets the wizard go on to the
  // next page.
  settings.securityType = std::max(SelectedMode(), 0);
  return 0;
}

LRESULT CSSIDDetailDlg::OnWizardBack() {
  const int mode = SelectedMode();
  WifiSettings().securityType = mode == kModeWpa ? kBackWpaType : std::max(mode, 0);
  return 0;
}

}  // namespace aerobind
