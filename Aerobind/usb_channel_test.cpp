// The USB command channel against virtual USB printers: the ports it picks,
// the bytes each command writes, what it makes of the printer's replies, and
// the jobs that keep a port busy.
#include "Aerobind/usb_channel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Aerobind/acl_frame.h"
#include "Aerobind/busy_port_test_support.h"
#include "Aerobind/wifi_ini.h"
#include "platform/devices/usb_printer.h"
#include "platform/kernel/machine.h"
#include "platform/testing/temp_machine.h"

namespace aerobind {
namespace {

using korla::devices::UsbPrinterSpec;
using korla::devices::UsbPrinterWrite;

// The PJL prefix that opens every ACL frame: 34 bytes, counting the escape character and the
// closing CR LF.
const std::string kPrefix = "\x1b%-12345X@PJL ENTER LANGUAGE=ACL\r\n";
const std::string kExit = "\x1b%-12345X";
const std::u16string kAbcd = u"USB\\VID_ABCD&PID_0001\\";

// A 16-byte header with the command at byte 3 and the parameter at byte 5.
std::string Header(unsigned char command, unsigned char parameter) {
  std::string h(16, '\0');
  h[1] = '\xAC';
  h[2] = '\xFF';
  h[3] = static_cast<char>(command);
  h[5] = static_cast<char>(parameter);
  return h;
}

// The 208-byte payload with these fields.
std::string Payload(const std::string& ssid, char type, const std::string& wpa, const std::string& wep) {
  std::string p(208, '\0');
  p.replace(0, ssid.size(), ssid);
  p[33] = type;
  p.replace(34, wpa.size(), wpa);
  p.replace(100, wep.size(), wep);
  return p;
}

class UsbChannelTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    // The channel gives the printer a fixed pause to reply before it reads: at a person's pace, so
    // that the stand-in printer on a busy host answers within it.
    korla::machine::Facts facts;
    facts.timeScale = 1.0;
    machine_.SetFacts(facts);
    // One ini entry, so printers whose instance IDs start with kAbcd are the supported ones.
    WifiIniEntries() = ParseWifiIni("USB\\VID_ABCD&PID_0001 1\r\n");
  }
  void TearDown() override {
    // Stops every virtual printer still listed; tests that stop one themselves remove its pid
    // first.
    for (int pid : pids_) EXPECT_TRUE(korla::devices::StopVirtualUsbPrinter(pid));
    WifiIniEntries().clear();
  }
  // Attaches a printer with this USB instance ID on USB<port>.
  UsbPrinterSpec Attach(std::u16string usbInstanceId, DWORD port, const std::string& settings = {}) {
    UsbPrinterSpec spec;
    spec.usbInstanceId = std::move(usbInstanceId);
    spec.portNumber = port;
    const int pid = korla::devices::StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, spec, settings);
    EXPECT_GT(pid, 0);
    if (pid > 0) pids_.push_back(pid);
    return spec;
  }
  static std::vector<UsbPrinterWrite> Writes(const UsbPrinterSpec& spec) {
    // An unreadable write log becomes a {-1, "unreadable"} entry, so a failed read cannot pass as
    // "nothing written".
    return korla::devices::ReadUsbPrinterWrites(spec.usbInstanceId).value_or(std::vector<UsbPrinterWrite>{{-1, "unreadable"}});
  }
  static korla::devices::UsbPrinterState State(const UsbPrinterSpec& spec) {
    return korla::devices::ReadUsbPrinterState(spec.usbInstanceId).value_or(korla::devices::UsbPrinterState{});
  }
  std::vector<int> pids_;
};

