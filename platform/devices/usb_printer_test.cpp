/*
 * Drives one virtual USB printer through the interfaces a separate program would use: the SetupAPI
 * interface list, the DeviceClasses registry key, CreateFileW, WriteFile, ReadFile and
 * DeviceIoControl on the device file, and delivery to its USB port. Each write is checked against
 * the printer's own record, read back with ReadUsbPrinterState and ReadUsbPrinterWrites. A test
 * ends by closing its handle, and any test that stops the printer itself sets pid_ to -1 so that
 * TearDown does not stop it again. The last tests check, without a device file, the state text
 * format, socket naming and the write-log size limit.
 */
#include "platform/devices/usb_printer.h"
#include "platform/devices/usb_printer_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/devices/device_io.h"
#include "platform/devices/device_tree.h"
#include "platform/devices/setupapi.h"
#include "platform/kernel/files.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"
#include "platform/testing/temp_machine.h"

using namespace korla;
using namespace korla::devices;
using namespace korla::devices::testing;

namespace {

class UsbPrinterCommandsTest : public korla::devices::testing::UsbPrinterTest {
 protected:
  // Later tests depend on these values: a sleep time of 5 stays unchanged when a set is refused,
  // and both addresses come back in the address and vendor replies.
  void SetUp() override { Attach("sleepTime=5\naddress=10.0.0.255\naddress2=fe80::1\n"); }
};

TEST_F(UsbPrinterCommandsTest, PluggedPrinterShowsItsInterfaceAndPortNumberToAnotherProcess) {
  const std::u16string path = DevicePath();
  // The path is the USB instance id, lowercased and with each backslash turned into '#', followed
  // by the interface GUID.
  ASSERT_EQ(path, u"\\\\?\\usb#vid_abcd&pid_0001#5&1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");
  WCHAR guid[40];
  StringFromGUID2(GUID_DEVINTERFACE_USBPRINT, guid, 40);
  std::u16string hashed = path;
  for (auto& c : hashed)
    if (c == u'\\') c = u'#';
  const std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\" + std::u16string(guid) + u"\\" + hashed +
                             u"\\#\\Device Parameters";
  HKEY params = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &params), ERROR_SUCCESS);
  DWORD port = 0, size = sizeof port;
  EXPECT_EQ(RegQueryValueExW(params, u"Port Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&port), &size), ERROR_SUCCESS);
  EXPECT_EQ(port, 7u);
  RegCloseKey(params);

  HDEVINFO printers = SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, u"USBPRINT", nullptr, DIGCF_PRESENT);
  SP_DEVINFO_DATA data{sizeof data, {}, 0, 0};
  ASSERT_TRUE(SetupDiEnumDeviceInfo(printers, 0, &data));
  WCHAR name[64];
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(printers, &data, SPDRP_FRIENDLYNAME, nullptr, reinterpret_cast<BYTE*>(name),
                                                sizeof name, nullptr));
  EXPECT_EQ(std::u16string(name), u"USB Printer");
  SetupDiDestroyDeviceInfoList(printers);

  // Once stopped, the interface leaves the present list and its path no longer opens, but the USB
  // device instance stays in the tree.
  ASSERT_TRUE(StopVirtualUsbPrinter(pid_));
  pid_ = -1;
  EXPECT_EQ(DevicePath(), u"");
  EXPECT_TRUE(DeviceExists(spec_.usbInstanceId));  // left as a phantom
  EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(UsbPrinterCommandsTest, SleepTimeSetThroughTheDeviceFileIsWhatThePrinterReports) {
  HANDLE device = Open();
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  Write(device, kPrefix);
  Write(device, Header(0x82, 30));
  Write(device, kExit);
  // The reply echoes the command in byte 3 and carries status 1 in bytes 4–5; the set command
  // returns no value in bytes 6–7.
  EXPECT_EQ(Read(device, 16), std::string("\x00\xAC\xFF\x82\x00\x01\x00\x00", 8) + std::string(8, '\0'));
  EXPECT_EQ(ReadUsbPrinterState(spec_.usbInstanceId)->sleepTime, 30);

  Write(device, kPrefix + Header(0x83, 0) + kExit);
  const std::string reply = Read(device, 16);
  ASSERT_EQ(reply.size(), 16u);
  // The get reply holds the sleep time in bytes 6–7: 0x001E is the 30 set above.
  EXPECT_EQ(reply.substr(2, 6), std::string("\xFF\x83\x00\x01\x00\x1E", 6));
  CloseHandle(device);
}

