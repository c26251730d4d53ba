/*
 * Runs the wizard frame. On init it builds the four pages as hidden children over the placeholder,
 * numbers them in creation order and shows the list page. ShowPage is the single switch: it shows
 * one page, hides the rest, records it as current and calls its OnSetActive, where pages set the
 * frame's buttons. Next and Back ask the current page first and fall back to the neighbouring
 * number. The progress page's watchdog ends an attempt by posting WM_ATTEMPT_ENDED, which moves
 * the frame to the result page.
 */
#include "Aerobind/my_wizard.h"

#include <algorithm>

#include "Aerobind/complete_dlg.h"
#include "Aerobind/language.h"
#include "Aerobind/progress_dlg.h"
#include "Aerobind/ssid_detail_dlg.h"
#include "Aerobind/ssid_list_dlg.h"
#include "Aerobind/transparent_image.h"
#include "Aerobind/usb_channel.h"
#include "Aerobind/wifi_ini.h"
#include "Aerobind/wifi_settings.h"

namespace aerobind {
namespace {

// Resource ids of the frame's icon, its two banner bitmaps and the three message strings it shows.
constexpr UINT kIcon = 128;
constexpr UINT kBannerBitmap = 131;
constexpr UINT kRightToLeftBannerBitmap = 147;
constexpr UINT kCancelQuestion = 137;
constexpr UINT kPrintBusy = 158;
constexpr UINT kConfigureBusy = 159;

// The system locales whose boxes read right to left: the Arabic ones and Hebrew.
constexpr LCID kRightToLeftLocales[] = {1025, 2049, 3073, 4097, 5121, 6145, 7169, 8193, 9217,
                                        10241, 11265, 12289, 13313, 14337, 15361, 16385, 1037};

// Pairs an EnableWizardButtons bit with the control it drives; kNoButton has no entry, so a mask
// of 16 disables all five.
struct ButtonBit {
  UINT bit;
  int id;
};
constexpr ButtonBit kButtonBits[] = {{kBackButton, kBackId}, {kNextButton, kNextId}, {kFinishButton, kFinishId},
                                     {kPrintButton, kPrintId}, {kRefreshButton, kRefreshId}};

}  // namespace

BEGIN_MESSAGE_MAP(CMyWizard, CDialog)
ON_WM_CLOSE()
ON_WM_HELPINFO()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(kBackId, &CMyWizard::OnBack)
ON_BN_CLICKED(kNextId, &CMyWizard::OnNextClicked)
ON_BN_CLICKED(kCancelId, &CMyWizard::OnCancelClicked)
ON_BN_CLICKED(kFinishId, &CMyWizard::OnFinish)
ON_BN_CLICKED(kPrintId, &CMyWizard::OnPrint)
ON_BN_CLICKED(kRefreshId, &CMyWizard::OnRefresh)
ON_MESSAGE(WM_ATTEMPT_ENDED, &CMyWizard::OnAttemptEnded)
END_MESSAGE_MAP()

CMyWizard::CMyWizard() : CDialog(kTemplate) {}
CMyWizard::~CMyWizard() = default;

BOOL CMyWizard::OnInitDialog() {
  CDialog::OnInitDialog();
  icon_ = AfxGetApp()->LoadIcon(kIcon);
  SetIcon(icon_, TRUE);
  SetIcon(icon_, FALSE);
  // A caption given on the command line wins over LoadWizardCaption's text.
  SetWindowText(m_caption.IsEmpty() ? CString(LoadWizardCaption().c_str()) : m_caption);
  heading_.SubclassDlgItem(kHeadingId, this);
  SetHeading(u"");
  banner_.SubclassDlgItem(kBannerId, this);
  LoadBitmapToStatic(banner_, IsArabicLanguage() || IsHebrewLanguage() ? kRightToLeftBannerBitmap : kBannerBitmap);

  // The placeholder's window rectangle in client coordinates, taken as a
  // frame of two edges and a caption would place it.
  RECT window, placeholder;
  GetWindowRect(&window);
  ::GetWindowRect(::GetDlgItem(m_hWnd, kPlaceholderId), &placeholder);
  // The frame's client origin in screen coordinates: a window at left 100 with 2-pixel edges gives
  // 104, so a placeholder at screen left 130 puts the pages at x 26.
  const int left = window.left + 2 * GetSystemMetrics(SM_CXEDGE);
  const int top = window.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYEDGE);
  pageRect_ = {placeholder.left - left, placeholder.top - top, placeholder.right - left, placeholder.bottom - top};

  auto list = std::make_unique<CSSIDListDlg>(this);
  listPage_ = list.get();
  pages_.push_back(std::move(list));
  pages_.push_back(std::make_unique<CSSIDDetailDlg>(this));
  pages_.push_back(std::make_unique<CProgressDlg>(this));
  pages_.push_back(std::make_unique<CCompleteDlg>(this));
  // Numbers follow creation order, 1 to 4, and so match kListPage through kResultPage; pageList_
  // is not changed after this loop, which lets current_ point into it.
  int number = 0;
  for (auto& page : pages_) {
    page->Create(page->m_lpszTemplateName, this);
    page->MoveWindow(pageRect_.left, pageRect_.top, pageRect_.right - pageRect_.left, pageRect_.bottom - pageRect_.top);
    page->ShowWindow(SW_HIDE);
    pageList_.push_back({++number, page.get()});
  }
  ShowPage(kListPage);
  // The first page has put the focus in its list or its name field; the
  // dialog's default focus would move it to the frame's first button.
  return FALSE;
}