TEST_F(UsbChannelTest, SettingsFramesAreWrittenByteExactly) {
  const std::string ssid40 = "forty-character-network-name-0123456789!";
  ASSERT_EQ(ssid40.size(), 40u);
  struct Case {
    std::u16string ssid, key;
    int type;
    std::string payload;
    std::string keptKey;
  } cases[] = {
      {u"forty-character-network-name-0123456789!", u"a passphrase", 2,
       Payload(ssid40.substr(0, 32), 2, "a passphrase", ""), "a passphrase"},
      {u"office", u"0123456789ABCDEF0123456789", 1, Payload("office", 1, "", "0123456789ABCDEF0123456789"),
       "0123456789ABCDEF0123456789"},
      {u"open", u"typed but not sent", 0, Payload("open", 0, "", ""), ""},
      {u"caf\u00E9", std::u16string(70, u'k'), 3, Payload("caf\xE9", 3, std::string(64, 'k'), ""), std::string(64, 'k')},
  };
  for (const Case& c : cases) {
    const UsbPrinterSpec spec = Attach(kAbcd + u"1", 7);
    EXPECT_TRUE(SendWifiSettings(c.ssid.c_str(), c.key.c_str(), u"USB007", c.type));
    // The whole frame, prefix + header(0x80, 0) + payload + exit, arrives as one write on the
    // first connection.
    EXPECT_EQ(Writes(spec), (std::vector<UsbPrinterWrite>{{1, kPrefix + Header(0x80, 0) + c.payload + kExit}}));
    EXPECT_EQ(State(spec).key, c.keptKey);
    // Each case gets a new printer, so every write log and state starts out empty.
    EXPECT_TRUE(korla::devices::StopVirtualUsbPrinter(pids_.back()));
    pids_.pop_back();
  }
  // No key reaches the debugger output.
  std::ifstream log(korla::machine::DebugLogPath());
  // The whole debug log is read into memory to search it for key text.
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("passphrase"), std::string::npos);
  EXPECT_EQ(text.find("0123456789ABCDEF"), std::string::npos);
}

TEST_F(UsbChannelTest, OnlyAnAcceptingEchoOfTheCommandCounts) {
  struct Case {
    std::string settings;
    bool accepted;
  } cases[] = {
      {"", true},
      {"replyDelay=3000\n", true},  // a late reply is waited for
      {"replyCommand=129\n", false},
      {"replyStatus=2\n", false},
      {"replyStatus=257\n", false},
      {"replyLength=8\n", false},
  };
  for (const Case& c : cases) {
    Attach(kAbcd + u"1", 7, c.settings);
    EXPECT_EQ(SendWifiSettings(u"home", u"secret phrase", u"USB007", 2), c.accepted) << c.settings;
    EXPECT_TRUE(korla::devices::StopVirtualUsbPrinter(pids_.back()));
    pids_.pop_back();
  }
}

TEST_F(UsbChannelTest, APrinterUnpluggedWhileSilentGivesFalse) {
  Attach(kAbcd + u"1", 7, "replyNever=1\n");
  bool accepted = true;
  // The send runs on its own thread, so the printer can be stopped while the send waits for a
  // reply.
  std::thread worker([&] { accepted = SendWifiSettings(u"home", u"secret phrase", u"USB007", 2); });
  // The write lands before the read waits; once it is logged the printer goes away.
  while (korla::devices::ReadUsbPrinterWrites(kAbcd + u"1").value_or(std::vector<UsbPrinterWrite>{}).empty()) std::this_thread::yield();
  EXPECT_TRUE(korla::devices::StopVirtualUsbPrinter(pids_.back()));
  pids_.pop_back();
  worker.join();
  EXPECT_FALSE(accepted);
}

TEST_F(UsbChannelTest, PortsThatAreNotUsbOrHaveNoPrinterOpenNothing) {
  const UsbPrinterSpec spec = Attach(kAbcd + u"1", 7);
  // "usb007" fails because the "USB" test is case-sensitive. "USB009" passes that test, but no
  // printer is attached there, so the open fails.
  for (const char16_t* port : {u"COM1", u"LPT1", u"usb007", u"", u"USB009"}) {
    EXPECT_FALSE(SendWifiSettings(u"home", u"key", port, 2)) << std::string(port, port + std::char_traits<char16_t>::length(port));
    PrintWifiInfoPage(port);
    EXPECT_EQ(QueryPrinterAddress(port, 0), "");
  }
  EXPECT_FALSE(SendWifiSettings(u"home", u"key", nullptr, 2));
  // None of these calls may have reached the attached printer on USB007.
  EXPECT_TRUE(Writes(spec).empty());
  EXPECT_EQ(State(spec).wifiPages, 0);
}

