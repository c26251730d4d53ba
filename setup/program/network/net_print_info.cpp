/*
 * Runs the printer list page. Each time the page is shown, it turns the frame's found printers
 * into rows of the link list, ticks the first row and resets the entry mode to the list. The mode
 * radios switch between the list and a typed address box. Next follows either the ticks, through
 * FollowTicks on every list redraw and item change, or whether the typed text is a valid address.
 * Next reads the configured net type, fills the frame's chosen printers through one of the two
 * Choose methods and goes on to the install page. Refresh searches again through a modal dialog
 * and then refills the list.
 */
#include "setup/program/network/net_print_info.h"

#include <string>

#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/ipv6_address.h"
#include "setup/operations/printer_names.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/string_text.h"
#include "setup/program/shared/control_texts.h"
#include "setup/program/shared/key_filter.h"
#include "setup/program/install/installer_frame.h"
#include "setup/program/network/printer_address.h"

namespace {

constexpr int IDC_FROM_LIST = 1029;
constexpr int IDC_PRINTERS = 1026;
constexpr int IDC_BY_HOST_NAME = 1053;
constexpr int IDC_REFRESH = 1022;
constexpr int IDC_ADDRESS = 1054;
constexpr int IDC_BACK = 1019;
constexpr int IDC_NEXT = 1020;
constexpr int IDC_EXIT = 1021;
constexpr UINT IDB_LIST_BACKGROUND = 153;
constexpr UINT IDS_CAPTION = 156;
constexpr UINT IDS_FIREWALL_HINT = 247;
constexpr int kAddressLimit = 48;

constexpr ControlText kTexts[] = {{1029, 189}, {1030, 190}, {1022, 191}, {1019, 159}, {1020, 158}, {1021, 160}, {1053, 246}};

struct Column {
  UINT heading;
  int width;
};
// Each entry is a heading string and a width. Column 0 holds the printer name, column 1 its
// address and column 2 its host name (szPrinterName), which is the order FillList writes and
// ChooseTickedPrinters reads.
constexpr Column kColumns[] = {{194, 170}, {195, 90}, {245, 95}};

// These values match DDX_Radio's index within the radio group: the first radio (IDC_FROM_LIST)
// gives 0 and the next one (1030) gives 1.
enum EntryMode { kFromList = 0, kTypedAddress = 1 };

// In a check-box list view, state image 2 is the checked box and state image 1 the empty one.
constexpr UINT kTicked = INDEXTOSTATEIMAGEMASK(2);
constexpr std::u16string_view kPortBase = u"PNET";

// The port of ticked row `row`: the unique name's number plus the row.
std::u16string RowPortName(const std::u16string& unique, int row) {
  // The last three characters of the unique name are read as a number, and %.3d pads the sum back
  // to three digits. For example, if unique is PNET004, row 0 gets PNET004 and row 2 gets PNET006.
  const int number = std::stoi(korla::text::Utf16ToUtf8(std::u16string_view(unique).substr(unique.size() - 3)));
  WCHAR name[32];
  wsprintfW(name, u"PNET%.3d", number + row);
  return name;
}

// The record's fields carry other things here: szModel holds the printer's name and szPrinterName
// holds the port. Each value is cut to the size of its field.
setup::FoundPrinterRecord MakeChosen(std::u16string_view name, std::u16string_view address, std::u16string_view port) {
  setup::FoundPrinterRecord record{};
  korla::text::CopyTruncated(name, record.szModel, std::size(record.szModel));
  korla::text::CopyTruncated(address, record.szAddress, std::size(record.szAddress));
  korla::text::CopyTruncated(port, record.szPrinterName, std::size(record.szPrinterName));
  return record;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_NetPrintInfo, CInstallerPage)
ON_WM_SHOWWINDOW()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(IDC_EXIT, &CDlg_NetPrintInfo::OnExit)
ON_BN_CLICKED(IDC_NEXT, &CDlg_NetPrintInfo::OnNext)
ON_BN_CLICKED(IDC_BACK, &CDlg_NetPrintInfo::OnBack)
ON_BN_CLICKED(IDC_FROM_LIST, &CDlg_NetPrintInfo::OnModeChange)
ON_BN_CLICKED(1030, &CDlg_NetPrintInfo::OnModeChange)
ON_BN_CLICKED(IDC_REFRESH, &CDlg_NetPrintInfo::OnRefresh)
ON_EN_CHANGE(IDC_ADDRESS, &CDlg_NetPrintInfo::OnAddressChange)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_PRINTERS, &CDlg_NetPrintInfo::OnListDraw)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_PRINTERS, &CDlg_NetPrintInfo::OnListChanged)
END_MESSAGE_MAP()

