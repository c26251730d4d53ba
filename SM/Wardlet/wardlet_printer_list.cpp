// The monitor window's printer list and address box.
#include <algorithm>
#include <memory>

#include "SM/Wardlet/status_globals.h"
#include "SM/Wardlet/wardlet_dlg.h"

namespace korla::wardlet {
namespace {

constexpr UINT kNoStatusText = 1041;
constexpr UINT kAddressPrefix = 1126;
constexpr UINT kAddressUnknown = 1128;
// PortType value for which ShowPrinterAddress asks the printer for its address.
constexpr int kUsbPort = 1;

}  // namespace

// One registry per process, built on first use and shared by the reader that issues blocks and the
// handler that takes them.
IssuedBlocks<PrinterListEntry>& IssuedPrinterLists() {
  static IssuedBlocks<PrinterListEntry> blocks;
  return blocks;
}

LRESULT CWardletDlg::OnPrinterList(WPARAM wParam, LPARAM lParam) {
  // A negative count is refused outright; Take returns null when the id and count do not match a
  // block this process issued.
  if (lParam < 0) return 0;
  const auto count = static_cast<std::size_t>(lParam);
  const std::unique_ptr<PrinterListEntry[]> entries = IssuedPrinterLists().Take(wParam, count);
  if (!entries) return 0;  // not an array of this process
  PrinterListEntry* const end = entries.get() + count;
  for (PrinterListEntry* entry = entries.get(); entry != end; ++entry) {  // texts always end within their fields
    entry->szPrinterName[kPrinterNameChars - 1] = 0;
    entry->szSecondText[kSecondTextChars - 1] = 0;
    entry->szFirstText[kFirstTextChars - 1] = 0;
  }
  // When every entry is already shown as it is, the list is left untouched; an empty array also
  // passes this test, so a list of zero printers never clears the rows.
  if (std::all_of(entries.get(), end, [&](const PrinterListEntry& entry) { return list_.ShowsEntry(entry); }))
    return 0;

  list_.DeleteAllRows();
  bool needsAttention = false;
  CString noStatus;
  noStatus.LoadString(kNoStatusText);
  for (PrinterListEntry* entry = entries.get(); entry != end; ++entry) {
    if (!entry->szFirstText[0]) lstrcpynW(entry->szFirstText, noStatus, kFirstTextChars);
    list_.AddEntry(*entry);
    // Only the toner and not-linked statuses count as quiet; the tray icon goes back to normal
    // only when every listed printer has one of them.
    needsAttention |= entry->byStatus != kStatusToner && entry->byStatus != kStatusNotLinked;
  }
  if (!needsAttention) tray_.SetTrayIcon(kNormalTrayIcon);
  return 0;
}

void CWardletDlg::ShowPrinterAddress() {
  WCHAR name[kPrinterNameChars] = {};
  // With no rows the name stays empty and the lookups below use the section with the empty name.
  if (list_.GetItemCount() > 0) lstrcpynW(name, list_.GetItemText(0, 0), kPrinterNameChars);
  WCHAR port[kPortNameChars] = {};
  GetPrivateProfileStringW(name, u"PortName", u"", port, kPortNameChars, g_szDataFile);
  // Only a port of the USB type is queried; for any other type address_ keeps whatever it holds,
  // which is empty after an earlier box was closed.
  if (GetPrivateProfileIntW(name, u"PortType", 0, g_szDataFile) == kUsbPort) {
    BYTE reply[kAddressReplyBytes] = {};
    CString prefix;
    prefix.LoadString(kAddressPrefix);
    if (QueryPrinterAddressVendor(port, reply)) {
      lstrcpynW(address_, PrinterAddressText(prefix, reply).c_str(), kAddressTextChars);
    } else {  // no printer answered: its address is not known, rather than 0.0.0.0
      CString unknown;
      unknown.LoadString(kAddressUnknown);
      _snwprintf_s(address_, kAddressTextChars, _TRUNCATE, u"%s%s", static_cast<LPCWSTR>(prefix),
                   static_cast<LPCWSTR>(unknown));
    }
  }
  if (addressBox_) return;  // the open box keeps what it shows
  addressBox_ = std::make_unique<CMsgDlg>(this, address_);
  addressBox_->DoModal();
  addressBox_.reset();
  // The text is cleared once the box closes, so the next box shows a new answer or nothing.
  std::fill(std::begin(address_), std::end(address_), u'\0');
}

}  // namespace korla::wardlet
