/*
 * The monitor dialog's work: OnCreate starts a suspended CThreadQueryStatus reader, points it at
 * this window and posts it WM_READ_PIPE, and the reader's WM_PRINTER_STATUS and WM_PRINTER_LIST
 * posts carry ids that are redeemed through IssuedStatusRecords and IssuedPrinterLists. Each
 * status is written into the printer's section of the data file named by g_szDataFile.
 * DecideStatus then chooses whether to close, refresh or start that printer's pop-up and whether
 * the tray icon turns to the alert. The window starts 0 by 0, hidden and off the taskbar, and is
 * shown, hidden or ended by its buttons, menu commands and three posted monitor messages.
 */
#include "SM/Wardlet/wardlet_dlg.h"

#include <iterator>
#include <memory>

#include "SM/Wardlet/status_decision.h"
#include "SM/Wardlet/status_globals.h"
#include "SM/common/data_file.h"
#include "SM/common/status_messages.h"

namespace korla::wardlet {
namespace {

// Resource ids of the dialog template, its icon and its background bitmap, then control ids; only
// the kHeading control gets kHeadingText in OnCtlColor.
constexpr UINT kDialog = 102;
constexpr UINT kDialogIcon = 128;
constexpr UINT kBackground = 131;
constexpr int kList = 1002;
constexpr int kHeading = 1126;
constexpr COLORREF kHeadingText = RGB(255, 255, 255);
constexpr UINT kMonitorName = 1114;
constexpr UINT kPopupTitleSuffix = 1014;
constexpr UINT kWebSite = 1011;

// Per list column, a heading string id and a width in pixels; OnInitDialog reads exactly three
// entries, so this table must keep at least three.
constexpr struct {
  UINT text;
  int width;
} kColumns[] = {{1115, 155}, {1116, 170}, {1118, 95}};
// Each entry names a button control and its bitmaps; entry i is bound to buttons_[i] in
// DoDataExchange and pictured in OnInitDialog, so the table may not outgrow buttons_[3].
constexpr sm::ButtonPictures kButtons[] = {{1001, 132, 134, 133}, {1000, 152, 154, 153}, {1127, 158, 157, 157}};

// The keys that the exit clears, in order; PortType stays.
constexpr LPCWSTR kClearedKeys[] = {u"TonerLow",     u"TonerRemain",       u"Status",   u"ValueCode",
                                    u"ShowDlgAgain", u"TonerStatusChange", u"PortName", u"RunMode"};

// A missing file, section or key reads as 0, so a printer's first status is compared against a
// previous status and value code of 0.
UINT ReadInt(LPCWSTR section, LPCWSTR key) { return GetPrivateProfileIntW(section, key, 0, g_szDataFile); }

void Write(LPCWSTR section, LPCWSTR key, LPCWSTR value) { sm::WriteDataValue(g_szDataFile, section, key, value); }

// 16 characters hold any UINT in decimal: at most 10 digits plus the terminator.
void WriteNumber(LPCWSTR section, LPCWSTR key, UINT value) {
  WCHAR text[16];
  swprintf_s(text, 16, u"%u", value);
  Write(section, key, text);
}

}  // namespace

// Buttons 1000 and 1127 hide the window and 1001 does nothing; commands 32771 to 32776 come from
// the menu, with 32773 doing nothing.
BEGIN_MESSAGE_MAP(CWardletDlg, sm::CStatusDialog)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_HELP, &CWardletDlg::OnHelp)
ON_MESSAGE(sm::WM_PRINTER_STATUS, &CWardletDlg::OnPrinterStatus)
ON_MESSAGE(sm::WM_PRINTER_LIST, &CWardletDlg::OnPrinterList)
ON_MESSAGE(sm::WM_LINK_CLICKED, &CWardletDlg::OnLinkClicked)
ON_BN_CLICKED(1000, &CWardletDlg::HideMonitorWindow)
ON_BN_CLICKED(1001, &CWardletDlg::OnNothing)
ON_BN_CLICKED(1127, &CWardletDlg::HideMonitorWindow)
ON_COMMAND(32771, &CWardletDlg::ShowMonitorWindow)
ON_COMMAND(32772, &CWardletDlg::OpenWebSite)
ON_COMMAND(32773, &CWardletDlg::OnNothing)
ON_COMMAND(32774, &CWardletDlg::ExitMonitor)
ON_COMMAND(32775, &CWardletDlg::ShowPrinterAddress)
ON_COMMAND(32776, &CWardletDlg::OnPrinterOpen)
END_MESSAGE_MAP()

