// What crosses the USB cable to the printer: the choice of the supported
// printer's port, the check that the port has no jobs waiting, and the
// three commands the program sends over the printer's device file.
#pragma once

#include <string>

#include "platform/win32.h"

namespace aerobind {

// The port ("USB001") of the first of at most six present USB printers whose
// device instance ID begins with a prefix of the wifi.ini list; empty when
// none, or when that printer's interface gives no port.
std::u16string FindUsbPrinterPort();

// True unless the first printer on the supported printer's port has jobs.
bool IsPrinterPortIdle();

// Sends the network name, the key and the security type (0 none, 1 WEP, 2 or
// 3 WPA/WPA2) to the printer on a USB port; true only when the printer
// accepted them. A text the thread's ANSI code page cannot hold exactly is
// not sent.
bool SendWifiSettings(LPCWSTR ssid, LPCWSTR key, LPCWSTR port, int type);

// Asks the printer on a USB port to print its wireless information page.
void PrintWifiInfoPage(LPCWSTR port);

// The printer's address text (`which` 0) or its second address text
// (`which` 1); empty when nothing was read.
std::string QueryPrinterAddress(LPCWSTR port, int which);

}  // namespace aerobind
