// The USB ports of the package's connected printers: which port each
// recognised USB printing interface has, which interface is a multifunction
// printer's fax, and which installed printer already prints to USB.
#pragma once

#include <vector>

#include "platform/win32.h"

namespace setup {

struct PrinterPortRecord {
  WCHAR szName[260];    // the model name (here) or a printer name
  WCHAR szPort[256];    // "USB" and the three-digit port number
  WCHAR szDriver[256];  // a driver name; empty when filled here
};
static_assert(sizeof(PrinterPortRecord) == 1544);

struct FaxPortRecord {
  WCHAR szPort[256];
  WCHAR szModel[260];
};
static_assert(sizeof(FaxPortRecord) == 1032);

// TRUE when the instance id begins (any letter case) with one of the first
// 30 configured USB_Info prefixes; `model` then holds the model of the last
// entry that matched. An empty prefix matches every id.
BOOL MatchUsbInstanceId(PCWSTR instanceId, WCHAR model[260]);
// Appends a record per recognised USB printing device among the first six
// present, and a fax record for each fax interface ("&MI_02"). Port numbers
// are only read: no key is made.
void FindUsbPorts(std::vector<PrinterPortRecord>* printers, std::vector<FaxPortRecord>* faxes);
// Fills `name` (511 characters at most) with the first local printer of the
// driver whose port name holds "USB"; left unchanged when there is none. 1.
int FindUsbPrinterName(WCHAR name[512], PCWSTR driver);

}  // namespace setup
