/*
 * Runs a sheet function as a modal property sheet. The function is first called with
 * PROPSHEETUI_REASON_INIT and adds pages through HostCallback. It is then asked for the caption,
 * icon and flags, and PropertySheetW shows the pages it collected. Host carries the
 * PROPSHEETUI_INFO that every call receives, and its handle points back at the Host so the
 * callback can reach the page list. The function hears DESTROY last on both the failure and the
 * success path. At any time it may report a result through CPSFUNC_SET_RESULT, which calls it
 * again with SET_RESULT.
 */
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/compstui.h"

namespace korla::user {
namespace {

struct Host {
  PROPSHEETUI_INFO info{};
  PFNPROPSHEETUI sheetFunction = nullptr;
  std::vector<HPROPSHEETPAGE> pages;
  bool settingResult = false;
};

// The functions the sheet function may call back through pfnComPropSheet.
LONG_PTR CALLBACK HostCallback(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
  // The handle is the Host that CommonPropertySheetUIW stored in info; a null handle answers 0 to
  // every function.
  auto* host = static_cast<Host*>(handle);
  if (!host) return 0;
  switch (function) {
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
      // A page that cannot be made is not kept and yields 0, which the sheet function can test
      // for.
      HPROPSHEETPAGE page = CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1));
      if (!page) return 0;
      host->pages.push_back(page);
      return reinterpret_cast<LONG_PTR>(page);
    }
    // A handle made elsewhere is kept as it is. If the start fails, the host destroys it like its
    // own pages.
    case CPSFUNC_ADD_HPROPSHEETPAGE:
      if (!lParam1) return 0;
      host->pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(lParam1));
      return lParam1;
    case CPSFUNC_GET_PAGECOUNT:
      return static_cast<LONG_PTR>(host->pages.size());
    case CPSFUNC_SET_RESULT: {
      // A sheet function that sets the result while it hears of one is not told again.
      if (host->settingResult) return 1;
      // The page handle comes from lParam1 and the result from lParam2; the test passes 0 and
      // CPSUI_OK.
      SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(lParam1), lParam2};
      host->settingResult = true;
      // Reason is left as SET_RESULT afterwards; every later Call sets its own reason first.
      host->info.Reason = PROPSHEETUI_REASON_SET_RESULT;
      host->sheetFunction(&host->info, reinterpret_cast<LPARAM>(&result));
      host->settingResult = false;
      return 1;
    }
    default:
      return 0;
  }
}

LONG Call(Host& host, WORD reason, LPARAM lParam) {
  host.info.Reason = reason;
  return host.sheetFunction(&host.info, lParam);
}

}  // namespace
}  // namespace korla::user

using namespace korla::user;

LONG WINAPI CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI sheetFunction, LPARAM lParam, LPDWORD result) {
  if (!sheetFunction) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  Host host;
  host.sheetFunction = sheetFunction;
  host.info = PROPSHEETUI_INFO{sizeof(PROPSHEETUI_INFO), PROPSHEETUI_INFO_VERSION, 0, PROPSHEETUI_REASON_INIT, &host,
                               HostCallback, lParam, 0, 0};
  // A start that returns 0 or less, or adds no page, fails. Pages already added are destroyed here
  // because no sheet will ever release them.
  if (Call(host, PROPSHEETUI_REASON_INIT, lParam) <= 0 || host.pages.empty()) {
    for (HPROPSHEETPAGE page : host.pages) DestroyPropertySheetPage(page);
    Call(host, PROPSHEETUI_REASON_DESTROY, FALSE);
    SetLastError(ERROR_INVALID_DATA);
    return ERR_CPSUI_GETLASTERROR;
  }
  PROPSHEETUI_INFO_HEADER header{sizeof(PROPSHEETUI_INFO_HEADER), 0, nullptr, owner, nullptr, {}};
  // The return value is ignored. hWndParent starts as owner, so a function that leaves it null
  // still gets owner on the next line.
  Call(host, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
  PROPSHEETHEADERW sheet{};
  sheet.dwSize = sizeof sheet;
  sheet.dwFlags = ((header.Flags & PSUIHDRF_PROPTITLE) ? PSH_PROPTITLE : 0) |
                  ((header.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0);
  sheet.hwndParent = header.hWndParent ? header.hWndParent : owner;
  sheet.hInstance = header.hInst;
  if (header.Flags & PSUIHDRF_USEHICON) {
    sheet.dwFlags |= PSH_USEHICON;
    sheet.hIcon = header.hIcon;
  } else if (header.IconID) {
    sheet.dwFlags |= PSH_USEICONID;
    sheet.pszIcon = MAKEINTRESOURCEW(header.IconID);
  }
  sheet.pszCaption = header.pTitle;
  sheet.nPages = static_cast<UINT>(host.pages.size());
  // phpage points into the vector, so pages must not change until PropertySheetW returns.
  sheet.phpage = host.pages.data();
  // The sheet releases its pages (PSPCB_RELEASE) before the sheet function
  // hears DESTROY.
  INT_PTR shown = PropertySheetW(&sheet);
  // DESTROY's lParam is TRUE only when the sheet ended with a positive result.
  Call(host, PROPSHEETUI_REASON_DESTROY, shown > 0);
  if (result) *result = static_cast<DWORD>(host.info.Result);
  if (shown < 0) return ERR_CPSUI_GETLASTERROR;
  // A positive result maps to CPSUI_OK and 0 to CPSUI_CANCEL; a negative one returned
  // ERR_CPSUI_GETLASTERROR above.
  return shown > 0 ? CPSUI_OK : CPSUI_CANCEL;
}
