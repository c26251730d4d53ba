// The add-port wizard as a person goes through it: Nimbrel.dll loaded by
// another process on the pc of test hosts, which knows the printers by name,
// a printer with an SNMP agent on the segment, each page read and pictured,
// the records checked byte for byte in the product's port monitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "Nimbrel/arp_table.h"
#include "Nimbrel/net_probe.h"
#include "Nimbrel/port_ui_test_support.h"
#include "Nimbrel/product_settings.h"
#include "Nimbrel/product_monitor_test_support.h"
#include "platform/kernel/text.h"
#include "platform/net/testing/test_hosts.h"
#include "platform/spooler/tcp_ports.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/picture_test_support.h"

namespace nimbrel {
namespace {

namespace automation = korla::automation;
using korla::spooler::CopyField;
using korla::testing::TestHosts;
using testing::SavePicture;

constexpr const char* kDeviceId = "MFG:KORLA;MDL:QX-T7730N Series;CMD:PCL;";
constexpr char16_t kCaption[] = u"Add Network Printer Port";

// Two adapters: the printer's, with an LPR and a RAW port, and another one.
constexpr const char* kCatalog =
    "[Ports]\n\"*MFG:KORLA*MDL:QX-T7730N*\"=QX\n\"*MFG:KORLA*\"=Other\n\n"
    "[QX]\nNAME=KORLA QX\nPORTS=2\n"
    "PROTOCOL1=LPR\nNAME1=Queue port\nPORTNUMBER1=9100\nSNMP1=?\nQueue1=lp1\nLPRDSpool1=1\n"
    "PROTOCOL2=RAW\nNAME2=Raw port\nPORTNUMBER2=9101\nCOMMUNITYNAME2=inside\n\n"
    "[Other]\nNAME=Other printer\nPORTS=1\nSNMP1=Yes\n";

std::u16string Wide(const std::string& text) { return korla::text::Utf8ToUtf16(text); }

class AddPortWizardTest : public korla::testing::NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(testing::InstallProductMonitor()) << GetLastError();
    ASSERT_TRUE(testing::InstallNimbrel());
    std::ofstream(machine_.Host(u"C:\\Windows\\Nimbrel.ini")) << kCatalog;
    ASSERT_EQ(GetNetProbe().InitNetProbe(), 0u);
  }
  void TearDown() override {
    GetNetProbe().InitNetProbe();
    NetworkTest::TearDown();
  }

