// Asking a USB printer for its sleep time and setting it: one exchange of a
// command frame and its reply over the printer's device file.
#pragma once

#include "platform/win32.h"

namespace korla::ui {

inline constexpr int kPortNameChars = 64;
inline constexpr int kPrinterDriverChars = 264;

// The port and driver names of a printer's PRINTER_INFO_2, cut to fit; the
// outputs stay as they were when the printer cannot be opened or read.
void GetPrinterPortAndDriver(LPCWSTR printerName, WCHAR (&port)[kPortNameChars], WCHAR (&driver)[kPrinterDriverChars]);

// How long, in machine milliseconds, the printer has to answer: the pause
// before the reply is read, then the most that is waited for it.
inline constexpr DWORD kSleepTimeReplyPause = 500;
inline constexpr DWORD kSleepTimeReplyBound = 2000;

// Sends the set (`set`, with `*minutes`) or ask command to the printer on the
// USB port of `printerName`. True when the printer accepted it; an accepted
// ask leaves the printer's sleep time in `*minutes`. A printer that is not on
// a USB port, cannot be opened, does not answer within the bound or answers
// anything but a full accepting reply gives false.
bool SendSleepTimeCommand(LPCWSTR printerName, DWORD* minutes, bool set);

}  // namespace korla::ui
