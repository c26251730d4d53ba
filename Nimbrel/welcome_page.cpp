/*
 * First wizard page: it shows the welcome texts under a bold title 16 units high, offers only
 * Next, and always moves on to the address page.
 */
#include "Nimbrel/port_wizard_sheet.h"

namespace nimbrel {

BOOL WelcomePage::OnInitDialog() {
  WizardPage::OnInitDialog();
  SetTitle(1000, kWelcomePage, 16);
  SetTexts({{1001, 106}, {1002, 107}, {1003, 108}, {1004, 109}, {1005, 110}});
  return TRUE;
}

BOOL WelcomePage::OnSetActive() {
  Sheet().SetWizardButtons(PSWIZB_NEXT);
  return WizardPage::OnSetActive();
}

LRESULT WelcomePage::OnWizardNext() {
  Sheet().previousPage = kWelcomePage;
  return kAddressPage;
}

}  // namespace nimbrel