  // Writes a text value of the product's key.
  static bool SetProductText(LPCWSTR value, const std::u16string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != 0) return false;
    const bool written = RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                        static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))) == 0;
    RegCloseKey(key);
    return written;
  }
  void StartAgent(std::vector<std::string> options) {
    options.insert(options.begin(), KORLA_BIN_DIR "/korla-snmp-agent");
    ASSERT_GT(hosts().Start("printer1", options), 0);
  }
  // Starts the wizard on the pc as the spooler does and goes on to the address
  // page. A hosts line given is added to the pc's hosts file first.
  HWND StartWizard(const std::string& hostsLine = "", const char16_t* caption = kCaption) {
    std::vector<std::string> command = testing::PortUiCommand("add-ui", "KORLA TCP/IP Port");
    if (!hostsLine.empty()) command.insert(command.begin(), {"/bin/sh", "-c", "echo \"$0\" >> /etc/hosts && exec \"$@\"", hostsLine});
    pid_ = hosts().Start("pc", command, false);
    HWND sheet = automation::WaitForWindow(nullptr, caption);
    if (!sheet || !Shows(sheet, 1001)) return nullptr;
    return sheet;
  }
  // The page (of the sheet) whose control `id` shows, once it does.
  static HWND Shows(HWND sheet, int id) {
    HWND page = nullptr;
    automation::WaitFor([&] {
      HWND shown = nullptr;  // the page shown: the visible dialog among the sheet's descendants
      for (const auto& control : automation::ReadControls(sheet)) {
        if (!control.visible) continue;
        if (control.className == u"#32770") shown = control.handle;
        else if (control.id == id) page = shown;
      }
      return page != nullptr;
    });
    return page;
  }
  // Waits until the top-level window has gone.
  static bool Gone(HWND window) {
    return automation::WaitFor([&] {
      const auto windows = automation::ListWindows();
      return std::none_of(windows.begin(), windows.end(), [&](const auto& w) { return w.handle == window; });
    });
  }
  static void Next(HWND sheet) { ASSERT_TRUE(automation::Click(sheet, ID_WIZNEXT)); }
  // Starts the wizard and probes the printer at the address; the sheet.
  HWND StartWith(const std::string& address, const std::string& hostsLine = "") {
    HWND sheet = StartWizard(hostsLine);
    if (!sheet) return nullptr;
    Next(sheet);
    EnterAddress(sheet, address);
    return sheet;
  }
  // Types the address (the port name follows it) and presses Next.
  static void EnterAddress(HWND sheet, const std::string& address) {
    HWND page = Shows(sheet, 1010);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(automation::SetText(page, 1010, Wide(address)));
    EXPECT_EQ(testing::TextOf(page, 1011), Wide(address));
    Next(sheet);
  }
  // The Finish page's summary: SNMP, protocol, host, port name, adapter.
  static std::vector<std::u16string> Summary(HWND page) {
    std::vector<std::u16string> texts;
    for (int id = 1020; id <= 1024; ++id) texts.push_back(testing::TextOf(page, id));
    return texts;
  }
  // Finishes the wizard; the caller's exit code.
  int Finish(HWND sheet) {
    EXPECT_TRUE(automation::Click(sheet, ID_WIZFINISH));
    return WaitForCaller();
  }
  int WaitForCaller() { return hosts().Wait(pid_); }
  std::u16string PrinterMac() {
    CArpTable arp;
    CMacAddress mac;
    EXPECT_EQ(arp.FindMacAddress(CPeerAddress(TestHosts::PrinterAddress(1)), &mac), 0u);
    return Wide(mac.text());
  }
  void ExpectRecords(std::u16string_view port, const PORT_DATA_1& config, const PORT_DATA_EXT& ext) {
    PORT_DATA_1 readConfig{};
    PORT_DATA_EXT readExt{};
    ASSERT_TRUE(testing::ReadPort(port, &readConfig, &readExt));
    EXPECT_EQ(std::memcmp(&readConfig, &config, sizeof config), 0);
    EXPECT_EQ(std::memcmp(&readExt, &ext, sizeof ext), 0);
  }
  // Adds a port for printer 1 by a name of it (its own, or one the hosts
  // line gives), recognised over SNMP; the port's records must give
  // `ipv4` as its IPv4 address.
  void AddPortByName(const std::u16string& ipv4, const std::string& printerName = TestHosts::PrinterName(1),
                     const std::string& hostsLine = "") {
    StartAgent({"--community", "marrow", "--device-id", kDeviceId});
    const std::u16string name = Wide(printerName);
    HWND sheet = StartWith(printerName, hostsLine);
    ASSERT_NE(sheet, nullptr);
    HWND finish = Shows(sheet, 1020);
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(Summary(finish), (std::vector<std::u16string>{u"Yes", u"LPR,Port 515", name, name, u"KORLA QX Queue port"}));
    EXPECT_EQ(Finish(sheet), 0);
    PORT_DATA_1 config = testing::PortRecord(name, name, ipv4);
    config.dwProtocol = PROTOCOL_LPR_TYPE;
    config.dwPortNumber = 515;
    config.dwDoubleSpool = 1;
    CopyField(config.sztQueue, u"lp1");
    ExpectRecords(name, config, testing::PortExtension(name, PrinterMac()));
  }
  korla::testing::TempMachine machine_;
  pid_t pid_ = -1;
};