TEST_F(UsbChannelTest, TextsTheCodePageCannotHoldAreNotSent) {
  const UsbPrinterSpec spec = Attach(kAbcd + u"1", 7);
  // This assumes a thread code page of 1252.
  EXPECT_FALSE(SendWifiSettings(u"\u4E2D\u6587", u"key", u"USB007", 2));  // not in code page 1252
  EXPECT_FALSE(SendWifiSettings(u"home", u"k\u0101y", u"USB007", 2));   // would be best-fitted to "kay"
  EXPECT_TRUE(SendWifiSettings(u"home", u"k\u0101y", u"USB007", 0));    // type 0 sends no key
  // Only the type 0 send reaches the printer.
  EXPECT_EQ(Writes(spec).size(), 1u);
}

TEST_F(UsbChannelTest, TheInformationPageIsThreeWritesWithoutAReply) {
  const UsbPrinterSpec spec = Attach(kAbcd + u"1", 7);
  PrintWifiInfoPage(u"USB007");
  // Three writes on one connection: the prefix, header(0x84, 2) and the exit sequence.
  EXPECT_EQ(Writes(spec), (std::vector<UsbPrinterWrite>{{1, kPrefix}, {1, Header(0x84, 2)}, {1, kExit}}));
  EXPECT_EQ(State(spec).wifiPages, 1);
}

TEST_F(UsbChannelTest, TheAddressQueryReadsBothTexts) {
  const std::string longText(60, '7');
  // "%25" in the settings becomes a literal '%' in the second address.
  const UsbPrinterSpec spec = Attach(kAbcd + u"1", 7, "address=192.0.2.44\naddress2=fe80::1%25wlan0\n");
  EXPECT_EQ(QueryPrinterAddress(u"USB007", 0), "192.0.2.44");
  EXPECT_EQ(QueryPrinterAddress(u"USB007", 1), "fe80::1%wlan0");
  const std::string frame = kPrefix + Header(0x0F, 2) + kExit;
  // 34 bytes of prefix + 16 of header + 9 of exit = 59.
  ASSERT_EQ(frame.size(), 59u);
  // The second query opens a new connection, so its write is numbered 2.
  EXPECT_EQ(Writes(spec), (std::vector<UsbPrinterWrite>{{1, frame}, {2, frame}}));

  auto state = State(spec);
  state.address = longText;  // the printer keeps 47 characters of it
  ASSERT_TRUE(korla::devices::WriteUsbPrinterState(spec.usbInstanceId, state));
  EXPECT_EQ(QueryPrinterAddress(u"USB007", 0), longText.substr(0, 47));
}

TEST_F(UsbChannelTest, OnlyTheFirstSixPrintersAreLookedAt) {
  // Six unsupported printers fill the whole scan of six, so the supported seventh is never
  // reached.
  for (DWORD i = 1; i <= 6; ++i) Attach(u"USB\\VID_0000&PID_0000\\" + std::u16string(1, static_cast<char16_t>(u'0' + i)), i);
  Attach(kAbcd + u"7", 7);
  EXPECT_EQ(FindUsbPrinterPort(), u"");
  EXPECT_TRUE(IsPrinterPortIdle());
  // One of the six goes away: the supported printer is now the sixth present one.
  EXPECT_TRUE(korla::devices::StopVirtualUsbPrinter(pids_.front()));
  // Removing the first printer lets the supported one move into the scanned six.
  pids_.erase(pids_.begin());
  EXPECT_EQ(FindUsbPrinterPort(), u"USB007");
}