CDlg_NetPrintInfo::CDlg_NetPrintInfo(CInstallerFrame* frame)
    : CInstallerPage(IDD_NET_PRINT_INFO, frame, IDB_LIST_BACKGROUND, setup::kPrinterListPageKeys), m_refresh(frame, this) {}

// m_nMode and m_bByHostName only match the controls after UpdateData(TRUE). OnModeChange and
// OnNext call it before reading them.
void CDlg_NetPrintInfo::DoDataExchange(CDataExchange* dx) {
  CInstallerPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_PRINTERS, m_list);
  DDX_Control(dx, IDC_REFRESH, m_refreshButton);
  DDX_Control(dx, IDC_BACK, m_backButton);
  DDX_Control(dx, IDC_NEXT, m_nextButton);
  DDX_Control(dx, IDC_EXIT, m_exitButton);
  DDX_Radio(dx, IDC_FROM_LIST, m_nMode);
  DDX_Check(dx, IDC_BY_HOST_NAME, m_bByHostName);
}

// The columns are inserted before SetupLinks. m_bInitialised is only set after that, so custom
// draw and FollowTicks ignore the control while it is being built.
BOOL CDlg_NetPrintInfo::OnInitDialog() {
  CInstallerPage::OnInitDialog();
  CxSkinButton* buttons[] = {&m_refreshButton, &m_nextButton, &m_backButton, &m_exitButton};
  LoadPageBitmaps(buttons);
  SetControlTexts(*this, kTexts);
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
    WCHAR heading[256] = {};
    LoadStringW(AfxGetResourceHandle(), kColumns[i].heading, heading, static_cast<int>(std::size(heading)));
    m_list.InsertColumn(i, heading, 0, kColumns[i].width);
  }
  m_list.SetupLinks();
  m_bInitialised = true;
  return TRUE;
}

void CDlg_NetPrintInfo::OnShowWindow(BOOL show, UINT status) {
  CInstallerPage::OnShowWindow(show, status);
  if (!show) return;
  // The page always reopens in list mode. UpdateData(FALSE) pushes the mode to the radios, and
  // OnModeChange's UpdateData(TRUE) then reads that same value back.
  m_nMode = kFromList;
  UpdateData(FALSE);
  FillList();
  // Cleared before the mode applies, so that its change leaves Next to the list.
  SetDlgItemTextW(m_hWnd, IDC_ADDRESS, u"");
  OnModeChange();
  m_bInitialised = true;
}

