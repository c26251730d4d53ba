// Jobs: spooling, delivery to TCP/IP, file and USB ports, jobs that cannot be
// delivered, and several processes spooling at once.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "platform/devices/usb_printer.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/spooler/rundll32_install.h"
#include "platform/spooler/spooler_test_support.h"
#include "platform/spooler/write_refusals.h"
#include "platform/testing/spawn.h"

using namespace korla;
using namespace korla::spooler::testing;

namespace {

std::vector<BYTE> Jobs(HANDLE printer, DWORD level, DWORD* count) {
  DWORD needed = 0;
  *count = 0;
  if (EnumJobsW(printer, 0, 100, level, nullptr, 0, &needed, count)) return {};
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(EnumJobsW(printer, 0, 100, level, buffer.data(), needed, &needed, count));
  return buffer;
}

class Spooling : public SpoolerTest {
 protected:
  HANDLE Open(std::u16string name) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(name.data(), &printer, &defaults));
    return printer;
  }
  // Gives a TCP/IP port another TCP port number through its port commands.
  void PointPortAt(const std::u16string& port, DWORD number) {
    PORT_DATA_1 record{};
    DWORD status = 0;
    const auto name = NameInput(port);
    ASSERT_EQ(Xcv(u",XcvPort " + port, u"GetConfigInfo", name.data(), static_cast<DWORD>(name.size()), &record,
                  sizeof record, &status),
              0u);
    record.dwPortNumber = number;
    ASSERT_EQ(Xcv(u",XcvPort " + port, u"ConfigurePort", &record, sizeof record, &status, 4), 0u);
  }
};

TEST_F(Spooling, JobArrivesIntactAtTheTcpPrinter) {
  LoopbackPrinter device;
  AddProductPort(u"IPP_127.0.0.1_1", u"127.0.0.1", device.port());
  ClosePrinter(AddPrinter(u"Net", u"IPP_127.0.0.1_1"));
  std::string stream;
  for (int i = 0; i < 200000; ++i) stream.push_back(static_cast<char>(i * 7 % 251));
  ASSERT_NE(PrintJob(u"Net", stream), 0u);
  EXPECT_EQ(device.Received(), stream);
  HANDLE printer = Open(u"Net");
  DWORD count = 9;
  Jobs(printer, 1, &count);
  EXPECT_EQ(count, 0u);  // delivered jobs leave the queue
  ClosePrinter(printer);
}

