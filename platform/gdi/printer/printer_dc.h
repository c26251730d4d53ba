// Printer device contexts: documents, pages, escapes and resets of a DC
// whose drawing goes to a printer graphics driver, and the calls of the
// printer's driver UI DLL (DrvDocumentEvent) at the moments Windows makes them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/devmode.h"
#include "platform/gdi/gdi_types.h"

#define SP_ERROR (-1)
#define ED_ABORTDOC 1

// DrvDocumentEvent events and answers.
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTDOCPRE 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ENDDOCPRE 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13
#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)

struct DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
};
static_assert(sizeof(DOCINFOW) == 40 && offsetof(DOCINFOW, lpszDocName) == 8 && offsetof(DOCINFOW, fwType) == 32);

struct DOCEVENT_CREATEDCPRE {
  LPWSTR pszDriver;
  LPWSTR pszDevice;
  DEVMODEW* pdm;
  BOOL bIC;
};
static_assert(sizeof(DOCEVENT_CREATEDCPRE) == 32 && offsetof(DOCEVENT_CREATEDCPRE, bIC) == 24);

struct DOCEVENT_ESCAPE {
  int iEscape;
  int cjInput;
  PVOID pvInData;
};
static_assert(sizeof(DOCEVENT_ESCAPE) == 16 && offsetof(DOCEVENT_ESCAPE, pvInData) == 8);

using PFN_DrvDocumentEvent = int (*)(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);

WINAPI_EXPORT int WINAPI StartDocW(HDC dc, const DOCINFOW* info);
WINAPI_EXPORT int WINAPI EndDoc(HDC dc);
WINAPI_EXPORT int WINAPI AbortDoc(HDC dc);
WINAPI_EXPORT int WINAPI StartPage(HDC dc);
WINAPI_EXPORT int WINAPI EndPage(HDC dc);
WINAPI_EXPORT HDC WINAPI ResetDCW(HDC dc, const DEVMODEW* devmode);
WINAPI_EXPORT int WINAPI ExtEscape(HDC dc, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output);

namespace korla::gdi::printer {

// The spooler's side of a printer DC: the printer handle the driver writes
// to, and the job of the DC's document.
class KORLA_EXPORT PrinterConnection {
 public:
  virtual ~PrinterConnection() = default;
  virtual HANDLE Handle() const = 0;
  // Starts a job with the DC's DEVMODE; its id, or 0 on failure.
  virtual DWORD StartJob(const DOCINFOW& document, const DEVMODEW* devmode) = 0;
  virtual void StartJobPage() = 0;
  virtual void EndJobPage() = 0;
  virtual bool EndJob() = 0;
  virtual void AbortJob() = 0;
  // The DC was reset to a new DEVMODE: later jobs take it.
  virtual void ResetDevmode(const DEVMODEW* devmode) {}
  // Whether the job was cancelled outside GDI (deleted in the spooler).
  virtual bool JobCancelled() const { return false; }
};

// What a printer DC is made of: the printer's graphics DLL and (optional)
// driver UI DLL, the device's name, the DEVMODE and the spooler connection.
struct PrinterSetup {
  std::u16string graphicsDll;
  std::u16string uiDll;
  std::u16string deviceName;
  std::vector<BYTE> devmode;  // empty: the driver's default
  std::unique_ptr<PrinterConnection> connection;
};

// Creates a printer DC; nullptr (last error set) when the driver cannot be
// loaded or refuses to enable the device.
KORLA_EXPORT HDC CreatePrinterDC(PrinterSetup setup);

}  // namespace korla::gdi::printer
