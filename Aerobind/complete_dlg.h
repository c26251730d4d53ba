// The wizard's fourth page, dialog 130: how the attempt ended, and the way on
// (finish after a success; back to the key or another attempt after a failure).
// Finishing tells the installer that started the program.
#pragma once

#include "Aerobind/transparent_image.h"
#include "platform/mfc/mfc.h"

namespace aerobind {

class CMyWizard;

// Posted to the installer's window when the user finishes.
inline constexpr UINT WM_WIFI_FINISHED = WM_USER + 27;
inline constexpr const WCHAR* kInstallerWindowClass = u"K7DUNE SFP WNDCLASS_INS";

class CCompleteDlg : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 130;
  explicit CCompleteDlg(CMyWizard* wizard) : CPropertyPage(kTemplate), wizard_(wizard) {}

  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
  BOOL OnWizardFinish() override;

 protected:
  BOOL OnInitDialog() override;

 private:
  void ClearHeading();

  CMyWizard* wizard_;
  CTransparentImage picture_;
};

}  // namespace aerobind
