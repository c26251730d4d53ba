// The wizard's first page, dialog 141: the networks this computer sees, or a
// network name typed by hand when the box for manual entry is ticked.
#pragma once

#include "Aerobind/filtered_edit.h"
#include "Aerobind/my_list_ctrl.h"
#include "platform/mfc/mfc.h"

namespace aerobind {

class CMyWizard;

class CSSIDListDlg : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 141;
  explicit CSSIDListDlg(CMyWizard* wizard) : CPropertyPage(kTemplate), wizard_(wizard) {}

  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  // The wizard's Refresh: a new scan; Next waits for a row to be chosen.
  void RefreshNetworkList();

 protected:
  BOOL OnInitDialog() override;
  void OnManualEntry();
  void OnNameChange() { UpdateNextButton(); }
  void OnItemChanged(NMHDR* header, LRESULT* result);
  void OnDoubleClick(NMHDR* header, LRESULT* result);
  void OnColumnClick(NMHDR* header, LRESULT* result);

 private:
  bool ManualEntry() const;
  void UpdatePageLayout();
  void UpdateNextButton();

  CMyWizard* wizard_;
  CMyListCtrl list_;
  MySSIDEdit name_;

  DECLARE_MESSAGE_MAP()
};

}  // namespace aerobind
