// DevQueryPrintEx: whether a job's DEVMODE can be printed as it stands.
#include <algorithm>
#include <memory>
#include <new>

#include "platform/win32.h"
#include "platform/spooler/driver_ui.h"
#include "ui/devmode/devmode_init.h"
#include "ui/devmode/devmode_merge.h"
#include "ui/dll/language_dll.h"

namespace {

constexpr UINT kCannotPrintId = 207;
constexpr int kMessageChars = 512;

// Fills the caller's reason buffer, cut and terminated; a buffer of no
// characters is left alone. The spooler asks in a process where no property
// sheet may have loaded the language DLL: the call loads it then.
void ReportReason(DEVQUERYPRINT_INFO& info) {
  WCHAR text[kMessageChars] = {};
  if (HMODULE language = korla::ui::EnsureProcessLanguageDll()) LoadStringW(language, kCannotPrintId, text, kMessageChars);
  const DWORD length = static_cast<DWORD>(std::u16string_view(text).size());
  if (info.pszErrorStr && info.cchErrorStr > 0) {
    const DWORD copied = std::min(length, info.cchErrorStr - 1);
    std::copy_n(text, copied, info.pszErrorStr);
    info.pszErrorStr[copied] = 0;
    info.pszErrorStr[info.cchErrorStr - 1] = 0;
  }
  info.cchNeeded = length + 1;
}

}  // namespace

WINAPI_EXPORT BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo) {
  if (!pDQPInfo || pDQPInfo->Level == 0) return FALSE;
  const DEVMODEW* job = pDQPInfo->pDevMode;
  if (!job) return TRUE;
  std::unique_ptr<DriverDevmode> record(new (std::nothrow) DriverDevmode{});
  if (!record) return TRUE;
  // The job's device name need not be terminated.
  WCHAR deviceName[CCHDEVICENAME + 1] = {};
  std::copy_n(job->dmDeviceName, CCHDEVICENAME, deviceName);
  if (InitDriverDevmode(record.get(), deviceName) && ValidateAndMergeDevmode(record.get(), job)) return TRUE;
  ReportReason(*pDQPInfo);
  return FALSE;
}
