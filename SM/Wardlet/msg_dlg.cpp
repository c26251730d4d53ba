/*
 * The address box dialog, built on the status dialog with its template and background bitmap. It
 * binds two picture buttons and fills the name and address texts when it opens. Either button ends
 * it through Confirm.
 */
#include "SM/Wardlet/msg_dlg.h"

#include <iterator>

namespace korla::wardlet {
namespace {

constexpr UINT kTemplate = 159;
constexpr UINT kBackground = 139;
constexpr UINT kMonitorName = 1114;
constexpr int kNameText = 1133;
constexpr int kAddressText = 1129;
constexpr sm::ButtonPictures kButtons[] = {{1130, 140, 142, 141}, {1131, 145, 144, 144}};

}  // namespace

BEGIN_MESSAGE_MAP(CMsgDlg, sm::CStatusDialog)
ON_BN_CLICKED(1130, &CMsgDlg::Confirm)
ON_BN_CLICKED(1131, &CMsgDlg::Confirm)
END_MESSAGE_MAP()

CMsgDlg::CMsgDlg(CWnd* owner, LPCWSTR address) : CStatusDialog(kTemplate, kBackground, owner), address_(address) {}

void CMsgDlg::DoDataExchange(CDataExchange* dx) {
  CStatusDialog::DoDataExchange(dx);
  // buttons_[i] pairs with kButtons[i], so both arrays must keep the same length.
  for (std::size_t i = 0; i < std::size(kButtons); ++i) DDX_Control(dx, kButtons[i].control, buttons_[i]);
}

BOOL CMsgDlg::OnInitDialog() {
  CStatusDialog::OnInitDialog();
  CString name;
  name.LoadString(kMonitorName);
  SetDlgItemText(kNameText, name);
  // address_ is read only here, so the owner's text must still exist when the box opens.
  SetDlgItemText(kAddressText, address_);
  for (std::size_t i = 0; i < std::size(kButtons); ++i)
    buttons_[i].SetBitmaps(kButtons[i].normal, kButtons[i].pressed, kButtons[i].hover);
  // TRUE lets the dialog manager give focus to the first control.
  return TRUE;
}

}  // namespace korla::wardlet