TEST_F(UsbPrinterCommandsTest, AddressWifiAndWirelessPageCommands) {
  HANDLE device = Open();
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  Write(device, kPrefix + Header(0x0F, 2) + kExit);
  // The address reply's 240 bytes arrive on a second read: the first address starts at byte 0 and
  // the second at byte 48, each ending in a NUL.
  EXPECT_EQ(Read(device, 16).substr(2, 4), std::string("\xFF\x0F\x00\x01", 4));
  const std::string addresses = Read(device, 240);
  ASSERT_EQ(addresses.size(), 240u);
  EXPECT_EQ(std::string(addresses.c_str()), "10.0.0.255");
  EXPECT_EQ(std::string(addresses.c_str() + 48), "fe80::1");

  // The 208-byte payload holds the SSID from byte 0, the security type in byte 33 and the key from
  // byte 34, as the state read below confirms.
  std::string payload(208, '\0');
  payload.replace(0, 6, "office");
  payload[33] = 2;
  payload.replace(34, 8, "passw0rd");
  Write(device, kPrefix + Header(0x80, 0) + payload + kExit);
  EXPECT_EQ(Read(device, 16).substr(2, 4), std::string("\xFF\x80\x00\x01", 4));

  // Three separate WriteFile calls are logged as three entries on one connection, not joined into
  // one frame.
  Write(device, kPrefix);
  Write(device, Header(0x84, 2));
  Write(device, kExit);
  const auto writes = ReadUsbPrinterWrites(spec_.usbInstanceId);
  ASSERT_TRUE(writes);
  ASSERT_GE(writes->size(), 3u);
  const int connection = writes->back().connection;
  EXPECT_EQ(std::vector(writes->end() - 3, writes->end()),
            (std::vector<UsbPrinterWrite>{{connection, kPrefix}, {connection, Header(0x84, 2)}, {connection, kExit}}));
  const auto state = ReadUsbPrinterState(spec_.usbInstanceId);
  EXPECT_EQ(state->ssid, "office");
  EXPECT_EQ(state->securityType, 2);
  EXPECT_EQ(state->key, "passw0rd");
  EXPECT_EQ(state->wifiPages, 1);

  // A request of {1, 0, 0} with a 255-byte buffer returns 172 bytes; bytes 152–155 are the four
  // octets of the first address, 10.0.0.255.
  const BYTE request[3] = {1, 0, 0};
  BYTE block[256] = {};
  DWORD returned = 0;
  ASSERT_TRUE(DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, const_cast<BYTE*>(request), 3, block, 255, &returned, nullptr));
  EXPECT_EQ(returned, 172u);
  EXPECT_EQ(std::vector<BYTE>(block + 152, block + 156), (std::vector<BYTE>{10, 0, 0, 255}));
  CloseHandle(device);
}

