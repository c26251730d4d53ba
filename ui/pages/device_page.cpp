/*
 * The device property page: shows the driver name and version and lets an administrator choose the
 * printer's sleep time from a fixed list. When the page opens, the sleep time is asked of the
 * printer while its queue is empty, read from the printer data otherwise, and 1 minute when
 * neither answers. Each new choice is compared with the printer's current value to mark the page
 * changed or unchanged, and Apply sends the choice to the printer and stores it only once the
 * printer has accepted it. Printers on a network port have the list hidden, and connections or
 * users who are not administrators get it disabled.
 */
#include "ui/pages/device_page.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell/shell_execute.h"
#include "platform/spooler/winspool.h"
#include "ui/dll/language_dll.h"
#include "ui/dll/ui_data.h"
#include "ui/lang/lang_string.h"
#include "ui/pages/device_checks.h"
#include "ui/pages/page_common.h"
#include "ui/pages/page_messages.h"
#include "ui/usb/sleep_time_command.h"

namespace korla::ui {
namespace {

enum : int {
  kDriverName = 1248,
  kSleepTimeList = 1393,
  kSleepTimeLabel = 1447,
  kDriverVersion = 1448,
  kWebSite = 1255,
};

// Each entry pairs a language string with its minutes; SelectSleepTime matches minutes against
// these values by position.
constexpr ChoiceEntry SleepTimeChoices[] = {{4081, 1}, {4083, 5}, {4084, 15}, {4085, 30}, {5026, 60}};
constexpr std::pair<int, UINT> kLabels[] = {{1249, 1172}, {1252, 1174}, {kWebSite, 4080}, {kSleepTimeLabel, 4086}, {1387, 4079}};
constexpr std::pair<int, DWORD> kHelpContexts[] = {{kSleepTimeList, 1171}, {kSleepTimeLabel, 1171}, {1444, 1170}, {kWebSite, 1170}, {1387, 1170}};
constexpr DWORD kSheetHelpContext = 511;
constexpr UINT kBusyText = 5079;
constexpr UINT kBusyCaption = 2060;
// Shown when the printer neither answers nor has a stored value.
constexpr int kFallbackSleepTime = 1;

// Without a language module on the data, the process-wide one is used.
HMODULE Language(const DriverUIData* data) { return data && data->LanguageDll ? data->LanguageDll : ProcessLanguageDll(); }
HWND List(HWND page) { return GetDlgItem(page, kSleepTimeList); }

std::u16string DriverVersion(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 6, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (!needed || !GetPrinterDriverW(printer, nullptr, 6, buffer.data(), needed, &needed)) return {};
  const DWORDLONG version = reinterpret_cast<const DRIVER_INFO_6W*>(buffer.data())->dwlDriverVersion;
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>((version >> 48) & 0xFFFF), static_cast<int>((version >> 32) & 0xFFFF),
                static_cast<int>((version >> 16) & 0xFFFF), static_cast<int>(version & 0xFFFF));
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

bool OnNetworkPort(const std::u16string& printerName) {
  WCHAR port[kPortNameChars] = {};
  WCHAR driver[kPrinterDriverChars] = {};
  GetPrinterPortAndDriver(printerName.c_str(), port, driver);
  return IsNetworkPortName(port);
}

// A backslash in the name marks a connection such as "\\server\printer".
bool IsConnection(const std::u16string& printerName) { return printerName.find(u'\\') != std::u16string::npos; }

void ShowBusy(HWND page, const DriverUIData* data) { ShowLanguageBox(page, Language(data), kBusyText, kBusyCaption, MB_OK); }

void FillPage(HWND page, DriverUIData* data) {
  SetPageTexts(page, Language(data), kDevicePageTitle, kLabels);
  SetDlgItemTextW(page, kDriverName, data->DriverName);
  SetDlgItemTextW(page, kDriverVersion, DriverVersion(data->Printer).c_str());
  // With no open printer only the driver texts are filled and the list stays as created.
  if (!data->Printer) return;
  const std::u16string name = PrinterNameOf(data->Printer);
  // Only a local printer and an administrator make the list editable.
  const bool allowed = !IsConnection(name) && IsUserAdmin();
  EnableWindow(List(page), allowed);
  SendMessageW(List(page), CB_RESETCONTENT, 0, 0);
  int minutes = 0;
  // For a network port minutes stays 0, which SelectSleepTime answers by selecting the first
  // choice.
  if (OnNetworkPort(name)) {
    ShowWindow(GetDlgItem(page, kSleepTimeLabel), SW_HIDE);
    ShowWindow(List(page), SW_HIDE);
    EnableWindow(List(page), FALSE);
  } else {
    DWORD asked = 0;
    if (IsPrinterIdle(name.c_str()) && SendSleepTimeCommand(name.c_str(), &asked, false))
      minutes = static_cast<int>(asked);
    else
      minutes = StoredSleepTime(data->Printer).value_or(kFallbackSleepTime);
  }
  // The list is filled after the minutes are known and then selected, also when it is hidden.
  FillChoiceList(page, kSleepTimeList, Language(data), SleepTimeChoices);
  SelectSleepTime(page, List(page), minutes);
}

void OnNewChoice(HWND page, DriverUIData* data) {
  const std::u16string name = PrinterNameOf(data->Printer);
  DWORD printers = 0;
  if (IsPrinterIdle(name.c_str())) {
    // A busy printer is not asked, so printers stays 0 and any real choice marks the page changed.
    if (!SendSleepTimeCommand(name.c_str(), &printers, false)) printers = 0;
  } else {
    ShowBusy(page, data);
  }
  const UINT message = GetChosenSleepTime(page) == static_cast<int>(printers) ? PSM_UNCHANGED : PSM_CHANGED;
  SendMessageW(GetParent(page), message, reinterpret_cast<WPARAM>(page), 0);
}

// A list disabled when the page opened holds no choice of the user: nothing is sent then.
void ApplySleepTime(HWND page, DriverUIData* data) {
  const int minutes = GetChosenSleepTime(page);
  const std::u16string name = PrinterNameOf(data->Printer);
  // Skipped for no page (-2), no selection (0), a disabled list or a network port.
  if (minutes <= 0 || !IsWindowEnabled(List(page)) || OnNetworkPort(name)) return;
  if (!IsPrinterIdle(name.c_str())) {
    ShowBusy(page, data);
    return;
  }
  DWORD value = static_cast<DWORD>(minutes);
  // Only a value the printer took is kept: the page shows it as the printer's.
  if (SendSleepTimeCommand(name.c_str(), &value, true)) StoreSleepTime(data->Printer, minutes);
}

}  // namespace

int GetChosenSleepTime(HWND page) {
  // Returns -2 without a page, 0 without a selection, otherwise the item data of the selected
  // entry.
  if (!page) return -2;
  const LRESULT position = SendMessageW(List(page), CB_GETCURSEL, 0, 0);
  if (position < 0) return 0;
  return static_cast<int>(SendMessageW(List(page), CB_GETITEMDATA, static_cast<WPARAM>(position), 0));
}

int SelectSleepTime(HWND, HWND list, int minutes) {
  for (std::size_t i = 0; i < std::size(SleepTimeChoices); ++i) {
    if (SleepTimeChoices[i].Value == minutes) {
      // The list position is taken to equal the index in SleepTimeChoices.
      SendMessageW(list, CB_SETCURSEL, i, 0);
      return minutes;
    }
  }
  // Unknown minutes, such as 0 or 2, select the first choice and give -1.
  SendMessageW(list, CB_SETCURSEL, 0, 0);
  return -1;
}

INT_PTR CALLBACK DevicePageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Before WM_INITDIALOG stores it, DWLP_USER holds no data, so it is taken from the page's lParam
  // there.
  DriverUIData* data = message == WM_INITDIALOG ? nullptr : PageUIData(page);
  switch (message) {
    case WM_INITDIALOG: {
      const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
      data = reinterpret_cast<DriverUIData*>(sheetPage->lParam);
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
      if (data) FillPage(page, data);
      return FALSE;
    }
    case WM_NOTIFY: {
      if (!data) return FALSE;
      switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
        case PSN_HELP:
          ShowHelpTopic(page, kSheetHelpContext);
          return TRUE;
        case PSN_RESET:
          // Cancel clears Applied on the shared data.
          data->Applied = 0;
          return FALSE;
        case PSN_APPLY:
          ApplySleepTime(page, data);
          return FALSE;
        default:
          return FALSE;
      }
    }
    case WM_HELP:
      ShowContextHelp(page, *reinterpret_cast<const HELPINFO*>(lParam), kHelpContexts);
      return FALSE;
    case WM_COMMAND:
      if (!data) return FALSE;
      if (LOWORD(wParam) == kWebSite && HIWORD(wParam) == BN_CLICKED)
        ShellExecuteA(page, "open", kMakerWebSite, nullptr, nullptr, SW_SHOWNORMAL);
      else if (LOWORD(wParam) == kSleepTimeList && HIWORD(wParam) == CBN_SELCHANGE)
        OnNewChoice(page, data);
      return FALSE;
    case WM_MOUSEMOVE:
      // Keeps the arrow cursor while the mouse is over the page.
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace korla::ui
