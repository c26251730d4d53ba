// Installs the printer driver from the build and a printer on a raw TCP/IP
// port, the way setup does it through the spooler. Each host and TCP port
// number has its own port; the first printer becomes the default.
#pragma once

#include <filesystem>
#include <string>

#include "platform/kernel/types.h"

namespace korla::tools {

struct PrinterToInstall {
  std::u16string printerName;
  std::u16string host;  // the printer's address
  DWORD port = 9100;
  std::filesystem::path buildBin;  // where mq4870dr.dll, mq4870ui.dll and the language modules are
};

// The driver's model name, under which it is installed.
inline constexpr char16_t kModelName[] = u"KORLA QX-T7730N Series";

struct InstalledPrinter {
  std::u16string port;  // the raw port it prints to
  bool isDefault = false;  // made the default printer, being the first
};

// Throws std::invalid_argument for a host or port number that cannot be one,
// and std::runtime_error naming the step that failed and its Windows error.
InstalledPrinter InstallPrinter(const PrinterToInstall& request);

}  // namespace korla::tools
