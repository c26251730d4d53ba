#include "SM/Wardlet/msg_dlg.h"

#include "SM/Wardlet/window_look.h"

namespace korla::wardlet {
namespace {

constexpr UINT kTemplate = 159;
constexpr UINT kBackground = 139;
constexpr UINT kMonitorName = 1114;
constexpr int kNameText = 1133;
constexpr int kAddressText = 1129;
constexpr int kButtonIds[] = {1130, 1131};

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
  for (int i = 0; i < 2; ++i) DDX_Control(dx, kButtonIds[i], buttons_[i]);
}

BOOL CMsgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString name;
  name.LoadString(kMonitorName);
  SetDlgItemText(kNameText, name);
  SetDlgItemText(kAddressText, address_);
  return TRUE;
}

BOOL CMsgDlg::OnEraseBkgnd(CDC* dc) { return StretchBackground(*this, dc, kBackground) || CDialog::OnEraseBkgnd(dc); }

HBRUSH CMsgDlg::OnCtlColor(CDC* dc, CWnd*, UINT) {
  TransparentControlColors(dc);
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

LRESULT CMsgDlg::OnNcHitTest(CPoint point) { return DragByBody(CDialog::OnNcHitTest(point)); }

}  // namespace korla::wardlet