CWardletDlg::CWardletDlg(HMODULE languageModule, CWnd* parent)
    : CStatusDialog(kDialog, kBackground, parent), languageModule_(languageModule) {
  // LoadIcon reads from the current resource handle, which InitInstance has already set to the
  // language module before building this dialog.
  icon_ = AfxGetApp()->LoadIcon(kDialogIcon);
}

// The dialog owns the language module handed to it and frees it only when the object is destroyed,
// after DoModal has returned.
CWardletDlg::~CWardletDlg() {
  if (languageModule_) FreeLibrary(languageModule_);
}

// Binds the list and the three picture buttons to their controls by id; SetBitmaps and
// InsertColumn in OnInitDialog depend on this binding.
void CWardletDlg::DoDataExchange(CDataExchange* dx) {
  CStatusDialog::DoDataExchange(dx);
  DDX_Control(dx, kList, list_);
  for (std::size_t i = 0; i < std::size(kButtons); ++i) DDX_Control(dx, kButtons[i].control, buttons_[i]);
}

// The data file path is built before the reader starts, so every later status handler has a filled
// g_szDataFile.
int CWardletDlg::OnCreate(LPCREATESTRUCT create) {
  if (CStatusDialog::OnCreate(create) == -1) return -1;
  sm::BuildDataFilePath(g_szDataFile, true);
  // Created suspended so that m_pMainWnd can be set before the thread runs; if the thread cannot
  // be made, the window still comes up, only without a reader.
  reader_ = static_cast<CThreadQueryStatus*>(
      AfxBeginThread(RUNTIME_CLASS(CThreadQueryStatus), 0 /* normal priority */, 0, CREATE_SUSPENDED));
  if (reader_) {
    reader_->m_pMainWnd = this;
    reader_->ResumeThread();
    reader_->PostThreadMessage(sm::WM_READ_PIPE, 0, 0);
  }
  CString name;
  name.LoadString(kMonitorName);
  SetWindowText(name);
  // A tray icon that cannot be created makes OnCreate return -1, which ends window creation and
  // with it DoModal and the program.
  return tray_.Create(name, kNormalTrayIcon) ? 0 : -1;
}

