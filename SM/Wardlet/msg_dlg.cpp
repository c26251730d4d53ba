#include "SM/Wardlet/msg_dlg.h"

#include <iterator>

#include "SM/common/status_window.h"

namespace korla::wardlet {
namespace {

constexpr UINT kTemplate = 159;
constexpr UINT kBackground = 139;
constexpr UINT kMonitorName = 1114;
constexpr int kNameText = 1133;
constexpr int kAddressText = 1129;
constexpr sm::ButtonPictures kButtons[] = {{1130, 140, 142, 141}, {1131, 145, 144, 144}};

}  // namespace

BEGIN_MESSAGE_MAP(CMsgDlg, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_NCHITTEST()
ON_BN_CLICKED(1130, &CMsgDlg::Confirm)
ON_BN_CLICKED(1131, &CMsgDlg::Confirm)
END_MESSAGE_MAP()

CMsgDlg::CMsgDlg(CWnd* owner, LPCWSTR address) : CDialog(kTemplate, owner), address_(address) {}

void CMsgDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  for (std::size_t i = 0; i < std::size(kButtons); ++i) DDX_Control(dx, kButtons[i].control, buttons_[i]);
}

BOOL CMsgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString name;
  name.LoadString(kMonitorName);
  SetDlgItemText(kNameText, name);
  SetDlgItemText(kAddressText, address_);
  for (std::size_t i = 0; i < std::size(kButtons); ++i)
    buttons_[i].SetBitmaps(kButtons[i].normal, kButtons[i].pressed, kButtons[i].hover);
  return TRUE;
}

BOOL CMsgDlg::OnEraseBkgnd(CDC* dc) {
  return sm::PaintBackgroundBitmap(m_hWnd, dc->GetSafeHdc(), kBackground) || CDialog::OnEraseBkgnd(dc);
}

HBRUSH CMsgDlg::OnCtlColor(CDC* dc, CWnd*, UINT) {
  sm::UseTransparentText(dc->GetSafeHdc());
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

LRESULT CMsgDlg::OnNcHitTest(CPoint point) { return sm::DragByBody(CDialog::OnNcHitTest(point)); }

}  // namespace korla::wardlet