BOOL CMyWizard::PreTranslateMessage(MSG* message) {
  // Returning TRUE drops Enter and Escape before the dialog's own key handling, so neither presses
  // a default button nor closes the wizard.
  if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE)) return TRUE;
  return CDialog::PreTranslateMessage(message);
}

void CMyWizard::ShowPage(int number) {
  for (const PageNode& node : pageList_) {
    if (node.number == number) {
      node.page->ShowWindow(SW_SHOW);
      // The page is already visible when its OnSetActive runs, where a page such as the progress
      // page sets the buttons and starts its work.
      current_ = &node;
      node.page->OnSetActive();
    } else {
      node.page->ShowWindow(SW_HIDE);
    }
  }
  // Graying Close on the progress page and enabling it elsewhere keeps the system menu in step
  // with OnClose's refusal.
  if (CMenu* menu = GetSystemMenu(FALSE))
    menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | (number == kProgressPage ? MF_GRAYED : MF_ENABLED));
}

void CMyWizard::EnableWizardButtons(UINT mask) {
  for (const ButtonBit& button : kButtonBits) EnableButton(button.id, (mask & button.bit) != 0);
}

void CMyWizard::ShowButton(int id, bool shown) { ::ShowWindow(::GetDlgItem(m_hWnd, id), shown ? SW_SHOW : SW_HIDE); }

void CMyWizard::EnableButton(int id, bool enabled) { ::EnableWindow(::GetDlgItem(m_hWnd, id), enabled); }

void CMyWizard::SetHeading(LPCWSTR text) {
  heading_.SetWindowText(text);
  Invalidate();
  heading_.Invalidate();
}

int CMyWizard::ShowMessage(UINT textId, UINT type) {
  CString text;
  text.LoadString(textId);
  const LCID locale = GetSystemDefaultLCID();
  // Right-to-left reading and alignment follow the system's default locale, not the wizard's
  // language.
  if (std::ranges::find(kRightToLeftLocales, locale) != std::end(kRightToLeftLocales)) type |= MB_RTLREADING | MB_RIGHT;
  return MessageBoxW(m_hWnd, text, u"", type);
}

bool CMyWizard::ConfirmCancel() { return ShowMessage(kCancelQuestion, MB_ICONQUESTION | MB_OKCANCEL) == IDOK; }

void CMyWizard::PressNext() {
  CPropertyPage* page = CurrentPage();
  if (!page) return;
  // -1 keeps the page, any other nonzero value is the number of the page to jump to, and 0 means
  // the next number.
  const LRESULT next = page->OnWizardNext();
  if (next == -1) return;
  if (next != 0) {
    ShowPage(static_cast<int>(next));
    return;
  }
  // Leaving the security page starts an attempt, so it waits for an idle printer port; page 2 with
  // a 0 result and an idle port goes to page 3.
  if (CurrentNumber() == kSecurityPage && !IsPrinterPortIdle()) {
    ShowMessage(kConfigureBusy, MB_OK);
    return;
  }
  ShowPage(CurrentNumber() + 1);
}

void CMyWizard::OnBack() {
  CPropertyPage* page = CurrentPage();
  if (!page) return;
  const LRESULT back = page->OnWizardBack();
  if (back == -1) return;
  // 0 steps back by one, from page 2 to page 1 for instance; other values are a page number.
  ShowPage(back == 0 ? CurrentNumber() - 1 : static_cast<int>(back));
}

void CMyWizard::OnCancelClicked() {
  if (ConfirmCancel()) OnCancel();
}

void CMyWizard::OnClose() {
  // While an attempt runs the Close item is grayed, and a close sent anyway
  // is refused too: the watchdog still reports to the pages.
  if (CurrentNumber() == kProgressPage) return;
  // Any outcome but the two successes asks before cancelling; after success the current page's
  // finish decides, as with the Finish button.
  const int result = WifiSettings().result;
  if (result != SETWIFI_OK && result != SETWIFI_OK_NOT_CONN) {
    if (ConfirmCancel()) OnCancel();
    return;
  }
  if (CPropertyPage* page = CurrentPage(); page && page->OnWizardFinish()) OnCancel();
}

void CMyWizard::OnFinish() {
  if (CPropertyPage* page = CurrentPage(); page && page->OnWizardFinish()) OnCancel();
}

void CMyWizard::OnPrint() {
  if (IsPrinterPortIdle())
    PrintWifiInfoPage(FindUsbPrinterPort().c_str());
  else
    ShowMessage(kPrintBusy, MB_OK);
}

void CMyWizard::OnRefresh() {
  if (current_) listPage_->RefreshNetworkList();
}

LRESULT CMyWizard::OnAttemptEnded(WPARAM, LPARAM) {
  // Runs on the frame's thread because the watchdog posts rather than calls; Cancel is enabled
  // again because the progress page disabled it.
  ShowPage(kResultPage);
  EnableButton(kCancelId, true);
  return 0;
}

}  // namespace aerobind