TEST_F(UsbChannelTest, ThePrefixMatchesWithoutRegardToCase) {
  // A lowercase prefix with a trailing backslash still matches "USB\VID_ABCD&PID_0001\1", and the
  // first match, USB007, wins over USB008.
  WifiIniEntries() = ParseWifiIni("usb\\vid_abcd&pid_0001\\ 1\n");
  Attach(u"USB\\VID_0000&PID_0000\\1", 1);
  Attach(kAbcd + u"1", 7);
  Attach(kAbcd + u"2", 8);
  EXPECT_EQ(FindUsbPrinterPort(), u"USB007");
}

TEST_F(UsbChannelTest, ASupportedPrinterOnTheDot4StackGivesNoPortEvenIfALaterOneWould) {
  WifiIniEntries() = ParseWifiIni("USB\\DOT4 1\nUSB\\VID_ABCD 1\n");
  // The DOT4 device matches first but gives no port, and the scan ends there.
  Attach(u"USB\\DOT4\\1", 3);  // its interface path holds "#dot4#"
  Attach(kAbcd + u"1", 7);
  EXPECT_EQ(FindUsbPrinterPort(), u"");
}

using testing::AddPrinterWithJobs;

TEST_F(UsbChannelTest, TheFirstPrinterOnThePortDecidesWhetherItIsBusy) {
  Attach(u"USB\\VID_0000&PID_0000\\1", 1);
  Attach(kAbcd + u"1", 7);
  EXPECT_TRUE(IsPrinterPortIdle());  // no printers at all
  // A busy printer on another port does not count.
  AddPrinterWithJobs(u"Elsewhere", u"USB001", 2);
  AddPrinterWithJobs(u"Idle", u"USB007", 0);
  EXPECT_TRUE(IsPrinterPortIdle());
  AddPrinterWithJobs(u"Busy", u"USB007", 3);
  EXPECT_TRUE(IsPrinterPortIdle());  // "Idle" comes first
}

TEST_F(UsbChannelTest, ABusyFirstPrinterMakesThePortBusy) {
  Attach(kAbcd + u"1", 7);
  AddPrinterWithJobs(u"Busy", u"USB007", 3);
  AddPrinterWithJobs(u"Idle", u"USB007", 0);
  EXPECT_FALSE(IsPrinterPortIdle());
  // With no ini entries no port is found, and a missing port reads as idle.
  WifiIniEntries().clear();  // no supported printer: no port to be busy
  EXPECT_TRUE(IsPrinterPortIdle());
}

TEST(WifiIni, TwoTokenLinesAreEntries) {
  // Only lines with exactly two whitespace-separated tokens become entries. The three-token line
  // and the single-token lines are dropped, and tabs and extra spaces separate tokens as well.
  const auto entries = ParseWifiIni(
      "USBPRINT\\VID_ABCD&PID_0001 1\n"
      "USBPRINT\\VID_ABCD&PID_0001 1 2\n"
      "USBPRINT\\VID_ABCD\t2\n"
      "   USB\\VID_BEEF    x   \r\n"
      "Wi-Fi Configuration Tool\n"
      "\n"
      "last\rline 3");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].prefix, u"USBPRINT\\VID_ABCD&PID_0001");
  EXPECT_EQ(entries[1].prefix, u"USB\\VID_BEEF");
  EXPECT_EQ(entries[1].value, u"x");
  EXPECT_EQ(entries[2].prefix, u"last\rline");  // only a CR before a line feed goes
}

TEST_F(UsbChannelTest, AMissingFileAddsNothingAndAFileAddsItsLines) {
  std::vector<WifiIniEntry> list;
  // The missing file leaves the list untouched.
  ReadWifiIni(list, u"C:\\Program Files\\Aerobind\\wifi.ini");
  EXPECT_TRUE(list.empty());
  std::filesystem::create_directories(machine_.Host(u"C:\\Aero"));
  std::ofstream(machine_.Host(u"C:\\Aero\\wifi.ini"), std::ios::binary) << "USB\\VID_ABCD 1\r\nUSB\\VID_BEEF 2\r\n";
  // Entries from the file are added to the list passed in.
  ReadWifiIni(list, u"C:\\Aero\\wifi.ini");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].value, u"2");
}

}  // namespace
}  // namespace aerobind
