/*
 * Builds the list page: OnInitDialog sets up a two-column report and fills it from the printers
 * whose drivers match the frame's models. The buttons store the choice in the frame (mode,
 * printer, driver, same-driver count). StartRemoval then refuses while jobs are queued or, on a
 * multifunction model, the scan program is busy, and otherwise hands over to the frame's progress
 * page.
 */
#include "setup/program/uninstall/uninstall_list.h"

#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/printer_names.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/system_operations.h"
#include "setup/program/shared/control_texts.h"
#include "setup/program/uninstall/uninstaller_frame.h"

namespace {

constexpr UINT IDB_LIST_BACKGROUND = 153;
constexpr int IDC_WELCOME = 1046;
constexpr UINT IDS_PRINTER_COLUMN = 194;
constexpr UINT IDS_PORT_COLUMN = 235;
constexpr UINT IDS_PRINTER_BUSY = 302;
constexpr UINT IDS_SCAN_PROGRAM_BUSY = 244;
constexpr int kPrinterColumnWidth = 210;
constexpr int kPortColumnWidth = 140;
constexpr int kLeftAligned = 0;  // LVCFMT_LEFT
constexpr int kScanMutexHeld = 3;
// Besides the shared keys: the arrow keys up and down.
constexpr std::array<WPARAM, 2> kListPageKeys = {0x26, 0x28};
constexpr int kTransparentTexts[] = {IDC_WELCOME};
constexpr ControlText kTexts[] = {{IDOK, 177}, {IDCANCEL, 160}, {IDC_REMOVE_ONE, 176}, {IDC_WELCOME, 239}};

// The records of an enumeration or query, in a buffer of the size it asks for;
// empty when there are none or a call fails.
template <typename Call>
std::vector<BYTE> SizedBuffer(Call call) {
  // The first call passes no buffer so the API reports the size it needs. A call that succeeds
  // here had nothing to return (EnumJobsW on an idle queue, say), which gives an empty buffer and
  // so 0 jobs.
  DWORD needed = 0;
  if (call(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  if (!call(buffer.data(), needed, &needed)) return {};
  return buffer;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_Unistall, CUninstallPage)
ON_BN_CLICKED(IDOK, &CDlg_Unistall::OnRemoveAll)
ON_BN_CLICKED(IDCANCEL, &CDlg_Unistall::OnExit)
ON_BN_CLICKED(IDC_REMOVE_ONE, &CDlg_Unistall::OnRemoveOne)
ON_NOTIFY(NM_CLICK, IDC_PRINTER_LIST, &CDlg_Unistall::OnListClick)
END_MESSAGE_MAP()

CDlg_Unistall::CDlg_Unistall(CUninstallerFrame* frame)
    : CUninstallPage(IDD_UNINSTALL_LIST, frame, IDB_LIST_BACKGROUND, kListPageKeys) {}

void CDlg_Unistall::DoDataExchange(CDataExchange* dx) {
  CUninstallPage::DoDataExchange(dx);
  DDX_Control(dx, IDOK, m_removeAllButton);
  DDX_Control(dx, IDCANCEL, m_exitButton);
  DDX_Control(dx, IDC_REMOVE_ONE, m_removeOneButton);
  ExchangeTransparentTexts(dx, kTransparentTexts);
  DDX_Control(dx, IDC_PRINTER_LIST, m_printerList);
}

BOOL CDlg_Unistall::OnInitDialog() {
  CUninstallPage::OnInitDialog();
  CxSkinButton* const buttons[] = {&m_removeAllButton, &m_exitButton, &m_removeOneButton};
  LoadPageBitmaps(buttons);
  SetControlTexts(*this, kTexts);
  InitPrinterListColumns();
  m_printers = CollectInstalledPrinters(m_pFrame->m_models);
  // Remove one stays disabled until OnListClick sees exactly one selected row.
  m_removeOneButton.EnableWindow(FALSE);
  FillPrinterList();
  return TRUE;
}

void CDlg_Unistall::InitPrinterListColumns() {
  // Columns only show in report view, so the view bits are replaced by LVS_REPORT before any
  // column is inserted.
  const LONG style = GetWindowLongW(m_printerList.m_hWnd, GWL_STYLE);
  SetWindowLongW(m_printerList.m_hWnd, GWL_STYLE, (style & ~LVS_TYPEMASK) | LVS_REPORT);
  WCHAR heading[256] = {};
  LoadStringW(AfxGetResourceHandle(), IDS_PRINTER_COLUMN, heading, 256);
  m_printerList.InsertColumn(0, heading, kLeftAligned, kPrinterColumnWidth);
  // Cleared so that a failing second LoadStringW leaves an empty heading instead of the printer
  // column's text.
  heading[0] = 0;
  LoadStringW(AfxGetResourceHandle(), IDS_PORT_COLUMN, heading, 256);
  m_printerList.InsertColumn(1, heading, kLeftAligned, kPortColumnWidth);
}

std::vector<setup::PrinterPortRecord> CDlg_Unistall::CollectInstalledPrinters(const ModelList& models) {
  std::vector<setup::PrinterPortRecord> printers;
  DWORD count = 0;
  const std::vector<BYTE> buffer = setup::LocalPrinters(count);
  if (buffer.empty()) return printers;
  const auto* infos = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const std::u16string_view driver = korla::text::View(infos[i].pDriverName);
    for (const ModelRecord& model : models) {
      const std::u16string_view name(model.szName);
      // An empty model name is skipped because it is a prefix of every driver name. A driver
      // "Model A PCL" matches model "Model A".
      if (name.empty() || !driver.starts_with(name)) continue;
      WCHAR line[600];
      wsprintfW(line, u"%s %s %d", infos[i].pDriverName, model.szName, static_cast<int>(name.size()));
      OutputDebugStringW(line);
      PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
      HANDLE printer = nullptr;
      // A printer that cannot be opened with full access is left out; the handle only tests that
      // access.
      if (!OpenPrinterW(infos[i].pPrinterName, &printer, &access)) continue;
      setup::PrinterPortRecord record{};
      korla::text::CopyTruncated(korla::text::View(infos[i].pPrinterName), record.szName, 260);
      korla::text::CopyTruncated(korla::text::View(infos[i].pPortName), record.szPort, 256);
      korla::text::CopyTruncated(driver, record.szDriver, 256);
      printers.push_back(record);
      ClosePrinter(printer);
    }
  }
  return printers;
}

void CDlg_Unistall::FillPrinterList() {
  for (const setup::PrinterPortRecord& record : m_printers) {
    // Rows follow m_printers' order, and the returned row index places the port in column 1.
    const int row = m_printerList.InsertItem(m_printerList.GetItemCount(), record.szName);
    m_printerList.SetItemText(row, 1, record.szPort);
  }
}

void CDlg_Unistall::OnListClick(NMHDR*, LRESULT* result) {
  const auto selected = SendMessageW(m_printerList.m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0);
  // Remove one needs more than one listed printer and exactly one selected, so with a single
  // printer only Remove all applies.
  m_removeOneButton.EnableWindow(m_printers.size() > 1 && selected == 1);
  *result = 0;
}

void CDlg_Unistall::OnRemoveOne() {
  // Set before the selection check, so a click with no selected row still leaves the frame in
  // single-printer mode.
  m_pFrame->m_bRemoveAll = 0;
  const int row = m_printerList.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  const CString name = m_printerList.GetItemText(row, 0);
  m_pFrame->m_strPrinterName = std::u16string(static_cast<LPCWSTR>(name));
  m_pFrame->m_strDriverName.clear();
  for (const auto& record : m_printers)
    if (m_pFrame->m_strPrinterName == record.szName) {
      m_pFrame->m_strDriverName = record.szDriver;
      break;
    }
  // The count includes the chosen printer: two listed printers on one driver give 2. If no record
  // matched, the count is of records with an empty driver.
  m_pFrame->m_nSameDriverCount = 0;
  for (const auto& record : m_printers)
    if (m_pFrame->m_strDriverName == record.szDriver) ++m_pFrame->m_nSameDriverCount;
  StartRemoval();
}

void CDlg_Unistall::OnRemoveAll() {
  m_pFrame->m_bRemoveAll = 1;
  StartRemoval();
}

// Posting WM_CLOSE lets the frame's own close handling run.
void CDlg_Unistall::OnExit() { m_pFrame->PostMessage(WM_CLOSE); }

void CDlg_Unistall::StartRemoval() {
  // IsAnyPrinterBusy reads the frame's mode and printer name, so the buttons must set them first;
  // on refusal this page stays shown.
  if (IsAnyPrinterBusy()) {
    m_pFrame->ShowStringMessage(IDS_PRINTER_BUSY, MB_OK);
    return;
  }
  if (std::u16string_view(g_szMultiFuncType) == std::u16string_view(u"1") && IsScanProgramBusy()) {
    m_pFrame->ShowStringMessage(IDS_SCAN_PROGRAM_BUSY, MB_OK);
    return;
  }
  ShowWindow(SW_HIDE);
  m_pFrame->ShowProgressPage();
}

bool CDlg_Unistall::IsScanProgramBusy() const {
  const std::u16string program(setup::FileNamePart(setup::ConfigText(setup::paths::kPushExe)));
  OutputDebugStringW(program.c_str());
  // Busy when the configured mutex already exists, or when a program name is configured and
  // IsProcessRunning returns 0 for it.
  return IsScanMutexHeld() == kScanMutexHeld || (!program.empty() && IsProcessRunning(program.c_str()) == 0);
}

bool CDlg_Unistall::IsAnyPrinterBusy() const {
  if (!m_pFrame->m_bRemoveAll) return CountPrinterJobs(m_pFrame->m_strPrinterName) != 0;
  for (const auto& record : m_printers)
    if (CountPrinterJobs(record.szName) != 0) return true;
  return false;
}

DWORD CDlg_Unistall::CountPrinterJobs(std::u16string_view printerName) {
  std::u16string name(printerName.substr(0, 255));
  if (name.empty()) return 0;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return 0;
  const std::vector<BYTE> info = SizedBuffer([&](BYTE* data, DWORD size, DWORD* needed) {
    return GetPrinterW(printer, 2, data, size, needed);
  });
  DWORD jobs = 0;
  if (!info.empty()) {
    // cJobs only bounds the enumeration; the result is the count EnumJobsW returned, and stays 0
    // if either query fails.
    const DWORD queued = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->cJobs;
    DWORD returned = 0;
    const std::vector<BYTE> listed = SizedBuffer([&](BYTE* data, DWORD size, DWORD* needed) {
      return EnumJobsW(printer, 0, queued, 2, data, size, needed, &returned);
    });
    if (!listed.empty()) jobs = returned;
  }
  ClosePrinter(printer);
  return jobs;
}

int CDlg_Unistall::IsScanMutexHeld() {
  const std::u16string name = setup::ConfigText(setup::paths::kTwainMutex);
  if (name.empty()) return 0;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  // Read before CloseHandle can overwrite it; CreateMutexW opens an existing mutex and reports
  // ERROR_ALREADY_EXISTS, and closing at once keeps the check from holding it open.
  const DWORD error = GetLastError();
  if (mutex) CloseHandle(mutex);
  return error == ERROR_ALREADY_EXISTS ? kScanMutexHeld : 0;
}