TEST_F(UsbPrinterCommandsTest, MalformedShortAndUnknownRequestsFailCleanly) {
  HANDLE device = Open();
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  // Setting replyLength to 8 and replyStatus to 2 makes each later reply 8 bytes long with status
  // 2, and the set command is not applied.
  auto state = *ReadUsbPrinterState(spec_.usbInstanceId);
  state.replyLength = 8;
  state.replyStatus = 2;
  ASSERT_TRUE(WriteUsbPrinterState(spec_.usbInstanceId, state));
  // Leading garbage and a cut-off escape before the real prefix are skipped, so the frame after
  // them is still answered.
  Write(device, std::string("garbage\x1b%-1") + kPrefix + Header(0x82, 60) + kExit);
  EXPECT_EQ(Read(device, 16), std::string("\x00\xAC\xFF\x82\x00\x02\x00\x00", 8));
  EXPECT_EQ(ReadUsbPrinterState(spec_.usbInstanceId)->sleepTime, 5);  // refused
  // Sixteen bytes of 'x' are not taken as a header, so this frame gets no reply and the next read
  // returns the reply to the 0x83 frame.
  Write(device, kPrefix + std::string(16, 'x') + kExit);  // not a header: no reply
  Write(device, Frame(0x83, 0));
  // Even with status 2, bytes 6–7 still carry the unchanged sleep time of 5.
  EXPECT_EQ(Read(device, 16), std::string("\x00\xAC\xFF\x83\x00\x02\x00\x05", 8));

  // Request {9, 0, 0} is answered with ERROR_GEN_FAILURE, a 2-byte request with
  // ERROR_INVALID_PARAMETER, and an unknown control code with ERROR_INVALID_FUNCTION.
  const BYTE stall[3] = {9, 0, 0};
  BYTE out[16];
  DWORD returned = 1;
  EXPECT_FALSE(DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, const_cast<BYTE*>(stall), 3, out, 16, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  EXPECT_FALSE(DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, const_cast<BYTE*>(stall), 2, out, 16, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DeviceIoControl(device, 0x220999, nullptr, 0, out, 16, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  CloseHandle(device);

  // The vendor control code is refused on an ordinary file, and a device path whose vendor id does
  // not match is not found.
  HANDLE file = CreateFileW(u"C:\\plain.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_FALSE(DeviceIoControl(file, IOCTL_USBPRINT_VENDOR_GET_COMMAND, const_cast<BYTE*>(stall), 3, out, 16, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  CloseHandle(file);
  EXPECT_EQ(CreateFileW(u"\\\\?\\USB#VID_FFFF&PID_0001#1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", GENERIC_READ, 0, nullptr,
                        OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(UsbPrinterCommandsTest, PrintJobsOfTheUsbPortReachThePrinter) {
  const std::string job = "\x1b%-12345X@PJL JOB\r\n" + std::string(200000, 'p');
  // The port name matches regardless of case: "usb007" reaches the printer on port 7, and the job
  // is stored whole as job1.prn.
  ASSERT_TRUE(DeliverToUsbPort(u"usb007", job));
  const auto state = ReadUsbPrinterState(spec_.usbInstanceId);
  ASSERT_EQ(state->jobs, 1);
  std::ifstream in(std::filesystem::path(state->jobsFolder) / "job1.prn", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), job);
  // USB008 has no printer in this fixture, so delivery fails with ERROR_DEVICE_NOT_CONNECTED.
  EXPECT_FALSE(DeliverToUsbPort(u"USB008", job));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));

  const auto spool = machine_.root() / "drives" / "c" / "00002.SPL";
  std::ofstream(spool, std::ios::binary) << job << "second";
  // A spool file on drive C is delivered as the next job, job2.prn, with its trailing bytes kept.
  ASSERT_TRUE(DeliverFileToUsbPort(u"USB007", spool));
  std::ifstream second(std::filesystem::path(state->jobsFolder) / "job2.prn", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>()), job + "second");
}

// A value of a device's key as UTF-16 text (a multi-string keeps its NULs); empty when missing.
std::u16string DeviceValue(std::u16string_view instanceId, std::u16string_view subKey, const char16_t* name) {
  const std::u16string key = DeviceKey(instanceId) + std::u16string(subKey);
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return u"";
  WCHAR value[512] = {};
  // value starts zeroed and the size passed leaves out its last WCHAR, so that WCHAR stays NUL
  // after any successful read.
  DWORD size = sizeof value - sizeof(WCHAR);
  const LSTATUS rc = RegQueryValueExW(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(opened);
  // The length comes from the bytes returned, so a multi-string keeps its inner NULs and any
  // stored terminators.
  return rc == ERROR_SUCCESS ? std::u16string(value, size / sizeof(WCHAR)) : u"";
}

TEST_F(UsbPrinterTest, AMultifunctionPrinterShowsItsScannerFaxAndWebServerFunctionsWhileAttached) {
  // multifunction has to be set before Attach, because Attach passes spec_ to the printer when it
  // starts.
  spec_.multifunction = true;
  Attach("");
  const struct {
    std::u16string instanceId;
    std::u16string hardwareId;
    std::u16string portName;  // the printer device's port, for the class installer
  } functions[] = {
      {u"USB\\VID_ABCD&PID_0001&MI_01\\5&1&0001", u"USB\\VID_ABCD&PID_0001&MI_01", u""},
      {u"USB\\VID_ABCD&PID_0001&MI_02\\5&1&0002", u"USB\\VID_ABCD&PID_0001&MI_02", u""},
      {u"USBPRINT\\KORLAQX-T7730N_Fax\\7&1&0&USB007", u"USBPRINT\\KORLAQX-T7730N_Fax", u"USB008"},
      {u"USB\\VID_ABCD&PID_0001&MI_03\\5&1&0003", u"USB\\VID_ABCD&PID_0001&MI_03", u""},
  };
  for (const auto& f : functions) {
    SCOPED_TRACE(text::Utf16ToUtf8(f.instanceId));
    EXPECT_TRUE(IsPresent(f.instanceId));
    // A leading NUL lets the first id match too: "A\0B\0\0" becomes "\0A\0B\0\0", where both
    // "\0A\0" and "\0B\0" are found.
    const std::u16string ids = u'\0' + DeviceValue(f.instanceId, u"", u"HardwareID");
    EXPECT_NE(ids.find(u'\0' + f.hardwareId + u'\0'), std::u16string::npos);
    const std::u16string port = DeviceValue(f.instanceId, u"\\Device Parameters", u"PortName");
    // A stored PortName may include its terminator, so only the text up to the first NUL is
    // compared; a missing value compares as empty.
    EXPECT_EQ(port.substr(0, port.find(u'\0')), f.portName);
  }
  // The fax function is a printing interface of its own, on the next port.
  EXPECT_EQ(UsbPortNames(), (std::vector<std::u16string>{u"USB007", u"USB008"}));

  ASSERT_TRUE(StopVirtualUsbPrinter(pid_));
  pid_ = -1;
  for (const auto& f : functions) EXPECT_FALSE(IsPresent(f.instanceId)) << text::Utf16ToUtf8(f.instanceId);
}

TEST(UsbPrinterStateText, RoundTripsAndRefusesUnknownKeys) {
  UsbPrinterState state;
  state.ssid = "a=b%c\nd";
  state.sleepTime = 60;
  // An SSID containing '=', '%' and a newline survives the round trip; an unknown key, a
  // non-numeric number and the value "%4" are refused.
  auto back = StateFromText(StateToText(state));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ssid, state.ssid);
  EXPECT_EQ(back->sleepTime, 60);
  EXPECT_FALSE(StateFromText("colour=blue\n"));
  EXPECT_FALSE(StateFromText("sleepTime=soon\n"));
  EXPECT_FALSE(StateFromText("ssid=%4\n"));
}

}  // namespace

namespace {

TEST(UsbPrinterSocket, OneSocketPerDeviceWhateverItsSpelling) {
  korla::testing::TempMachine machine;
  // '&' and '_' give different sockets and case does not matter; a 300-character id still yields a
  // file name shorter than 50 characters.
  EXPECT_NE(UsbPrinterSocket(u"USB\\VID_1&PID_2\\A&B"), UsbPrinterSocket(u"USB\\VID_1&PID_2\\A_B"));
  EXPECT_EQ(UsbPrinterSocket(u"USB\\VID_1&PID_2\\A&B"), UsbPrinterSocket(u"usb\\vid_1&pid_2\\a&b"));
  EXPECT_LT(UsbPrinterSocket(std::u16string(300, u'x')).filename().string().size(), 50u);
}

// The write log lies in a folder any process may write to: one that holds
// more writes than any job makes is refused rather than held in memory at
// tens of times its size.
TEST(UsbPrinterWriteLog, ALogOfMoreWritesThanAnyJobMakesIsRefused) {
  constexpr std::size_t kMaxWrites = std::size_t{1} << 16;
  std::string log;
  // Each "1 \n" line counts as one write, so 65536 lines reach the limit exactly and one more line
  // is refused.
  for (std::size_t i = 0; i < kMaxWrites; ++i) log += "1 \n";
  const auto full = WritesFromLog(log);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->size(), kMaxWrites);
  EXPECT_FALSE(WritesFromLog(log + "2 00\n"));
}

}  // namespace