TEST_F(AddPortWizardTest, ARecognisedPrinterGoesStraightToFinishAndGetsTheCatalogueSettings) {
  StartAgent({"--community", "marrow", "--device-id", kDeviceId});
  HWND sheet = StartWizard();
  ASSERT_NE(sheet, nullptr);
  Next(sheet);
  HWND address = Shows(sheet, 1010);
  ASSERT_NE(address, nullptr);
  const std::string printer = TestHosts::PrinterAddress(1);
  EnterAddress(sheet, printer);
  HWND finish = Shows(sheet, 1020);
  ASSERT_NE(finish, nullptr);
  // The first port definition: LPR, so port 515; SNMP "?" shows that the printer answered.
  EXPECT_EQ(Summary(finish), (std::vector<std::u16string>{u"Yes", u"LPR,Port 515", Wide(printer), Wide(printer),
                                                          u"KORLA QX Queue port"}));
  EXPECT_EQ(Finish(sheet), 0);
  EXPECT_EQ(testing::PortUiLog("name"), "port ui: name " + printer);

  PORT_DATA_1 config = testing::PortRecord(Wide(printer), Wide(printer), Wide(printer));
  config.dwProtocol = PROTOCOL_LPR_TYPE;
  config.dwPortNumber = 515;
  config.dwDoubleSpool = 1;
  CopyField(config.sztQueue, u"lp1");
  const std::u16string mac = PrinterMac();
  EXPECT_EQ(mac.size(), 12u);
  ExpectRecords(Wide(printer), config, testing::PortExtension(Wide(printer), mac));
}

// Every page of the wizard, and the configure-port dialog, in each language,
// as a person sees them: a printer that does not say what it is leads
// through all five pages. The Chinese dialogs ask for SimSun at 8 points,
// where the letters' thin strokes are narrower than a pixel.
class WizardPicturesTest : public AddPortWizardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WizardPicturesTest, EachPageAndTheConfigureDialogLookAsExpected) {
  const std::string language = GetParam();
  const bool chinese = language == "zhcn";
  ASSERT_TRUE(SetProductText(u"Language", chinese ? u"Simplified_Chinese" : u"English"));
  StartAgent({"--malformed", "silent", "--community", "marrow"});
  const auto looks = [&](HWND window, const char* picture) {
    return korla::user::testing::LooksAsExpected(window, KORLA_PICTURE_DIR, std::string(picture) + "-" + language + ".png");
  };
  HWND sheet = StartWizard("", chinese ? u"\u6DFB\u52A0\u7F51\u7EDC\u6253\u5370\u673A\u7AEF\u53E3" : kCaption);
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(looks(sheet, "wizard-welcome"));
  Next(sheet);
  HWND address = Shows(sheet, 1010);
  ASSERT_NE(address, nullptr);
  EXPECT_TRUE(looks(sheet, "wizard-address"));
  EnterAddress(sheet, TestHosts::PrinterAddress(1));
  HWND deviceType = Shows(sheet, 1026);
  ASSERT_NE(deviceType, nullptr);
  EXPECT_TRUE(looks(sheet, "wizard-device-type"));
  ASSERT_TRUE(automation::Click(deviceType, 1026));
  ASSERT_TRUE(automation::ChooseItem(deviceType, 1028, u"KORLA QX"));
  Next(sheet);
  ASSERT_NE(Shows(sheet, 1051), nullptr);
  EXPECT_TRUE(looks(sheet, "wizard-port-choice"));
  Next(sheet);
  ASSERT_NE(Shows(sheet, 1020), nullptr);
  EXPECT_TRUE(looks(sheet, "wizard-finish"));
  ASSERT_TRUE(automation::Click(sheet, IDCANCEL));
  EXPECT_EQ(WaitForCaller(), 1);

