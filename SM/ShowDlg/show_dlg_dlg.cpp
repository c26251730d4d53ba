/*
 * Runs the status pop-up dialog. It fills in its fixed texts, link and picture buttons, then shows
 * the printer's status from the data file, and on each refresh from the monitor it rewrites only
 * what changed. OnInitDialog closes at once, after setting ShowDlgAgain, when the printer's
 * section has status 0, or status 128 with TonerLow 0. ShowStatus loads the animation from the
 * picture module and then restores the language module as the resource module. The monitor's close
 * message refreshes instead of closing when RunMode is 1.
 */
#include "SM/ShowDlg/show_dlg_dlg.h"

#include <cstring>

#include "SM/ShowDlg/show_dlg_globals.h"
#include "SM/ShowDlg/status_view.h"
#include "SM/common/data_file.h"
#include "SM/common/status_messages.h"

namespace korla::showdlg {
namespace {

constexpr UINT kDialog = 103;
constexpr UINT kIcon = 128;
constexpr UINT kBackground = 143;
constexpr UINT kTitleSuffix = 1014;
constexpr UINT kWebSite = 1011;
constexpr int kTitle = 1019;
constexpr int kText = 1020;
constexpr int kTonerText = 1021;
constexpr int kPrinterName = 1022;
constexpr int kLink = 1024;
constexpr int kAnimation = 1134;
constexpr int kNoAction = 1017;
constexpr int kDismiss = 1113;
constexpr int kMinimize = 1015;
constexpr int kClose = 1016;

// The fixed texts: control, string.
constexpr struct {
  int control;
  UINT string;
} kLabels[] = {{1005, 1005}, {1009, 1009}, {1023, 1010}};

// The picture buttons: control, then the normal, pressed and hover bitmaps
// (none for the button that does nothing).
constexpr sm::ButtonPictures kButtons[] = {
    {kNoAction, 0, 0, 0}, {kDismiss, 135, 137, 136}, {kMinimize, 147, 146, 146}, {kClose, 145, 144, 144}};

}  // namespace

BEGIN_MESSAGE_MAP(CShowDlgDlg, sm::CStatusDialog)
ON_WM_QUERYDRAGICON()
ON_MESSAGE(WM_HELP, &CShowDlgDlg::OnHelp)
ON_BN_CLICKED(kMinimize, &CShowDlgDlg::OnMinimizePopup)
ON_BN_CLICKED(kClose, &CShowDlgDlg::OnDismissPopup)
ON_MESSAGE(sm::WM_POPUP_REFRESH, &CShowDlgDlg::OnPopupRefresh)
ON_MESSAGE(sm::WM_POPUP_CLOSE, &CShowDlgDlg::OnPopupClose)
ON_BN_CLICKED(kNoAction, &CShowDlgDlg::OnNothing)
ON_BN_CLICKED(kDismiss, &CShowDlgDlg::OnDismissPopup)
END_MESSAGE_MAP()

CShowDlgDlg::CShowDlgDlg(CWnd* parent)
    : CStatusDialog(kDialog, kBackground, parent), icon_(AfxGetApp()->LoadIcon(kIcon)) {}

CShowDlgDlg::~CShowDlgDlg() {
  // The language module that start-up loaded is freed here, once the modal dialog has ended and
  // its object is destroyed.
  if (g_hLanguageModule) FreeLibrary(g_hLanguageModule);
  g_hLanguageModule = nullptr;
}

void CShowDlgDlg::DoDataExchange(CDataExchange* dx) {
  CStatusDialog::DoDataExchange(dx);
  DDX_Control(dx, kAnimation, animation_);
  DDX_Control(dx, kLink, link_);
  // The i-th row of kButtons binds its control to buttons_[i], so the two arrays must stay in the
  // same order.
  for (std::size_t i = 0; i < std::size(kButtons); ++i) DDX_Control(dx, kButtons[i].control, buttons_[i]);
}

BOOL CShowDlgDlg::PreTranslateMessage(MSG* message) {
  // Keys that IsIgnoredKey picks are swallowed, so the dialog's default key handling never sees
  // them.
  if (IsIgnoredKey(*message)) return TRUE;
  return CStatusDialog::PreTranslateMessage(message);
}

BOOL CShowDlgDlg::OnInitDialog() {
  CStatusDialog::OnInitDialog();
  SetIcon(icon_, TRUE);
  SetIcon(icon_, FALSE);

  // The printer name from the command line is also the data file's section name.
  lstrcpynW(section_, g_szPrinterName, MAX_PATH);
  CString suffix;
  suffix.LoadString(kTitleSuffix);
  WCHAR title[MAX_PATH] = {};
  lstrcpynW(title, section_, MAX_PATH);
  // The title is the printer name followed by the suffix string, cut to fit MAX_PATH.
  wcsncat_s(title, MAX_PATH, suffix, _TRUNCATE);
  SetWindowText(title);
  sm::BuildDataFilePath(dataFile_, false);

  UINT status = GetPrivateProfileIntW(section_, u"Status", 0, dataFile_);
  if (GetLastError() != 0) status = GetPrivateProfileIntW(section_, u"Status", 0, dataFile_);
  // When there is nothing to show, ShowDlgAgain is set to 1 and the dialog ends before any control
  // is filled.
  if (status == 0 || (status == 128 && GetPrivateProfileIntW(section_, u"TonerLow", 0, dataFile_) == 0)) {
    sm::WriteDataValue(dataFile_, section_, u"ShowDlgAgain", u"1");
    Close();
    return TRUE;
  }

  for (const auto& label : kLabels) {
    CString text;
    text.LoadString(label.string);
    SetDlgItemTextW(m_hWnd, label.control, text);
  }
  CString site;
  site.LoadString(kWebSite);
  link_.SetLink(site, site);
  // The button whose normal bitmap is 0 gets no bitmaps.
  for (std::size_t i = 0; i < std::size(kButtons); ++i)
    if (kButtons[i].normal) buttons_[i].SetBitmaps(kButtons[i].normal, kButtons[i].pressed, kButtons[i].hover);
  ShowStatus();

  // This places the window at the work area's bottom right, 2 pixels in from the right edge, and
  // then slides it upward into view over 200 ms.
  RECT workArea{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  CRect window;
  GetWindowRect(&window);
  ::SetWindowPos(m_hWnd, nullptr, workArea.right - window.Width() - 2, workArea.bottom - window.Height(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  AnimateWindow(m_hWnd, 200, AW_SLIDE | AW_VER_NEGATIVE);
  // After the slide, the link and the whole dialog are invalidated so they are drawn again.
  InvalidateControl(kLink);
  Invalidate(TRUE);
  return TRUE;
}

void CShowDlgDlg::InvalidateControl(int control) {
  HWND item = ::GetDlgItem(m_hWnd, control);
  RECT rect{};
  if (!item || !::GetWindowRect(item, &rect)) return;
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&rect), 2);
  InvalidateRect(&rect, TRUE);
}

template <std::size_t N>
bool CShowDlgDlg::WriteIfChanged(int control, const WCHAR (&text)[N], WCHAR (&written)[N]) {
  // Only the characters up to the terminator are compared; an equal text leaves the control and
  // its drawing untouched.
  if (std::u16string_view(text) == std::u16string_view(written)) return false;
  SetDlgItemTextW(m_hWnd, control, text);
  // The whole array is copied, so written holds every character of text, including those past its
  // terminator.
  std::memcpy(written, text, sizeof written);
  InvalidateControl(control);
  return true;
}

void CShowDlgDlg::ShowStatus() {
  const StatusView view = ReadStatusView(dataFile_, section_, g_bPercentFirst);
  // Animations are resources of the picture module. The language module must be restored
  // afterwards, because later string loads read from the current resource module.
  AfxSetResourceHandle(g_hPictureModule);
  animation_.Load(MAKEINTRESOURCEW(view.animation), u"GIF");
  AfxSetResourceHandle(g_hLanguageModule);

  // building_ is reset each time, so the whole arrays copied into written_ carry no characters of
  // an earlier status past the terminator.
  building_ = PopupTexts{};
  std::memcpy(building_.title, view.texts.title, sizeof building_.title);
  // A changed title or text repaints the whole dialog, while the toner and printer texts repaint
  // only their own controls.
  if (WriteIfChanged(kTitle, building_.title, written_.title)) Invalidate(TRUE);
  std::memcpy(building_.text, view.texts.text, sizeof building_.text);
  if (WriteIfChanged(kText, building_.text, written_.text)) Invalidate(TRUE);
  std::memcpy(building_.tonerText, view.texts.tonerText, sizeof building_.tonerText);
  WriteIfChanged(kTonerText, building_.tonerText, written_.tonerText);
  lstrcpynW(building_.printerName, section_, MAX_PATH);
  WriteIfChanged(kPrinterName, building_.printerName, written_.printerName);
  animation_.Draw();
}

void CShowDlgDlg::OnMinimizePopup() { ShowWindow(SW_MINIMIZE); }

void CShowDlgDlg::OnDismissPopup() {
  sm::WriteDataValue(dataFile_, section_, u"ShowDlgAgain", u"1");
  Close();
}

LRESULT CShowDlgDlg::OnPopupRefresh(WPARAM, LPARAM) {
  ShowStatus();
  return 0;
}

LRESULT CShowDlgDlg::OnPopupClose(WPARAM wParam, LPARAM) {
  // A wParam of 1 always closes; otherwise a RunMode of 1 in the section keeps the pop-up open and
  // refreshes it.
  if (wParam != 1 && GetPrivateProfileIntW(section_, u"RunMode", 0, dataFile_) == 1)
    ShowStatus();
  else
    Close();
  return 0;
}

}  // namespace korla::showdlg