TEST_F(Spooling, JobThatCannotBeDeliveredStaysWithItsError) {
  AddProductPort(u"Dead", u"127.0.0.1", ClosedPort());
  ClosePrinter(AddPrinter(u"Offline", u"Dead"));
  const DWORD id = PrintJob(u"Offline", "page bytes");
  ASSERT_NE(id, 0u);
  HANDLE printer = Open(u"Offline");
  DWORD needed = 0;
  ASSERT_FALSE(GetJobW(printer, id, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetJobW(printer, id, 2, buffer.data(), needed, &needed));
  const auto* job = reinterpret_cast<JOB_INFO_2W*>(buffer.data());
  EXPECT_EQ(job->JobId, id);
  EXPECT_TRUE(job->Status & JOB_STATUS_ERROR);
  ASSERT_NE(job->pStatus, nullptr);
  EXPECT_NE(text::Utf16ToUtf8(job->pStatus).find("Cannot connect to 127.0.0.1"), std::string::npos);
  EXPECT_EQ(std::u16string(job->pDriverName), kDriver);
  EXPECT_EQ(std::u16string(job->pDocument), u"Test page");
  EXPECT_EQ(job->Size, 10u);
  EXPECT_EQ(job->TotalPages, 1u);
  ASSERT_NE(job->pDevMode, nullptr);
  EXPECT_EQ(job->pDevMode->dmDriverExtra, 8);

  DWORD count = 0;
  const auto jobs = Jobs(printer, 1, &count);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_1W*>(jobs.data())->Position, 1u);
  EXPECT_FALSE(GetJobW(printer, id + 1, 2, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetJobW(printer, id, 3, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

  // Once the printer listens, a restart delivers the job.
  LoopbackPrinter device;
  PointPortAt(u"Dead", device.port());
  ASSERT_TRUE(SetJobW(printer, id, 0, nullptr, JOB_CONTROL_RESTART));
  EXPECT_EQ(device.Received(), "page bytes");
  Jobs(printer, 1, &count);
  EXPECT_EQ(count, 0u);
  ClosePrinter(printer);
}

TEST_F(Spooling, ConnectGivesUpOnTheMachineClock) {
  machine::Facts facts;
  facts.timeScale = 0.001;
  machine_.SetFacts(facts);
  // A printer whose only accept slot is taken drops further connection requests.
  DWORD port = 0;
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  port = ntohs(address.sin_port);
  ASSERT_EQ(::listen(listener, 0), 0);
  const int waiting = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(waiting, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  AddProductPort(u"Busy", u"127.0.0.1", port);
  ClosePrinter(AddPrinter(u"Silent", u"Busy"));
  const DWORD id = PrintJob(u"Silent", "bytes");
  HANDLE printer = Open(u"Silent");
  std::vector<BYTE> buffer(2048);
  DWORD needed = 0;
  ASSERT_TRUE(GetJobW(printer, id, 1, buffer.data(), 2048, &needed));
  const auto* job = reinterpret_cast<JOB_INFO_1W*>(buffer.data());
  EXPECT_TRUE(job->Status & JOB_STATUS_ERROR);
  EXPECT_NE(text::Utf16ToUtf8(job->pStatus).find("no answer"), std::string::npos) << text::Utf16ToUtf8(job->pStatus);
  ClosePrinter(printer);
  ::close(waiting);
  ::close(listener);
}

TEST_F(Spooling, FilePortsAndPrintToFile) {
  // A file port, created through the local monitor, and an output file named by the document.
  const std::u16string file = u"C:\\Users\\Public\\port.prn";
  const auto name = NameInput(file);
  ASSERT_EQ(Xcv(u",XcvMonitor Local Port", u"AddPort", name.data(), static_cast<DWORD>(name.size())), 0u);
  ClosePrinter(AddPrinter(u"ToFile", file));
  ASSERT_NE(PrintJob(u"ToFile", "first"), 0u);
  std::string content;
  std::getline(std::ifstream(machine_.Host(file)), content, '\0');
  EXPECT_EQ(content, "first");

  ClosePrinter(AddPrinter(u"FilePrinter", u"FILE:"));
  ASSERT_NE(PrintJob(u"FilePrinter", "second", u"C:\\Users\\Public\\doc.prn"), 0u);
  std::getline(std::ifstream(machine_.Host(u"C:\\Users\\Public\\doc.prn")), content, '\0');
  EXPECT_EQ(content, "second");
  // Without an output file the job has nowhere to go and stays.
  ASSERT_NE(PrintJob(u"FilePrinter", "third"), 0u);
  HANDLE printer = Open(u"FilePrinter");
  DWORD count = 0;
  const auto jobs = Jobs(printer, 1, &count);
  ASSERT_EQ(count, 1u);
  EXPECT_TRUE(reinterpret_cast<const JOB_INFO_1W*>(jobs.data())->Status & JOB_STATUS_ERROR);
  ClosePrinter(printer);
}

TEST_F(Spooling, PausedPrinterPrintsWhenResumedAndClosingEndsTheDocument) {
  const std::u16string file = u"C:\\Users\\Public\\held.prn";
  const auto name = NameInput(file);
  ASSERT_EQ(Xcv(u",XcvMonitor Local Port", u"AddPort", name.data(), static_cast<DWORD>(name.size())), 0u);
  ClosePrinter(AddPrinter(u"Held", file));
  HANDLE printer = Open(u"Held");
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
  // The document is ended by closing its handle.
  HANDLE writer = Open(u"Held");
  std::u16string document = u"held";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  ASSERT_NE(StartDocPrinterW(writer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  DWORD written = 0;
  char bytes[] = "waited";
  ASSERT_TRUE(WritePrinter(writer, bytes, 6, &written));
  ASSERT_TRUE(ClosePrinter(writer));
  DWORD count = 0;
  Jobs(printer, 1, &count);
  EXPECT_EQ(count, 1u);
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(file)));
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_RESUME));
  Jobs(printer, 1, &count);
  EXPECT_EQ(count, 0u);
  std::string content;
  std::getline(std::ifstream(machine_.Host(file)), content, '\0');
  EXPECT_EQ(content, "waited");
  EXPECT_FALSE(SetPrinterW(printer, 0, nullptr, 42));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_COMMAND));
  ClosePrinter(printer);
}