  // An existing port's settings, opened as a printer's Ports page does.
  ASSERT_EQ(UNI_CreateNetworkPort(testing::kMonitorXcv, testing::PortRecord(u"IP_192.0.2.20", u"192.0.2.20", u"192.0.2.20"),
                                  nullptr),
            0u);
  pid_ = hosts().Start("pc", testing::PortUiCommand("configure", "IP_192.0.2.20"), false);
  HWND settings = automation::WaitForWindow(nullptr, chinese ? u"\u914D\u7F6E\u7AEF\u53E3" : u"Configure Port");
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(looks(settings, "configure-port"));
  ASSERT_TRUE(automation::Click(settings, IDCANCEL));
  EXPECT_EQ(WaitForCaller(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, WizardPicturesTest, ::testing::Values("enus", "zhcn"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(AddPortWizardTest, TheCommunitySettingAsksThePrinterAndGoesIntoTheRecord) {
  StartAgent({"--community", "back-office", "--device-id", kDeviceId});
  const std::u16string community = u"back-office";
  ASSERT_TRUE(SetProductText(u"SNMPCommunity", community));
  const std::string printer = TestHosts::PrinterAddress(1);
  HWND sheet = StartWith(printer);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(Shows(sheet, 1020), nullptr);  // recognised: straight to Finish
  EXPECT_EQ(Finish(sheet), 0);
  PORT_DATA_1 config{};
  PORT_DATA_EXT ext{};
  ASSERT_TRUE(testing::ReadPort(Wide(printer), &config, &ext));
  EXPECT_EQ(korla::spooler::FieldText(config.sztSNMPCommunity), community);
}

TEST_F(AddPortWizardTest, TheAddressPageKeepsTheUserUntilThePortCanBeMade) {
  ASSERT_EQ(UNI_CreateNetworkPort(testing::kMonitorXcv, testing::PortRecord(u"Taken", u"192.0.2.20", u"192.0.2.20"), nullptr), 0u);
  HWND sheet = StartWizard();
  ASSERT_NE(sheet, nullptr);
  Next(sheet);
  HWND page = Shows(sheet, 1010);
  ASSERT_NE(page, nullptr);
  struct Case {
    std::string address;
    const char16_t* portName;  // nullptr: as the address
    const char16_t* message;
    const char16_t* caption = u"Network Printer Port";
  };
  const Case cases[] = {
      {"", nullptr, u"Please enter the printer's name or address."},
      {TestHosts::PrinterAddress(1), u"Taken", u"A port with this name exists already. Please enter another name."},
      {TestHosts::kNobodyAddress, nullptr, u"The printer does not answer. Check its address and that it is switched on."},
      {"10.2..3", nullptr, u"The printer does not answer. Check its address and that it is switched on."},
      // The monitor refuses to check an empty name.
      {TestHosts::PrinterAddress(1), u"", u"An internal error ocuured.", u"Nimbrel"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(automation::SetText(page, 1010, Wide(c.address)));
    if (c.portName) {
      ASSERT_TRUE(automation::SetText(page, 1011, c.portName));
    }
    Next(sheet);
    HWND box = testing::WaitForMessageBox(c.message);
    ASSERT_NE(box, nullptr) << c.address;
    EXPECT_EQ(automation::ReadMessageBox(box)->caption, c.caption);
    ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
    EXPECT_EQ(Shows(sheet, 1010), page) << c.address;
  }
  ASSERT_TRUE(automation::Click(sheet, IDCANCEL));
  EXPECT_EQ(WaitForCaller(), 1);
}

TEST_F(AddPortWizardTest, AnIpv6PrinterTakesCustomSettings) {
  StartAgent({"--community", "marrow", "--device-id", kDeviceId});  // would be recognised over IPv4
  const std::string printer = TestHosts::PrinterAddress6(1);
  HWND sheet = StartWith(printer);
  ASSERT_NE(sheet, nullptr);
  HWND deviceType = Shows(sheet, 1026);
  ASSERT_NE(deviceType, nullptr);
  EXPECT_EQ(automation::ReadControl(deviceType, 1027)->check, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(automation::ReadControl(deviceType, 1028)->items, (std::vector<std::u16string>{u"KORLA QX", u"Other printer"}));

  ASSERT_TRUE(automation::Click(deviceType, 1029));
  HWND settings = automation::WaitForWindow(nullptr, u"Configure Port");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(testing::TextOf(settings, 1034), Wide(printer));
  SavePicture(settings, "wizard-custom-settings.png");
  ASSERT_TRUE(automation::Click(settings, 1037));  // LPR
  ASSERT_TRUE(automation::SetText(settings, 1038, u"lp2"));
  ASSERT_TRUE(automation::Click(settings, IDOK));
  ASSERT_TRUE(Gone(settings));

  Next(sheet);
  HWND finish = Shows(sheet, 1020);
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(Summary(finish), (std::vector<std::u16string>{u"Yes", u"LPR,Port 515", Wide(printer), Wide(printer), u" "}));
  // Back returns to the page that led here.
  ASSERT_TRUE(automation::Click(sheet, ID_WIZBACK));
  EXPECT_EQ(Shows(sheet, 1026), deviceType);
  Next(sheet);
  ASSERT_NE(Shows(sheet, 1020), nullptr);
  EXPECT_EQ(Finish(sheet), 0);

  PORT_DATA_1 config = testing::PortRecord(Wide(printer), Wide(printer), u"");
  config.dwProtocol = PROTOCOL_LPR_TYPE;
  config.dwPortNumber = 515;
  CopyField(config.sztQueue, u"lp2");
  PORT_DATA_EXT ext = testing::PortExtension(Wide(printer), u"");
  CopyField(ext.sztAddress, Wide(printer));
  ext.dwIsIPv6 = 1;
  ExpectRecords(Wide(printer), config, ext);
}

TEST_F(AddPortWizardTest, ASilentPrinterIsChosenFromTheCatalogueAndItsPortsPage) {
  StartAgent({"--malformed", "silent", "--community", "marrow"});
  const std::string printer = TestHosts::PrinterAddress(1);
  HWND sheet = StartWith(printer);
  ASSERT_NE(sheet, nullptr);
  HWND deviceType = Shows(sheet, 1026);
  ASSERT_NE(deviceType, nullptr);
  ASSERT_TRUE(automation::Click(deviceType, 1026));
  ASSERT_TRUE(automation::ChooseItem(deviceType, 1028, u"KORLA QX"));
  Next(sheet);
  HWND ports = Shows(sheet, 1051);
  ASSERT_NE(ports, nullptr);
  EXPECT_EQ(automation::ReadControl(ports, 1051)->items, (std::vector<std::u16string>{u"Queue port", u"Raw port"}));
  EXPECT_EQ(automation::ReadControl(ports, 1051)->selection, 0);
  ASSERT_TRUE(automation::ChooseItem(ports, 1051, u"Raw port"));
  // Its settings start from the definition chosen, and what OK takes stays.
  ASSERT_TRUE(automation::Click(ports, 1029));
  HWND settings = automation::WaitForWindow(nullptr, u"Configure Port");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(testing::TextOf(settings, 1050), u"9101");
  EXPECT_EQ(automation::ReadControl(settings, 1042)->check, static_cast<UINT>(BST_UNCHECKED));
  ASSERT_TRUE(automation::SetText(settings, 1050, u"9102"));
  ASSERT_TRUE(automation::Click(settings, IDOK));
  ASSERT_TRUE(Gone(settings));
  Next(sheet);
  HWND finish = Shows(sheet, 1020);
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(Summary(finish), (std::vector<std::u16string>{u"No", u"RAW,Port 9102", Wide(printer), Wide(printer),
                                                          u"KORLA QX Raw port"}));
  ASSERT_TRUE(automation::Click(sheet, ID_WIZBACK));
  EXPECT_EQ(Shows(sheet, 1051), ports);
  Next(sheet);
  ASSERT_NE(Shows(sheet, 1020), nullptr);
  EXPECT_EQ(Finish(sheet), 0);

  PORT_DATA_1 config = testing::PortRecord(Wide(printer), Wide(printer), Wide(printer));
  config.dwPortNumber = 9102;
  config.dwSNMPEnabled = 0;  // "NO" when the catalogue says nothing
  CopyField(config.sztSNMPCommunity, u"inside");
  ExpectRecords(Wide(printer), config, testing::PortExtension(Wide(printer), PrinterMac()));
}

TEST_F(AddPortWizardTest, APortMadeElsewhereBeforeFinishIsReportedAndNotNamed) {
  StartAgent({"--community", "marrow", "--device-id", kDeviceId});
  const std::string printer = TestHosts::PrinterAddress(1);
  HWND sheet = StartWith(printer);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(Shows(sheet, 1020), nullptr);
  const PORT_DATA_1 other = testing::PortRecord(Wide(printer), u"192.0.2.30", u"192.0.2.30");
  ASSERT_EQ(UNI_CreateNetworkPort(testing::kMonitorXcv, other, nullptr), 0u);

  ASSERT_TRUE(automation::Click(sheet, ID_WIZFINISH));
  HWND box = testing::WaitForMessageBox(u"An error occurred adding the port.");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(automation::ReadMessageBox(box)->caption, u"Nimbrel");
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
  EXPECT_EQ(WaitForCaller(), 1);
  EXPECT_EQ(testing::PortUiLog("result"), "port ui: result 0 error " + std::to_string(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(testing::PortUiLog("name"), "port ui: name (none)");
  PORT_DATA_1 config{};
  PORT_DATA_EXT ext{};
  ASSERT_TRUE(testing::ReadPort(Wide(printer), &config, &ext));
  EXPECT_EQ(std::memcmp(&config, &other, sizeof config), 0);
}

TEST_F(AddPortWizardTest, AHostNameGivesWayToItsAddressWhenThePrinterAnswersAtOnce) {
  AddPortByName(Wide(TestHosts::PrinterAddress(1)));
}

// A printer waking from sleep misses the first ping and answers the second:
// the port keeps the name, not the address it resolved to then; the name is
// in the host-address field and the IPv4 field stays empty.
TEST_F(AddPortWizardTest, AHostNameStaysThePortsAddressWhenThePrinterMissesTheFirstPing) {
  ASSERT_GT(hosts().Start("printer1", {KORLA_BIN_DIR "/korla-echo-responder", "--miss", "1"}), 0);
  AddPortByName(u"");
}

// The same with a name longer than the IPv4 field's 15 characters: it is
// kept whole, and sent to by it from the pc, the printer takes the job at the
// port's number.
TEST_F(AddPortWizardTest, ALongHostNameKeptAsThePortsAddressReachesThePrinter) {
  const std::string name = "office-printer-second-floor";
  ASSERT_GT(hosts().Start("printer1", {KORLA_BIN_DIR "/korla-echo-responder", "--miss", "1"}), 0);
  AddPortByName(u"", name, TestHosts::PrinterAddress(1) + " " + name);
  const auto port = korla::spooler::LoadTcpPort(testing::kMonitor, Wide(name));
  ASSERT_TRUE(port);
  const std::string target = korla::text::Utf16ToUtf8(korla::spooler::TargetHost(*port, true));
  EXPECT_EQ(target, name);
  const std::string number = std::to_string(port->config.dwPortNumber);
  const auto jobs = machine_.root() / "jobs";
  const pid_t printer = hosts().Start("printer1", {KORLA_BIN_DIR "/korla-raw-port", "--out", jobs.string(), "--address", "::", "--port", number});
  ASSERT_GT(printer, 0);
  ASSERT_EQ(hosts().Run("pc", {"/bin/bash", "-c", "printf job > \"/dev/tcp/$0/$1\"", target, number}), 0);
  EXPECT_EQ(hosts().ReadLine(printer), "job " + (jobs / "job-1.prn").string() + " 3");
}

}  // namespace
}  // namespace nimbrel
