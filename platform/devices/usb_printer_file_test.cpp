// The device file of a USB printer as Windows programs use it: one connection
// per CreateFileW, reads that wait for the printer's reply, overlapped reads
// that a caller waits for, bounds and cancels, and a printer that goes away
// or stops answering.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/devices/device_io.h"
#include "platform/devices/usb_printer.h"
#include "platform/devices/usb_printer_fixture.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/overlapped.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/text.h"
#include "platform/kernel/wait.h"
#include "platform/testing/spawn.h"

extern char** environ;

using namespace korla;
using namespace korla::devices;
using namespace korla::devices::testing;

namespace {

const std::string kSleepReply15 = std::string("\x00\xAC\xFF\x83\x00\x01\x00\x0F", 8) + std::string(8, '\0');

// An overlapped read of one device file, with its own event and buffer.
struct PendingRead {
  explicit PendingRead(DWORD size = 16) : buffer(size, '\0') { overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~PendingRead() { CloseHandle(overlapped.hEvent); }
  // ReadFile's result and last error.
  std::pair<BOOL, DWORD> Start(HANDLE device) {
    const BOOL ok = ReadFile(device, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, &overlapped);
    return {ok, GetLastError()};
  }
  // GetOverlappedResult's result, last error (when it failed) and the bytes read.
  struct Result {
    BOOL ok;
    DWORD error;
    std::string bytes;
    bool operator==(const Result&) const = default;
  };
  Result Finish(HANDLE device, BOOL wait) {
    DWORD got = 0;
    const BOOL ok = GetOverlappedResult(device, &overlapped, &got, wait);
    return {ok, ok ? static_cast<DWORD>(ERROR_SUCCESS) : GetLastError(), buffer.substr(0, got)};
  }
  std::string buffer;
  OVERLAPPED overlapped{};
};

class UsbPrinterFileTest : public UsbPrinterTest {};

TEST_F(UsbPrinterFileTest, AnOverlappedReadWaitsForTheReplyUntilItIsCancelled) {
  Attach("sleepTime=15\nreplyNever=1\n");
  HANDLE device = Open(FILE_FLAG_OVERLAPPED);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  Write(device, Frame(0x83, 0));  // never answered
  PendingRead read;
  EXPECT_EQ(read.Start(device), std::make_pair(FALSE, static_cast<DWORD>(ERROR_IO_PENDING)));
  EXPECT_FALSE(HasOverlappedIoCompleted(&read.overlapped));
  EXPECT_EQ(read.Finish(device, FALSE), (PendingRead::Result{FALSE, ERROR_IO_INCOMPLETE, ""}));
  EXPECT_EQ(WaitForSingleObject(read.overlapped.hEvent, 100), static_cast<DWORD>(WAIT_TIMEOUT));  // a caller's bound

  EXPECT_TRUE(CancelIoEx(device, &read.overlapped));
  EXPECT_EQ(read.Finish(device, TRUE), (PendingRead::Result{FALSE, ERROR_OPERATION_ABORTED, ""}));
  EXPECT_EQ(WaitForSingleObject(read.overlapped.hEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_FALSE(CancelIoEx(device, &read.overlapped));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));
  EXPECT_FALSE(CancelIoEx(device, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));

  // The printer answers again: the next read takes the reply, none was lost to the cancelled one.
  auto state = *ReadUsbPrinterState(spec_.usbInstanceId);
  state.replyNever = 0;
  ASSERT_TRUE(WriteUsbPrinterState(spec_.usbInstanceId, state));
  PendingRead next;
  EXPECT_EQ(next.Start(device), std::make_pair(FALSE, static_cast<DWORD>(ERROR_IO_PENDING)));
  Write(device, Frame(0x83, 0));
  EXPECT_EQ(next.Finish(device, TRUE), (PendingRead::Result{TRUE, ERROR_SUCCESS, kSleepReply15}));
  CloseHandle(device);
}

TEST_F(UsbPrinterFileTest, ALateReplyIsWaitedForOnTheMachinesClock) {
  Attach("sleepTime=15\nreplyDelay=2000\n", 0.1);
  HANDLE device = Open();
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  const ULONGLONG asked = GetTickCount64();
  Write(device, Frame(0x83, 0));
  EXPECT_EQ(Read(device, 16), kSleepReply15);  // a plain read waits for it
  EXPECT_GE(GetTickCount64() - asked, 2000u);
  CloseHandle(device);

  device = Open(FILE_FLAG_OVERLAPPED);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  Write(device, Frame(0x0F, 2));
  PendingRead header(16), addresses(240);
  EXPECT_EQ(header.Start(device), std::make_pair(FALSE, static_cast<DWORD>(ERROR_IO_PENDING)));
  EXPECT_EQ(addresses.Start(device), std::make_pair(FALSE, static_cast<DWORD>(ERROR_IO_PENDING)));
  EXPECT_EQ(WaitForSingleObject(addresses.overlapped.hEvent, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(header.Finish(device, TRUE).bytes.substr(0, 4), std::string("\x00\xAC\xFF\x0F", 4));
  const auto second = addresses.Finish(device, FALSE);
  EXPECT_TRUE(second.ok);
  EXPECT_EQ(std::string(second.bytes.c_str()), "192.0.2.10");
  CloseHandle(device);
}

TEST_F(UsbPrinterFileTest, EachOpenIsAConnectionOfItsOwnWithItsOwnRepliesAndLoggedWrites) {
  Attach("sleepTime=15\n");
  HANDLE first = Open(FILE_FLAG_OVERLAPPED), second = Open(FILE_FLAG_OVERLAPPED);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  PendingRead secondRead;
  EXPECT_EQ(secondRead.Start(second), std::make_pair(FALSE, static_cast<DWORD>(ERROR_IO_PENDING)));
  Write(first, kPrefix);
  Write(first, Header(0x83, 0));
  Write(first, kExit);
  PendingRead firstRead;
  firstRead.Start(first);
  EXPECT_EQ(firstRead.Finish(first, TRUE), (PendingRead::Result{TRUE, ERROR_SUCCESS, kSleepReply15}));

  Write(second, Frame(0x82, 30));  // the second connection's read gets its own reply only
  EXPECT_EQ(secondRead.Finish(second, TRUE).bytes, std::string("\x00\xAC\xFF\x82\x00\x01\x00\x00", 8) + std::string(8, '\0'));

  const auto writes = ReadUsbPrinterWrites(spec_.usbInstanceId);
  ASSERT_TRUE(writes);
  ASSERT_EQ(writes->size(), 4u);
  const int a = (*writes)[0].connection, b = (*writes)[3].connection;
  EXPECT_NE(a, b);
  EXPECT_EQ(*writes, (std::vector<UsbPrinterWrite>{{a, kPrefix}, {a, Header(0x83, 0)}, {a, kExit}, {b, Frame(0x82, 30)}}));
  CloseHandle(first);
  CloseHandle(second);
}

TEST_F(UsbPrinterFileTest, RepliesEchoTheCommandTheStateNames) {
  Attach("replyCommand=129\n");
  HANDLE device = Open();
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  Write(device, kPrefix + Header(0x80, 0) + std::string(208, '\0') + kExit);
  EXPECT_EQ(Read(device, 16).substr(2, 4), std::string("\xFF\x81\x00\x01", 4));
  CloseHandle(device);
}

// What each way of waiting gives when the printer's process ends under it.
TEST_F(UsbPrinterFileTest, ReadsEndWhenThePrinterGoesAway) {
  Attach("replyNever=1\n");
  HANDLE overlappedDevice = Open(FILE_FLAG_OVERLAPPED), plainDevice = Open();
  ASSERT_NE(overlappedDevice, INVALID_HANDLE_VALUE);
  ASSERT_NE(plainDevice, INVALID_HANDLE_VALUE);
  PendingRead pending;
  EXPECT_EQ(pending.Start(overlappedDevice), std::make_pair(FALSE, static_cast<DWORD>(ERROR_IO_PENDING)));
  std::pair<BOOL, DWORD> plain{TRUE, 0};
  std::thread reader([&] {
    char buffer[16];
    DWORD got = 1;
    const BOOL ok = ReadFile(plainDevice, buffer, sizeof buffer, &got, nullptr);
    plain = {ok, GetLastError()};
  });
  ASSERT_TRUE(StopVirtualUsbPrinter(pid_));
  pid_ = -1;
  reader.join();
  EXPECT_EQ(plain, std::make_pair(FALSE, static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED)));
  EXPECT_EQ(pending.Finish(overlappedDevice, TRUE), (PendingRead::Result{FALSE, ERROR_DEVICE_NOT_CONNECTED, ""}));
  DWORD written = 1;
  EXPECT_FALSE(WriteFile(plainDevice, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_EQ(written, 0u);
  CloseHandle(overlappedDevice);
  CloseHandle(plainDevice);
}

TEST_F(UsbPrinterFileTest, ClosingTheFileAbortsItsPendingRead) {
  Attach("");
  HANDLE device = Open(FILE_FLAG_OVERLAPPED);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  PendingRead pending;
  EXPECT_EQ(pending.Start(device), std::make_pair(FALSE, static_cast<DWORD>(ERROR_IO_PENDING)));
  CloseHandle(device);
  EXPECT_EQ(WaitForSingleObject(pending.overlapped.hEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(HasOverlappedIoCompleted(&pending.overlapped));
  EXPECT_EQ(pending.overlapped.InternalHigh, 0u);
}

// A file opened without FILE_FLAG_OVERLAPPED finishes each call before it
// returns, and reports it in the OVERLAPPED it was given too.
TEST_F(UsbPrinterFileTest, ASynchronousFileCompletesTheOverlappedItIsGiven) {
  Attach("sleepTime=15\n");
  HANDLE device = Open();
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  const std::string frame = Frame(0x83, 0);
  PendingRead write(0), read(16);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(device, frame.data(), static_cast<DWORD>(frame.size()), &done, &write.overlapped));
  EXPECT_EQ(done, frame.size());
  EXPECT_EQ(write.Finish(device, FALSE).ok, TRUE);
  EXPECT_EQ(read.Start(device), std::make_pair(TRUE, static_cast<DWORD>(ERROR_SUCCESS)));
  EXPECT_EQ(read.Finish(device, FALSE), (PendingRead::Result{TRUE, ERROR_SUCCESS, kSleepReply15}));

  const BYTE request[3] = {9, 0, 0};  // stalled
  BYTE out[16];
  PendingRead control(0);
  EXPECT_FALSE(DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, const_cast<BYTE*>(request), 3, out, 16, &done,
                               &control.overlapped));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  EXPECT_EQ(control.Finish(device, FALSE), (PendingRead::Result{FALSE, ERROR_GEN_FAILURE, ""}));
  CloseHandle(device);
}

// A printer whose process stops answering: writes and vendor requests give up
// after their bound; its late replies, once it goes on, reach nobody.
TEST_F(UsbPrinterFileTest, WritesAndVendorRequestsGiveUpOnAPrinterThatStopsAnswering) {
  Attach("", 0.001);
  HANDLE device = Open();
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  ASSERT_EQ(::kill(pid_, SIGSTOP), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid_, &status, WUNTRACED), pid_);  // it has stopped
  ASSERT_TRUE(WIFSTOPPED(status));
  DWORD done = 1;
  EXPECT_FALSE(WriteFile(device, kPrefix.data(), static_cast<DWORD>(kPrefix.size()), &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SEM_TIMEOUT));
  const BYTE request[3] = {1, 0, 0};
  BYTE out[172];
  EXPECT_FALSE(DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, const_cast<BYTE*>(request), 3, out, sizeof out, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SEM_TIMEOUT));
  ASSERT_EQ(::kill(pid_, SIGCONT), 0);
  CloseHandle(device);
}

// The tool's output and exit status for a command line.
std::pair<std::string, int> RunPrinterTool(std::vector<std::string> args) {
  args.insert(args.begin(), VIRTUAL_USB_PRINTER);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return {"", -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, VIRTUAL_USB_PRINTER, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (error != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return {text, -1};
  return {text, WEXITSTATUS(status)};
}

TEST(VirtualUsbPrinterTool, AnswersHelpAndAMissingDeviceWithItsUsage) {
  korla::testing::TempMachine machine;
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--help"}, 0},
      {{}, 2},
      {{"--port", "3"}, 2},
      {{"--usb-id"}, 2},
      {{"--usb-id", "USB\\VID_1&PID_2\\3", "--colour", "blue"}, 2},
      {{"--usb-id", "USB\\VID_1&PID_2\\3", "--settings", "colour=blue"}, 2},
  };
  for (const auto& c : cases) {
    const auto [text, status] = RunPrinterTool(c.args);
    EXPECT_EQ(status, c.status) << c.args.size();
    EXPECT_EQ(text.rfind("usage: korla-virtual-usb-printer --usb-id ID", 0), 0u) << text;
  }
}

// A short script starts the printer, waits until it is plugged in and ends:
// the printer stays attached for what is printed later, until it is stopped.
TEST(VirtualUsbPrinterTool, StaysAttachedAfterTheScriptThatStartedItEnds) {
  korla::testing::TempMachine machine;
  const std::u16string id = u"USB\\VID_ABCD&PID_0001\\5&1";
  const auto ready = machine.root() / "ready";
  ASSERT_EQ(::mkfifo(ready.c_str(), 0600), 0);
  const auto script = korla::testing::Run(
      {"/bin/sh", "-c", "\"$0\" --usb-id \"$1\" --ready-fd 3 3>\"$2\" >/dev/null 2>&1 & echo $!; head -c1 \"$2\" >/dev/null",
       VIRTUAL_USB_PRINTER, text::Utf16ToUtf8(id), ready.string()});
  ASSERT_EQ(script.exitCode, 0) << script.err;
  const pid_t printer = std::stoi(script.out);
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, printer, 0));
  ASSERT_GE(ended, 0);
  // A printer that went with its script was told to stop before the script was reaped.
  EXPECT_TRUE(ReadUsbPrinterState(id)) << "the printer went away with the script that started it";
  ASSERT_EQ(::kill(printer, SIGTERM), 0);
  pollfd wait{ended, POLLIN, 0};
  EXPECT_EQ(::poll(&wait, 1, -1), 1);
  ::close(ended);
  EXPECT_FALSE(ReadUsbPrinterState(id));
}

}  // namespace
