#include "tools/machine/install_printer.h"

#include <stdexcept>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/spooler/port_records.h"
#include "platform/spooler/tcp_ports.h"
#include "platform/spooler/winspool.h"

namespace korla::tools {
namespace {

// The driver's files as setup copies them: renderer, user interface, language and picture modules,
// and the manual-duplex guide, which the user interface starts from the driver directory.
constexpr const char* kDriverFiles[] = {"mq4870dr.dll", "mq4870ui.dll", "KVT30enus.dll", "KVT30zhcn.dll",
                                        "KVT30ResBmp.dll", "Flipwise.exe"};
constexpr char16_t kStagingDir[] = u"C:\\Windows\\Temp\\KORLA driver";

[[noreturn]] void Fail(const std::string& step, DWORD error = GetLastError()) {
  throw std::runtime_error(step + " failed with Windows error " + std::to_string(error));
}

std::u16string Staged(const char* file) { return std::u16string(kStagingDir) + u"\\" + text::Utf8ToUtf16(file); }

void AddDriver(const std::filesystem::path& buildBin) {
  for (const char* file : kDriverFiles) {
    if (!kernel::InstallProgram(buildBin / file, Staged(file))) Fail(std::string("staging ") + file);
  }
  std::u16string name = kModelName, environment = u"Windows x64", driver = Staged("mq4870dr.dll"),
                 ui = Staged("mq4870ui.dll"), datatype = u"RAW";
  std::u16string dependent;
  for (const char* file : {"KVT30enus.dll", "KVT30zhcn.dll", "KVT30ResBmp.dll", "Flipwise.exe"}) {
    dependent += Staged(file);
    dependent += u'\0';
  }
  dependent += u'\0';
  DRIVER_INFO_3W info{3, name.data(), environment.data(), driver.data(), ui.data(), ui.data(),
                      nullptr, dependent.data(), nullptr, datatype.data()};
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) Fail("AddPrinterDriverW");
}

void AddRawPort(const std::u16string& portName, const std::u16string& host, DWORD portNumber) {
  std::u16string xcv = u",XcvMonitor Standard TCP/IP Port";
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE monitor = nullptr;
  if (!OpenPrinterW(xcv.data(), &monitor, &defaults)) Fail("opening the Standard TCP/IP Port monitor");
  PORT_DATA_1 record{};
  spooler::CopyField(record.sztPortName, portName);
  record.dwVersion = 1;
  record.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  record.cbSize = sizeof record;
  spooler::CopyField(record.sztHostAddress, host);
  spooler::CopyField(record.sztIPAddress, host);
  record.dwPortNumber = portNumber;
  DWORD needed = 0, status = 0;
  const BOOL ok = XcvDataW(monitor, u"AddPort", reinterpret_cast<PBYTE>(&record), sizeof record, nullptr, 0, &needed,
                           &status);
  const DWORD error = GetLastError();
  ClosePrinter(monitor);
  if (!ok) Fail("XcvDataW AddPort", error);
  if (status != ERROR_SUCCESS && status != ERROR_ALREADY_EXISTS) Fail("AddPort", status);
}

}  // namespace

void InstallPrinter(const PrinterToInstall& request) {
  AddDriver(request.buildBin);
  const std::u16string port = u"IP_" + request.host;
  AddRawPort(port, request.host, request.port);
  std::u16string printer = request.printerName, portName = port, driver = kModelName, processor = u"winprint",
                 datatype = u"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = printer.data();
  info.pPortName = portName.data();
  info.pDriverName = driver.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!handle) Fail("AddPrinterW");
  ClosePrinter(handle);
}

}  // namespace korla::tools
