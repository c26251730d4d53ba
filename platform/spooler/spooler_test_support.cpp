#include "platform/spooler/spooler_test_support.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/spooler/tcp_ports.h"

namespace korla::spooler::testing {

namespace {

std::u16string DriverDir() { return std::u16string(machine::kDriverDir); }

int BoundListener(DWORD* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return -1;
  *port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

void SpoolerTest::SetUp() {
  // The driver's files lie in the driver directory, as setup copies them there.
  ASSERT_TRUE(kernel::InstallProgram(KORLA_TEST_UI_DRIVER, DriverDir() + u"\\TestUI.dll"));
  std::filesystem::create_directories(machine_.Host(DriverDir()));
  for (const char* file : {"TestDR.dll", "TestDep.ini"}) {
    std::ofstream out(machine_.Host(DriverDir() + u"\\" + text::Utf8ToUtf16(file)));
    out << file;
  }
  ASSERT_TRUE(AddTestDriver()) << GetLastError();
}

BOOL SpoolerTest::AddTestDriver() {
  std::u16string name = kDriver, environment = u"Windows x64", driverPath = DriverDir() + u"\\TestDR.dll",
                 uiPath = DriverDir() + u"\\TestUI.dll", dependent = std::u16string(u"TestDep.ini\0", 12),
                 datatype = u"RAW";
  DRIVER_INFO_3W info{3,           name.data(), environment.data(), driverPath.data(), uiPath.data(),
                      uiPath.data(), nullptr,   dependent.data(),   nullptr,           datatype.data()};
  return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
}

BOOL SpoolerTest::AddDriver(DWORD level, std::u16string name, std::u16string driverPath, std::u16string uiPath,
                            ULONGLONG version, std::u16string maker) {
  std::u16string environment = u"Windows x64";
  DRIVER_INFO_6W info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pEnvironment = environment.data();
  info.pDriverPath = driverPath.data();
  info.pDataFile = uiPath.data();
  info.pConfigFile = uiPath.data();
  info.dwlDriverVersion = version;
  info.pszMfgName = maker.empty() ? nullptr : maker.data();
  return AddPrinterDriverExW(nullptr, level, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES);
}

HANDLE SpoolerTest::AddPrinter(std::u16string name, std::u16string port, std::u16string driver, DWORD attributes,
                               std::u16string share) {
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.Attributes = attributes;
  info.pShareName = share.data();
  return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

DWORD SpoolerTest::Xcv(std::u16string xcvName, std::u16string command, const void* in, DWORD inSize, void* out,
                       DWORD outSize, DWORD* needed) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(xcvName.data(), &handle, &defaults)) return GetLastError();
  DWORD status = 0, size = 0;
  const BOOL ok = XcvDataW(handle, command.c_str(), static_cast<PBYTE>(const_cast<void*>(in)), inSize,
                           static_cast<PBYTE>(out), outSize, &size, &status);
  const DWORD error = GetLastError();
  ClosePrinter(handle);
  if (needed) *needed = size;
  return ok ? status : error;
}

void SpoolerTest::AddProductPort(const std::u16string& name, const std::u16string& host, DWORD portNumber) {
  std::u16string monitor = kProductMonitor, dll(kProductPortMonitorDll);
  MONITOR_INFO_2W info{monitor.data(), nullptr, dll.data()};
  if (!AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) {
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_ALREADY_INSTALLED));
  }
  const std::u16string xcv = u",XcvMonitor " + monitor;
  const auto input = NameInput(name);
  ASSERT_EQ(Xcv(xcv, u"AddPort", input.data(), static_cast<DWORD>(input.size())), 0u);
  PORT_DATA_1 record = RawPortRecord(name, host, portNumber);
  DWORD result = 0;
  ASSERT_EQ(Xcv(xcv, u"ConfigurePort", &record, sizeof record, &result, sizeof result), 0u);
}

DWORD SpoolerTest::PrintJob(std::u16string printer, const std::string& bytes, std::u16string outputFile) {
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.data(), &handle, nullptr)) return 0;
  std::u16string document = u"Test page", datatype = u"RAW";
  DOC_INFO_1W doc{document.data(), outputFile.empty() ? nullptr : outputFile.data(), datatype.data()};
  const DWORD id = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc));
  DWORD written = 0;
  EXPECT_TRUE(StartPagePrinter(handle));
  EXPECT_TRUE(WritePrinter(handle, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written));
  EXPECT_EQ(written, bytes.size());
  EXPECT_TRUE(EndPagePrinter(handle));
  EXPECT_TRUE(EndDocPrinter(handle));
  ClosePrinter(handle);
  return id;
}

PORT_DATA_1 RawPortRecord(std::u16string_view name, std::u16string_view host, DWORD portNumber) {
  PORT_DATA_1 record{};
  CopyField(record.sztPortName, name);
  record.dwVersion = 1;
  record.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  record.cbSize = sizeof record;
  CopyField(record.sztHostAddress, host);
  CopyField(record.sztIPAddress, host);
  record.dwPortNumber = portNumber;
  return record;
}

std::vector<BYTE> NameInput(std::u16string_view name) {
  const auto* bytes = reinterpret_cast<const BYTE*>(name.data());
  std::vector<BYTE> input(bytes, bytes + name.size() * sizeof(WCHAR));
  input.insert(input.end(), {0, 0});
  return input;
}

LoopbackPrinter::LoopbackPrinter() {
  listener_ = BoundListener(&port_);
  ::listen(listener_, 1);
  thread_ = std::thread([this] {
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) received_.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
  });
}

LoopbackPrinter::~LoopbackPrinter() {
  ::shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
}

std::string LoopbackPrinter::Received() {
  if (thread_.joinable()) thread_.join();
  return received_;
}

DWORD ClosedPort() {
  DWORD port = 0;
  const int fd = BoundListener(&port);
  ::close(fd);
  return port;
}

}  // namespace korla::spooler::testing