BOOL CWardletDlg::OnInitDialog() {
  CStatusDialog::OnInitDialog();
  SetIcon(icon_, TRUE);
  SetIcon(icon_, FALSE);
  for (std::size_t i = 0; i < std::size(kButtons); ++i)
    buttons_[i].SetBitmaps(kButtons[i].normal, kButtons[i].pressed, kButtons[i].hover);
  for (int column = 0; column < 3; ++column) {
    CString heading;
    heading.LoadString(kColumns[column].text);
    list_.InsertColumn(column, heading, 0 /* left-aligned */, kColumns[column].width);
  }
  list_.SetBkColor(RGB(255, 255, 255));
  CString name;
  name.LoadString(kMonitorName);
  SetDlgItemText(kHeading, name);
  CRect made;
  GetWindowRect(&made);
  // The template's size is saved before the window is shrunk, so ShowMonitorWindow can give it
  // back later.
  shownSize_ = {made.Width(), made.Height()};
  MoveWindow(0, 0, 0, 0);
  ShowWindow(SW_HIDE);
  const LONG_PTR exStyle = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
  // Swapping WS_EX_APPWINDOW for WS_EX_TOOLWINDOW keeps the hidden monitor off the taskbar.
  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, (exStyle & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  return TRUE;
}

BOOL CWardletDlg::PreTranslateMessage(MSG* message) {
  // PreTranslateMessage sees only messages taken from the queue, so the three monitor messages act
  // when posted to this window; sent ones go straight to the window procedure and are not handled
  // here.
  if (message->hwnd == m_hWnd) {
    switch (message->message) {
      case sm::WM_MONITOR_HIDE:
        CSystemTray::HideToTray(this);
        visible_ = FALSE;
        return TRUE;
      case sm::WM_MONITOR_SHOW:
        ShowMonitorWindow();
        return TRUE;
      case sm::WM_MONITOR_EXIT:
        ExitMonitor();
        return TRUE;
      default:
        break;
    }
  }
  // Keys that IsIgnoredKey picks out are swallowed before the base dialog can treat them as dialog
  // keys.
  if (IsIgnoredKey(*message)) return TRUE;
  return CStatusDialog::PreTranslateMessage(message);
}

void CWardletDlg::OnDestroy() {
  CStatusDialog::OnDestroy();
  // An address box still open from ShowPrinterAddress is destroyed together with the monitor
  // window.
  list_.DeleteAllRows();
  if (addressBox_) addressBox_->DestroyWindow();
}

// Closing only hides the window into the tray; the program keeps running until ExitMonitor.
void CWardletDlg::OnClose() { HideMonitorWindow(); }

void CWardletDlg::OnPaint() {
  if (!IsIconic()) {
    CStatusDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // Centres the icon in the client area, rounding up: a client 33 wide with a 32-wide icon gives x
  // = (33 - 32 + 1) / 2 = 1.
  DrawIcon(dc.GetSafeHdc(), (client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2,
           (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2, icon_);
}

HCURSOR CWardletDlg::OnQueryDragIcon() { return icon_; }

HBRUSH CWardletDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  HBRUSH brush = CStatusDialog::OnCtlColor(dc, control, kind);
  if (control && control->GetDlgCtrlID() == kHeading) SetTextColor(dc->GetSafeHdc(), kHeadingText);
  return brush;
}

// The title is the printer name followed by string 1014, cut to kPrinterNameChars characters in
// all; with the English strings the tests expect "P1 Status" for P1.
HWND CWardletDlg::FindPopup(LPCWSTR printer) const {
  CString suffix;
  suffix.LoadString(kPopupTitleSuffix);
  WCHAR title[kPrinterNameChars] = {};
  lstrcpynW(title, printer, kPrinterNameChars);
  wcsncat_s(title, kPrinterNameChars, suffix, _TRUNCATE);
  return FindWindowW(sm::kPopupClass, title);
}

// The pop-up program is looked for in this executable's folder; with no backslash in the path the
// buffer is emptied, leaving kPopupProgram alone. The printer name is passed as the whole
// parameter string.
void CWardletDlg::StartPopup(LPCWSTR printer) const {
  WCHAR program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::u16string_view path(program);
  const std::size_t slash = path.rfind(u'\\');
  program[slash == std::u16string_view::npos ? 0 : slash + 1] = 0;
  wcsncat_s(program, MAX_PATH, sm::kPopupProgram, _TRUNCATE);
  ShellExecuteW(nullptr, nullptr, program, printer, nullptr, SW_SHOWNORMAL);
}

LRESULT CWardletDlg::OnPrinterStatus(WPARAM wParam, LPARAM lParam) {
  // Take returns null for an id this process's reader never issued, so a forged post with a
  // made-up wParam changes nothing.
  const std::unique_ptr<PrinterStatusRecord[]> record = IssuedStatusRecords().Take(wParam, 1);
  if (!record) return 0;  // not a record of this process's reader
  WCHAR name[kPrinterNameChars] = {};
  lstrcpynW(name, record[0].szPrinterName, kPrinterNameChars);

  StatusFacts facts;
  // The previous values must be read before the lines below overwrite them with the new ones.
  facts.previousStatus = static_cast<BYTE>(ReadInt(name, u"Status"));
  facts.previousValueCode = static_cast<BYTE>(ReadInt(name, u"ValueCode"));
  facts.status = record[0].byStatus;
  facts.valueCode = record[0].byValueCode;
  // The nonzero lParam tells DecideStatus whether this status may open a pop-up.
  facts.mayOpen = lParam;
  WriteNumber(name, u"Status", facts.status);
  WriteNumber(name, u"ValueCode", facts.valueCode);
  Write(name, u"PortName", record[0].szPortName);
  // A first decision made only from old and new values tells whether the status changed; on a
  // change ShowDlgAgain is reset to "0" before it is read back, so the second decision sees the
  // reset.
  const StatusDecision first = DecideStatus(facts);
  if (first.changed) Write(name, u"ShowDlgAgain", u"0");
  facts.showDlgAgain = ReadInt(name, u"ShowDlgAgain") == 1;
  facts.tonerLow = ReadInt(name, u"TonerLow") == 1;
  facts.tonerStatusChange = ReadInt(name, u"TonerStatusChange") == 1;
  // Whether the pop-up window exists now is the last fact; the chosen action is posted to that
  // same window.
  HWND popup = FindPopup(name);
  facts.popupOpen = popup != nullptr;

  const StatusDecision decision = DecideStatus(facts);
  switch (decision.popup) {
    case PopupAction::kClose:
      ::PostMessageW(popup, sm::WM_POPUP_CLOSE, 0, 0);
      break;
    case PopupAction::kRefreshStatus:
      ::PostMessageW(popup, sm::WM_POPUP_REFRESH, 0, 0);
      break;
    case PopupAction::kRefreshToner:
      ::PostMessageW(popup, sm::WM_POPUP_REFRESH, 1, 0);
      break;
    case PopupAction::kMarkAutomatic:
    // Both actions mark the run as automatic with RunMode "0"; only kStart also launches the
    // pop-up.
    case PopupAction::kStart:
      Write(name, u"RunMode", u"0");
      if (decision.popup == PopupAction::kStart) StartPopup(name);
      break;
    case PopupAction::kNothing:
      break;
  }
  // This is the only place that turns the icon to the alert; OnPrinterList turns it back when no
  // listed printer needs attention.
  if (decision.alertIcon) tray_.SetTrayIcon(kAlertTrayIcon);
  return 0;
}

LRESULT CWardletDlg::OnLinkClicked(WPARAM wParam, LPARAM) {
  OpenStatusPopup(static_cast<int>(wParam));
  return 0;
}

void CWardletDlg::OpenStatusPopup(int row) {
  WCHAR name[kPrinterNameChars] = {};
  // A row out of range leaves the name empty, so RunMode is then written to the section with the
  // empty name.
  if (row >= 0 && row < list_.GetItemCount()) lstrcpynW(name, list_.GetItemText(row, 0), kPrinterNameChars);
  // RunMode "1" marks a pop-up opened by the user, as opposed to the "0" that OnPrinterStatus
  // writes.
  Write(name, u"RunMode", u"1");
  if (HWND popup = FindPopup(name)) {
    ::SetWindowPos(popup, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetWindowPos(popup, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  } else {
    StartPopup(name);
  }
}

void CWardletDlg::HideMonitorWindow() {
  CSystemTray::HideToTray(this);
  // Clearing visible_ is what lets ShowMonitorWindow restore the window again; a hide that skipped
  // it would leave the menu unable to bring the window back.
  visible_ = FALSE;
}

void CWardletDlg::ShowMonitorWindow() {
  if (!visible_) {
    // A window of no area would come back unseen: it gets its size again,
    // in the middle of the work area.
    CRect now;
    GetWindowRect(&now);
    if (now.IsRectEmpty()) {
      RECT area{};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
      // Centres the saved size in the work area: a work area of 0,0,1920,1040 and a size of 400 by
      // 300 give left (1920 - 400) / 2 = 760 and top (1040 - 300) / 2 = 370.
      SetWindowPos(nullptr, (area.left + area.right - shownSize_.cx) / 2, (area.top + area.bottom - shownSize_.cy) / 2,
                   shownSize_.cx, shownSize_.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CSystemTray::RestoreFromTray(this);
  }
  // When the window is already shown, only focus is moved.
  SetFocus();
  visible_ = TRUE;
}

void CWardletDlg::OpenWebSite() {
  CString address;
  address.LoadString(kWebSite);
  ShellExecuteW(nullptr, u"open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

void CWardletDlg::ExitMonitor() {
  // An open address box is confirmed first, so its modal loop ends before the monitor does.
  if (addressBox_) addressBox_->Confirm();
  WCHAR printer[kPrinterNameChars] = {};
  GetCurrentPrinter(printer);
  // Only the pop-up of the printer that GetCurrentPrinter names is closed, with wParam 1; pop-ups
  // of other printers stay open.
  if (HWND popup = FindPopup(printer)) ::PostMessageW(popup, sm::WM_POPUP_CLOSE, 1, 0);
  ClearPrinterData();
  EndDialog(IDCANCEL);
}

void CWardletDlg::ClearPrinterData() {
  WCHAR printer[kPrinterNameChars] = {};
  GetCurrentPrinter(printer);
  // Keys are overwritten with empty strings rather than removed, so afterwards each of them reads
  // as "".
  for (LPCWSTR key : kClearedKeys) Write(printer, key, u"");
}

}  // namespace korla::wardlet
