// Hosts the monitor window for tests of its printer list, which no program of
// the system fills: a hidden window of class "WardletListFeeder" takes the
// entries as its window text (WM_SETTEXT from any process), one line each,
// "NAME<TAB>FIRST<TAB>SECOND<TAB>CLASS", and posts them to the monitor window
// as one WM_PRINTER_LIST of this process. An empty text posts an empty list.
// Started by the status source, it reads the status pipe as Wardlet does.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "SM/Wardlet/printer_list_entry.h"
#include "SM/Wardlet/start_arguments.h"
#include "SM/Wardlet/status_globals.h"
#include "SM/Wardlet/wardlet_dlg.h"
#include "SM/common/language.h"
#include "SM/common/status_messages.h"
#include "platform/mfc/mfc.h"

namespace korla::wardlet {
namespace {

std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::u16string_view::npos ? end : end - start));
    if (end == std::u16string_view::npos) return parts;
    start = end + 1;
  }
}

// Fills the field as a careless sender might: a text as long as the field
// leaves no terminating zero.
void CopyText(std::u16string_view text, WCHAR* field, int size) {
  std::copy_n(text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(size)), field);
}

std::vector<PrinterListEntry> ParseEntries(std::u16string_view text) {
  std::vector<PrinterListEntry> entries;
  if (text.empty()) return entries;
  for (std::u16string_view line : Split(text, u'\n')) {
    const auto fields = Split(line, u'\t');
    if (fields.size() != 4) continue;
    PrinterListEntry entry{};
    CopyText(fields[0], entry.szPrinterName, kPrinterNameChars);
    CopyText(fields[1], entry.szFirstText, kFirstTextChars);
    CopyText(fields[2], entry.szSecondText, kSecondTextChars);
    for (char16_t digit : fields[3])
      if (digit >= u'0' && digit <= u'9') entry.byStatus = static_cast<BYTE>(entry.byStatus * 10 + (digit - u'0'));
    entries.push_back(entry);
  }
  return entries;
}

LRESULT CALLBACK FeederProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT && lParam) {
    const auto entries = ParseEntries(reinterpret_cast<LPCWSTR>(lParam));
    IssuedPrinterLists().Post(AfxGetMainWnd()->GetSafeHwnd(), sm::WM_PRINTER_LIST, entries.data(), entries.size(),
                              static_cast<LPARAM>(entries.size()));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class CListHostApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    g_hStatusPipe = PipeHandleOfCommandLine(GetCommandLineW());
    WCHAR dll[MAX_PATH] = {};
    HMODULE language = sm::LoadLanguageModule(dll);
    if (!language) return FALSE;
    AfxSetResourceHandle(language);
    WNDCLASSW feeder{};
    feeder.lpfnWndProc = FeederProc;
    feeder.lpszClassName = u"WardletListFeeder";
    RegisterClassW(&feeder);
    CreateWindowExW(0, feeder.lpszClassName, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    CWardletDlg dialog(language);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
  }
};

CListHostApp theApp;

}  // namespace
}  // namespace korla::wardlet