void CDlg_NetPrintInfo::FillList() {
  m_list.DeleteAllItems();
  const auto& found = m_pFrame->m_foundPrinters;
  for (int i = 0; i < static_cast<int>(found.size()); ++i) {
    const setup::FoundPrinterRecord& printer = found[static_cast<std::size_t>(i)];
    const int row = m_list.InsertLinkItem(i, printer.szModel);
    if (row < 0) continue;
    // IPv6 addresses get an empty target, so their cell stays plain and activating it opens
    // nothing.
    const std::u16string page = setup::IsIpv6Address(printer.szAddress) ? u"" : u"http://" + std::u16string(printer.szAddress);
    m_list.SetLinkItemText(row, 1, printer.szAddress, page.c_str());
    m_list.SetLinkItemText(row, 2, printer.szPrinterName);
  }
  // Printers without host names: the box goes for as long as the page lives.
  if (!found.empty() && !found.front().szPrinterName[0]) ::ShowWindow(::GetDlgItem(m_hWnd, IDC_BY_HOST_NAME), SW_HIDE);
  // Only row 0 is ticked; every other row starts unticked.
  if (m_list.GetItemCount() > 0) {
    LVITEMW tick{};
    tick.stateMask = LVIS_STATEIMAGEMASK;
    tick.state = kTicked;
    SendMessageW(m_list.m_hWnd, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&tick));
  }
  m_nextButton.EnableWindow(m_list.GetItemCount() > 0);
}

bool CDlg_NetPrintInfo::RowTicked(int row) const {
  // Only the state-image bits are compared, so selection or focus bits on the row do not affect
  // the result.
  return (SendMessageW(m_list.m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) == kTicked;
}

bool CDlg_NetPrintInfo::AnyRowTicked() const {
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (RowTicked(row)) return true;
  return false;
}

void CDlg_NetPrintInfo::FollowTicks() {
  // In typed mode this does nothing, so the address check in OnAddressChange keeps control of
  // Next. Ticking a box raises LVN_ITEMCHANGED, which lands here.
  if (m_bInitialised && m_nMode == kFromList) m_nextButton.EnableWindow(AnyRowTicked());
}

void CDlg_NetPrintInfo::OnModeChange() {
  UpdateData(TRUE);
  const bool fromList = m_nMode == kFromList;
  // The host-name box, Refresh and the list are enabled only in list mode, and the address box
  // only in typed mode.
  for (int id : {IDC_BY_HOST_NAME, IDC_REFRESH, IDC_PRINTERS}) ::EnableWindow(::GetDlgItem(m_hWnd, id), fromList);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ADDRESS), !fromList);
  // On switching to typed mode, the text already in the box is checked again at once.
  if (fromList)
    m_nextButton.EnableWindow(AnyRowTicked());
  else
    OnAddressChange();
}

void CDlg_NetPrintInfo::OnAddressChange() {
  // Next is disabled first and re-enabled only when the text passes. The limit of 48 characters
  // fits into the 64-character buffer along with its terminator.
  m_nextButton.EnableWindow(FALSE);
  SendDlgItemMessageW(m_hWnd, IDC_ADDRESS, EM_LIMITTEXT, kAddressLimit, 0);
  WCHAR address[64] = {};
  GetDlgItemTextW(m_hWnd, IDC_ADDRESS, address, static_cast<int>(std::size(address)));
  if (setup::IsInstallableAddress(address)) m_nextButton.EnableWindow(TRUE);
}

void CDlg_NetPrintInfo::OnListDraw(NMHDR* notify, LRESULT* result) {
  *result = 0;
  // Before OnInitDialog finishes, the result stays 0, which means default drawing.
  if (!m_bInitialised) return;
  FollowTicks();
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(notify);
  const DWORD stage = draw->nmcd.dwDrawStage;
  // Asking for subitem notifications makes each cell come back as CDDS_ITEMPREPAINT |
  // CDDS_SUBITEM. There, the cell's own item chooses the colour and font. Cells without an item
  // keep the default look.
  if (stage == CDDS_PREPAINT || stage == CDDS_ITEMPREPAINT) {
    *result = CDRF_NOTIFYSUBITEMDRAW;
    return;
  }
  if (stage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return;
  const CLinkItem* link = m_list.GetCellItem(static_cast<int>(draw->nmcd.dwItemSpec), draw->iSubItem);
  if (!link) return;
  draw->clrText = m_list.TextColourOf(*link);
  SelectObject(draw->nmcd.hdc, m_list.FontOf(*link));
}

void CDlg_NetPrintInfo::OnListChanged(NMHDR*, LRESULT* result) {
  FollowTicks();
  *result = 0;
}

HBRUSH CDlg_NetPrintInfo::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  // The address box gets the default dialog colours, while every other control gets the page's
  // colours.
  if (control && control->GetDlgCtrlID() == IDC_ADDRESS) return CDialog::OnCtlColor(dc, control, kind);
  return CInstallerPage::OnCtlColor(dc, control, kind);
}

