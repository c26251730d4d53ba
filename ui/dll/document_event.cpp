// DrvDocumentEvent: when a two-sided job has started, the manual-duplex
// guide is started beside it.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/gdi/printer/printer_dc.h"
#include "platform/win32.h"
#include "platform/spooler/winspool.h"
#include "ui/devmode/driver_devmode.h"

namespace {

constexpr char16_t kGuideFolder[] = u"\\3\\";
constexpr char16_t kGuideProgram[] = u"Flipwise.exe";

// Starts Flipwise.exe from the driver directory's "3" folder; nothing when
// its path does not fit into MAX_PATH characters.
void LaunchDuplexGuide(LPCWSTR parameters) {
  WCHAR directory[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed))
    return;
  directory[MAX_PATH - 1] = 0;
  std::u16string path = std::u16string(directory) + kGuideFolder + kGuideProgram;
  if (path.size() >= MAX_PATH) return;
  ShellExecuteW(nullptr, nullptr, path.c_str(), parameters, nullptr, SW_SHOWNORMAL);
}

// Only long-edge and short-edge jobs print in two passes and need the guide;
// any other dmDuplex prints one-sided.
bool AsksForDuplex(const DEVMODEW* dm) {
  return dm && DWORD{dm->dmSize} + dm->dmDriverExtra >= sizeof(DriverDevmode) &&
         (dm->dmDuplex == DMDUP_VERTICAL || dm->dmDuplex == DMDUP_HORIZONTAL);
}

void StartDocPost(HANDLE printer, const void* input, ULONG inputSize) {
  DWORD jobId = 0;
  if (!input || inputSize < sizeof jobId) return;
  std::memcpy(&jobId, input, sizeof jobId);
  DWORD needed = 0;
  GetJobW(printer, jobId, 2, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_2W)) return;
  std::vector<BYTE> block;
  try {
    block.assign(needed, 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (!GetJobW(printer, jobId, 2, block.data(), needed, &needed)) return;
  const auto* job = reinterpret_cast<const JOB_INFO_2W*>(block.data());
  if (AsksForDuplex(job->pDevMode) && job->pDriverName) LaunchDuplexGuide(job->pDriverName);
}

}  // namespace

WINAPI_EXPORT INT WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG, PVOID) {
  switch (iEsc) {
    case DOCUMENTEVENT_STARTDOCPOST:
      StartDocPost(hPrinter, pvIn, cbIn);
      return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_STARTDOC:
    case DOCUMENTEVENT_STARTPAGE:
    case DOCUMENTEVENT_DELETEDC:
    case DOCUMENTEVENT_ENDDOCPOST:
      return DOCUMENTEVENT_SUCCESS;
    default:
      return DOCUMENTEVENT_UNSUPPORTED;
  }
}
