// The wizard's second page, dialog 129: the network name to confirm or
// correct, the security mode and the key, with Next enabled only when the key
// fits the mode.
#pragma once

#include <string_view>

#include "Aerobind/filtered_edit.h"
#include "platform/mfc/mfc.h"

namespace aerobind {

class CMyWizard;

// The security mode entries of the page (their item data).
inline constexpr int kModeNone = 0, kModeWep = 1, kModeWpa = 2;
// Whether a key lets the user go on with a mode entry (-1: none selected).
bool KeyFitsMode(int mode, std::u16string_view key);

class CSSIDDetailDlg : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 129;
  explicit CSSIDDetailDlg(CMyWizard* wizard) : CPropertyPage(kTemplate), wizard_(wizard) {}

  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

 protected:
  BOOL OnInitDialog() override;
  void OnModeChange();
  void OnShowKey();
  void OnEditChange() { ValidatePage(); }

 private:
  int SelectedMode() const;
  void ShowKeyControls();
  void ValidatePage();
  void SetKeyLimit();

  CMyWizard* wizard_;
  CEdit name_;
  CComboBox mode_;
  MyPasswordEdit key_;
  WCHAR passwordChar_ = 0;

  DECLARE_MESSAGE_MAP()
};

}  // namespace aerobind
