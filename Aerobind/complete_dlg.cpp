/*
 * Fills the wizard's result page from the shared settings' result. OutcomeOf maps each result to
 * body and heading string resources, a button layout, a button mask and whether the USB-cable
 * picture is shown. OnSetActive applies that choice every time the page is entered. Back and Next
 * clear the heading and return the security or progress page, while Finish posts WM_WIFI_FINISHED
 * to the installer's window when it is found.
 */
#include "Aerobind/complete_dlg.h"

#include "Aerobind/my_wizard.h"
#include "Aerobind/wifi_settings.h"
#include "SM/Wardlet/message_filter.h"

namespace aerobind {
namespace {

constexpr int kBody = 1010;
constexpr int kPicture = 1021;
constexpr UINT kUsbCableBitmap = 138;

// What the page shows for each result.
struct Outcome {
  UINT body, heading;
  // kAsTheyAre leaves button visibility as the previous page set it; only the enabled mask
  // changes.
  enum class Buttons { kFinishOnly, kBackNextCancel, kAsTheyAre } buttons;
  UINT mask;
  bool picture;
};

Outcome OutcomeOf(int result) {
  switch (result) {
    // Both successes share one heading and show Finish alone.
    case SETWIFI_OK: return {134, 140, Outcome::Buttons::kFinishOnly, kFinishButton, false};
    case SETWIFI_OK_NOT_CONN: return {141, 140, Outcome::Buttons::kFinishOnly, kFinishButton, false};
    // Only the offline result shows the cable picture, together with Back, Next and Cancel.
    case SETWIFI_ERR_OFFLINE: return {138, 139, Outcome::Buttons::kBackNextCancel, kNextButton | kNoButton, true};
    // Any other result, SETWIFI_ERR_FAIL included, enables only Back.
    default: return {135, 139, Outcome::Buttons::kAsTheyAre, kBackButton, false};
  }
}

}  // namespace

BOOL CCompleteDlg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The static is subclassed before its bitmap is loaded, so the transparent control paints it; it
  // stays hidden until a result asks for it.
  picture_.SubclassDlgItem(kPicture, this);
  LoadBitmapToStatic(picture_, kUsbCableBitmap);
  picture_.ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CCompleteDlg::OnSetActive() {
  // The result is read again on each activation, so a result set after the page was first shown is
  // reflected.
  const Outcome outcome = OutcomeOf(WifiSettings().result);
  CString text;
  text.LoadString(outcome.body);
  SetDlgItemText(kBody, text);
  if (outcome.buttons == Outcome::Buttons::kFinishOnly) {
    wizard_->ShowButton(kFinishId, true);
    for (int id : {kBackId, kNextId, kPrintId, kCancelId, kRefreshId}) wizard_->ShowButton(id, false);
  } else if (outcome.buttons == Outcome::Buttons::kBackNextCancel) {
    for (int id : {kBackId, kNextId, kCancelId}) wizard_->ShowButton(id, true);
    for (int id : {kFinishId, kPrintId, kRefreshId}) wizard_->ShowButton(id, false);
  }
  wizard_->EnableWizardButtons(outcome.mask);
  picture_.ShowWindow(outcome.picture ? SW_SHOW : SW_HIDE);
  CString heading;
  heading.LoadString(outcome.heading);
  wizard_->SetHeading(heading);
  return TRUE;
}

void CCompleteDlg::ClearHeading() { wizard_->SetHeading(u""); }

LRESULT CCompleteDlg::OnWizardBack() {
  ClearHeading();
  return kSecurityPage;
}

LRESULT CCompleteDlg::OnWizardNext() {
  ClearHeading();
  return kProgressPage;
}

BOOL CCompleteDlg::OnWizardFinish() {
  // WM_WIFI_FINISHED is added to the message filter before the post. When no installer window
  // exists nothing is posted, and Finish still returns TRUE.
  korla::wardlet::AllowMessageThroughFilter(WM_WIFI_FINISHED, MSGFLT_ADD);
  if (HWND installer = FindWindowW(kInstallerWindowClass, nullptr)) PostMessageW(installer, WM_WIFI_FINISHED, 0, 0);
  return TRUE;
}

}  // namespace aerobind