TEST_F(Spooling, JobCancelledWhileSpoolingStopsTheWriter) {
  ClosePrinter(AddPrinter(u"Cancel", u"LPT1:"));
  HANDLE writer = Open(u"Cancel");
  std::u16string document = u"long";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  const DWORD id = StartDocPrinterW(writer, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(id, 0u);
  DWORD written = 0;
  char bytes[] = "part";
  ASSERT_TRUE(WritePrinter(writer, bytes, 4, &written));
  HANDLE other = Open(u"Cancel");
  ASSERT_TRUE(SetJobW(other, id, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(WritePrinter(writer, bytes, 4, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(EndPagePrinter(writer));
  EXPECT_TRUE(EndDocPrinter(writer));
  DWORD count = 3;
  Jobs(other, 1, &count);
  EXPECT_EQ(count, 0u);
  ClosePrinter(other);
  ClosePrinter(writer);
}

TEST_F(Spooling, UsbJobArrivesIntactAtTheVirtualPrinter) {
  devices::UsbPrinterSpec spec;
  spec.usbInstanceId = u"USB\\VID_ABCD&PID_0001\\5&1";
  spec.portNumber = 1;
  const int pid = devices::StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, spec);
  ASSERT_GT(pid, 0);
  ClosePrinter(AddPrinter(u"Usb", u"USB001"));
  std::string stream;
  for (int i = 0; i < 150000; ++i) stream.push_back(static_cast<char>(i * 13 % 253));
  ASSERT_NE(PrintJob(u"Usb", stream), 0u);
  const auto state = devices::ReadUsbPrinterState(spec.usbInstanceId);
  ASSERT_TRUE(state);
  ASSERT_EQ(state->jobs, 1);
  std::ifstream in(std::filesystem::path(state->jobsFolder) / "job1.prn", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), stream);
  HANDLE printer = Open(u"Usb");
  DWORD count = 9;
  Jobs(printer, 1, &count);
  EXPECT_EQ(count, 0u);
  ClosePrinter(printer);
  EXPECT_TRUE(devices::StopVirtualUsbPrinter(pid));
}

// The switch of a printer that is not ready: the writes it refuses leave nothing in the job.
TEST_F(Spooling, RefusedWritesWriteNothingUntilTheSwitchRunsOut) {
  const std::u16string file = u"C:\\Users\\Public\\refused.prn";
  const auto name = NameInput(file);
  ASSERT_EQ(Xcv(u",XcvMonitor Local Port", u"AddPort", name.data(), static_cast<DWORD>(name.size())), 0u);
  ClosePrinter(AddPrinter(u"Refusing", file));
  HANDLE writer = Open(u"Refusing");
  std::u16string document = u"refused";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  ASSERT_NE(StartDocPrinterW(writer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  spooler::RefuseNextWrites(2);
  char bytes[] = "abc";
  DWORD written = 7;
  for (int refusal = 0; refusal < 2; ++refusal) {
    EXPECT_FALSE(WritePrinter(writer, bytes, 3, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
    EXPECT_EQ(written, 0u);
  }
  ASSERT_TRUE(WritePrinter(writer, bytes, 3, &written));
  spooler::RefuseNextWrites(5);
  spooler::RefuseNextWrites(0);
  ASSERT_TRUE(WritePrinter(writer, bytes + 1, 2, &written));
  ASSERT_TRUE(EndDocPrinter(writer));
  ClosePrinter(writer);
  std::string content;
  std::getline(std::ifstream(machine_.Host(file)), content, '\0');
  EXPECT_EQ(content, "abcbc");
}

TEST_F(Spooling, UsbJobsWaitForTheirPrinter) {
  ClosePrinter(AddPrinter(u"Usb", u"USB001"));
  const DWORD id = PrintJob(u"Usb", "usb bytes");
  HANDLE printer = Open(u"Usb");
  DWORD needed = 0;
  std::vector<BYTE> buffer(1024);
  ASSERT_TRUE(GetJobW(printer, id, 1, buffer.data(), 1024, &needed));
  const auto* job = reinterpret_cast<JOB_INFO_1W*>(buffer.data());
  EXPECT_TRUE(job->Status & JOB_STATUS_ERROR);
  ASSERT_NE(job->pStatus, nullptr);
  EXPECT_EQ(std::u16string(job->pStatus), u"No printer is attached to USB001");
  EXPECT_TRUE(SetJobW(printer, id, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(GetJobW(printer, id, 1, buffer.data(), 1024, &needed));
  ClosePrinter(printer);
}

TEST_F(Spooling, DocumentCallsOutOfOrderAreRefused) {
  ClosePrinter(AddPrinter(u"Order", u"LPT1:"));
  HANDLE printer = Open(u"Order");
  DWORD written = 0;
  char byte = 'x';
  EXPECT_FALSE(WritePrinter(printer, &byte, 1, &written));
  EXPECT_EQ(GetLastError(), 3004u);
  EXPECT_FALSE(EndDocPrinter(printer));
  std::u16string name = u"doc", emf = u"NT EMF 1.008";
  DOC_INFO_1W doc{name.data(), nullptr, nullptr};
  EXPECT_EQ(StartDocPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  DOC_INFO_1W emfDoc{name.data(), nullptr, emf.data()};
  EXPECT_EQ(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&emfDoc)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));
  ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_EQ(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_TRUE(AbortPrinter(printer));
  DWORD count = 5;
  Jobs(printer, 2, &count);
  EXPECT_EQ(count, 0u);
  ClosePrinter(printer);
}

// ResetPrinterW gives the handle's next documents a new DEVMODE and datatype; members left NULL are kept.
TEST_F(Spooling, ResetPrinterSetsTheNextJobsDevmode) {
  ClosePrinter(AddPrinter(u"Turned", u"LPT1:"));
  HANDLE printer = Open(u"Turned");
  EXPECT_FALSE(ResetPrinterW(printer, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(ResetPrinterW(nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  DEVMODEW landscape{};
  landscape.dmSize = sizeof(landscape);
  landscape.dmFields = DM_ORIENTATION;
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  PRINTER_DEFAULTSW turned{nullptr, &landscape, 0};
  ASSERT_TRUE(ResetPrinterW(printer, &turned));
  std::u16string emf = u"NT EMF 1.008";
  PRINTER_DEFAULTSW datatype{emf.data(), nullptr, 0};
  ASSERT_TRUE(ResetPrinterW(printer, &datatype));
  std::u16string name = u"doc";
  DOC_INFO_1W doc{name.data(), nullptr, nullptr};
  EXPECT_EQ(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);  // the handle's datatype is now EMF
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));
  std::u16string raw = u"RAW";
  PRINTER_DEFAULTSW rawData{raw.data(), nullptr, 0};
  ASSERT_TRUE(ResetPrinterW(printer, &rawData));
  ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  DWORD count = 0;
  std::vector<BYTE> jobs = Jobs(printer, 2, &count);
  ASSERT_EQ(count, 1u);
  const DEVMODEW* devmode = reinterpret_cast<const JOB_INFO_2W*>(jobs.data())->pDevMode;
  ASSERT_NE(devmode, nullptr);
  EXPECT_EQ(devmode->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_TRUE(AbortPrinter(printer));
  ClosePrinter(printer);
}

TEST_F(Spooling, TwoProcessesSpoolingAtOnceGetTheirOwnJobs) {
  ClosePrinter(AddPrinter(u"Shared", u"LPT1:"));
  HANDLE printer = Open(u"Shared");
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));  // keeps the jobs in the queue
  const int a = korla::testing::Spawn({SPOOLER_WRITER, "jobs", "Shared", "15", "a"});
  const int b = korla::testing::Spawn({SPOOLER_WRITER, "jobs", "Shared", "15", "b"});
  EXPECT_EQ(korla::testing::Wait(a), 0);
  EXPECT_EQ(korla::testing::Wait(b), 0);
  DWORD count = 0;
  const auto buffer = Jobs(printer, 2, &count);
  ASSERT_EQ(count, 30u);
  std::set<DWORD> ids;
  std::set<std::string> contents;
  for (DWORD i = 0; i < count; ++i) {
    const auto& job = reinterpret_cast<const JOB_INFO_2W*>(buffer.data())[i];
    ids.insert(job.JobId);
    char name[16];
    std::snprintf(name, sizeof name, "%05u.SPL", job.JobId);
    std::string content;
    std::getline(std::ifstream(machine_.Host(u"C:\\Windows\\System32\\spool\\PRINTERS") / name), content, '\0');
    contents.insert(content);
  }
  EXPECT_EQ(ids.size(), 30u);
  EXPECT_EQ(contents.size(), 30u);
  EXPECT_TRUE(contents.contains("a 14") && contents.contains("b 0"));
  std::vector<BYTE> info(4096);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), 4096, &needed));
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->cJobs, 30u);
  ClosePrinter(printer);
}

// A change made by another process between two pages outlives the pages that follow.
TEST_F(Spooling, ChangesFromAnotherProcessSurviveTheNextPage) {
  ClosePrinter(AddPrinter(u"Changed", u"LPT1:"));
  HANDLE writer = Open(u"Changed");
  std::u16string document = u"before";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  const DWORD id = StartDocPrinterW(writer, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(StartPagePrinter(writer));
  ASSERT_TRUE(EndPagePrinter(writer));
  const int other = korla::testing::Spawn({SPOOLER_WRITER, "change", "Changed", std::to_string(id), "renamed"});
  ASSERT_EQ(korla::testing::Wait(other), 0);
  ASSERT_TRUE(StartPagePrinter(writer));
  ASSERT_TRUE(EndPagePrinter(writer));
  ASSERT_TRUE(EndDocPrinter(writer));
  std::vector<BYTE> buffer(4096);
  DWORD needed = 0;
  ASSERT_TRUE(GetJobW(writer, id, 1, buffer.data(), 4096, &needed));  // paused, so still queued
  const auto* job = reinterpret_cast<JOB_INFO_1W*>(buffer.data());
  EXPECT_EQ(std::u16string(job->pDocument), u"renamed");
  EXPECT_EQ(job->Priority, 50u);
  EXPECT_EQ(job->Status & (JOB_STATUS_PAUSED | JOB_STATUS_SPOOLING), static_cast<DWORD>(JOB_STATUS_PAUSED));
  EXPECT_EQ(job->TotalPages, 2u);
  ClosePrinter(writer);
}

// The retry program delivers a job that found its printer closed once the printer listens, with nobody asking.
TEST_F(Spooling, JobThatMissedItsPrinterIsRetriedOnTheMachineClock) {
  machine::Facts facts;
  facts.timeScale = 0.001;  // a minute of retry interval takes 60 ms
  machine_.SetFacts(facts);
  ASSERT_TRUE(spooler::InstallSpoolerService());
  AddProductPort(u"Later", u"127.0.0.1", ClosedPort());
  ClosePrinter(AddPrinter(u"Late", u"Later"));
  const DWORD id = PrintJob(u"Late", "retried bytes");
  ASSERT_NE(id, 0u);
  HANDLE printer = Open(u"Late");
  // Between its attempts the job is in error; the retry program may be in the
  // middle of one at any look, so the look is repeated until it falls between two.
  const auto lookUntil = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool inError = false;
  while (!inError && std::chrono::steady_clock::now() < lookUntil) {
    std::vector<BYTE> buffer(2048);
    DWORD needed = 0;
    ASSERT_TRUE(GetJobW(printer, id, 1, buffer.data(), 2048, &needed));
    inError = reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status & JOB_STATUS_ERROR;
    if (!inError) std::this_thread::yield();
  }
  EXPECT_TRUE(inError);

  LoopbackPrinter device;
  PointPortAt(u"Later", device.port());
  EXPECT_EQ(device.Received(), "retried bytes");
  ClosePrinter(printer);
}

}  // namespace