void CDlg_NetPrintInfo::OnExit() { m_pFrame->PostMessage(WM_CLOSE); }

// The typed text becomes the address. The name is made unique from the frame's model, and the port
// is a unique PNET name only when namePort is true. If that port cannot be made, the method
// returns before clearing, so the frame's earlier choice is left as it was.
bool CDlg_NetPrintInfo::ChooseTypedPrinter(bool namePort) {
  WCHAR address[64] = {};
  GetDlgItemTextW(m_hWnd, IDC_ADDRESS, address, static_cast<int>(std::size(address)));
  const std::u16string port = namePort ? setup::MakeUniquePortName(std::u16string(kPortBase)) : u"";
  if (namePort && port.empty()) return false;
  int number = 0;
  m_pFrame->m_chosenPrinters.clear();
  m_pFrame->m_chosenPrinters.push_back(MakeChosen(setup::MakeUniquePrinterName(m_pFrame->m_szModel, &number), address, port));
  return true;
}

bool CDlg_NetPrintInfo::ChooseTickedPrinters(bool namePort) {
  // One unique name for the first row; the others count on from it by their rows.
  const std::u16string unique = namePort ? setup::MakeUniquePortName(std::u16string(kPortBase)) : u"";
  if (namePort && unique.empty()) return false;
  m_pFrame->m_chosenPrinters.clear();
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    if (!RowTicked(row)) continue;
    const CString name = m_list.GetItemText(row, 0);
    // When the host-name box is checked, column 2 is used as the printer's address instead of
    // column 1.
    const CString address = m_list.GetItemText(row, m_bByHostName ? 2 : 1);
    const std::u16string port = namePort ? RowPortName(unique, row) : u"";
    m_pFrame->m_chosenPrinters.push_back(MakeChosen(static_cast<LPCWSTR>(name), static_cast<LPCWSTR>(address), port));
  }
  return true;
}

void CDlg_NetPrintInfo::OnNext() {
  UpdateData(TRUE);
  WCHAR netType[260] = {};
  GetConfigText(setup::paths::kNetType, netType);
  // A net type of "1" in the configuration is the only case in which ports are named. Otherwise
  // every chosen printer gets an empty port.
  const bool namePort = std::u16string_view(netType) == std::u16string_view(u"1");
  if (m_nMode == kTypedAddress) {
    if (!ChooseTypedPrinter(namePort)) return;
  } else {
    // With no rows, Next is turned off and the page stays where it is.
    if (m_list.GetItemCount() == 0) {
      m_nextButton.EnableWindow(FALSE);
      return;
    }
    if (!ChooseTickedPrinters(namePort)) return;
  }
  ShowWindow(SW_HIDE);
  m_pFrame->ShowInstallPage();
}

void CDlg_NetPrintInfo::OnBack() {
  ShowWindow(SW_HIDE);
  m_pFrame->ShowChoicePage();
}

void CDlg_NetPrintInfo::OnRefresh() {
  // The list stays empty while the modal search runs and is refilled only after it closes. The
  // firewall hint appears only when the refill finds nothing.
  m_list.DeleteAllItems();
  m_refresh.DoModal();
  FillList();
  if (m_list.GetItemCount() > 0) return;
  WCHAR hint[1024] = {};
  WCHAR caption[1024] = {};
  LoadStringText(IDS_FIREWALL_HINT, hint);
  LoadStringText(IDS_CAPTION, caption);
  ::MessageBoxW(m_hWnd, hint, caption, MB_OK | MessageBoxReadingFlags(m_pFrame->m_szLanguage));
}
