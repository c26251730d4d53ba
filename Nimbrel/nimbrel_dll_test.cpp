// Nimbrel.dll as the spooler uses it: loaded by the port dialog calls of a
// program, its dialogs driven from this process as a person would.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "Nimbrel/language.h"
#include "Nimbrel/product_monitor_test_support.h"
#include "Nimbrel/port_ui_test_support.h"
#include "Nimbrel/product_settings.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/spooler/tcp_ports.h"
#include "platform/testing/spawn.h"
#include "platform/user/automation.h"
#include "platform/user/dialog.h"

namespace nimbrel {
namespace {

namespace automation = korla::automation;
using korla::spooler::CopyField;
using korla::spooler::FieldText;

// Writes a REG_SZ value under the product key; the byte count includes the terminating null at two
// bytes per UTF-16 unit.
void SetProductValue(const char16_t* name, const std::u16string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>((text.size() + 1) * 2));
  RegCloseKey(key);
}

class LanguageTest : public korla::testing::MachineTest {};

// The cases trace these rules: an empty setting falls back to the system language, a setting is
// matched by exact name, and a language without an installed module gets KVT30pmenus.dll;
// right-to-left follows the language asked for even when its module is missing.
TEST_F(LanguageTest, TheSettingOrTheSystemLanguageChoosesAModuleThatIsThere) {
  ASSERT_TRUE(testing::InstallModule("KVT30pmenus.dll"));
  ASSERT_TRUE(testing::InstallModule("KVT30pmzhcn.dll"));
  struct Case {
    const char16_t* setting;  // nullptr: none
    LANGID system;
    const char16_t* dll;
    bool rightToLeft;
  };
  const Case cases[] = {
      {nullptr, 3076, u"KVT30pmzhcn.dll", false},      {nullptr, 1033, u"KVT30pmenus.dll", false},
      {nullptr, 1034, u"KVT30pmenus.dll", false},      {u"Simplified_Chinese", 1033, u"KVT30pmzhcn.dll", false},
      {u"simplified_chinese", 2052, u"KVT30pmenus.dll", false},  // names compare exactly
      {u"Hebrew", 2052, u"KVT30pmenus.dll", true},     // no Hebrew module: English, still right to left
      {nullptr, 1025, u"KVT30pmenus.dll", true},       {u"German", 1033, u"KVT30pmenus.dll", false},
  };
  for (const auto& c : cases) {
    korla::machine::Facts facts = korla::machine::GetFacts();
    facts.systemLanguage = c.system;
    machine_.SetFacts(facts);
    // No setting is written as an empty value, not deleted, so the empty value is what stands for
    // no setting.
    SetProductValue(u"Language", c.setting ? c.setting : u"");
    const LanguageChoice choice = SelectLanguageDll();
    EXPECT_EQ(choice.dll, c.dll) << c.system;
    EXPECT_EQ(choice.rightToLeft, c.rightToLeft) << c.system;
  }
}

// Each test installs the DLL on top of the monitor fixture; the dialogs are opened by child
// processes whose ids are kept for TearDown.
class NimbrelDllTest : public testing::ProductMonitorTest {
 protected:
  void SetUp() override {
    ProductMonitorTest::SetUp();
    ASSERT_TRUE(testing::InstallNimbrel());
  }
  // A caller that a failed step left with a window open is ended.
  void TearDown() override {
    // waitpid with WNOHANG returns 0 while the child still runs; only those children are killed
    // and then reaped.
    for (int pid : callers_)
      if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        korla::testing::Wait(pid);
      }
    ProductMonitorTest::TearDown();
  }
  // deadOwner has the caller pass an owner window that no longer exists; the pid is returned and
  // also kept for TearDown.
  int Call(const char* command, const char* name, bool deadOwner = false) {
    callers_.push_back(testing::CallPortUi(command, name, deadOwner));
    return callers_.back();
  }
  // The logged result line of the last call, in the form "port ui: result R error E".
  static std::string Outcome() { return testing::PortUiLog("result"); }
  void Picture(HWND window, const char* name) { testing::SavePicture(window, name); }
  void MakePort(const char16_t* name, DWORD protocol) {
    // The record names the printer by the same text in both address fields; the extension carries
    // the hardware address that the configure test later expects unchanged.
    PORT_DATA_1 config = testing::PortRecord(name, u"192.0.2.20", u"192.0.2.20");
    config.dwProtocol = protocol;
    const PORT_DATA_EXT ext = testing::PortExtension(name, u"0A1B2C3D4E5F");
    ASSERT_EQ(UNI_CreateNetworkPort(testing::kMonitorXcv, config, &ext), 0u);
  }
  std::u16string Text(HWND dialog, int id) { return testing::TextOf(dialog, id); }
  std::vector<int> callers_;
};

TEST_F(NimbrelDllTest, ConfigureShowsTheRecordsAndWritesTheEditedOnes) {
  // The controls are read by id: 1033 holds the port name, 1034 the address, 1050 the port number,
  // 1040 the community, and 1036 is checked for RAW, which leaves the queue field 1038 disabled.
  MakePort(u"IP_A", PROTOCOL_RAWTCP_TYPE);
  const int pid = Call("configure", "IP_A");
  HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Configure Port");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(dialog, 1033), u"IP_A");
  EXPECT_EQ(Text(dialog, 1034), u"192.0.2.20");
  EXPECT_EQ(Text(dialog, 1050), u"9100");
  EXPECT_EQ(Text(dialog, 1040), u"marrow");
  EXPECT_EQ(automation::ReadControl(dialog, 1036)->check, static_cast<UINT>(BST_CHECKED));
  EXPECT_FALSE(automation::ReadControl(dialog, 1038)->enabled);
  Picture(dialog, "configure-port.png");

  // RAW -> LPR -> RAW: 515, then 9100 again.
  ASSERT_TRUE(automation::Click(dialog, 1037));
  // Choosing LPR puts in 515 and locks the port number field.
  EXPECT_EQ(Text(dialog, 1050), u"515");
  EXPECT_FALSE(automation::ReadControl(dialog, 1050)->enabled);
  ASSERT_TRUE(automation::Click(dialog, 1036));
  EXPECT_EQ(Text(dialog, 1050), u"9100");
  ASSERT_TRUE(automation::Click(dialog, 1037));

  // LPR without a queue is refused with its message, and the dialog stays.
  ASSERT_TRUE(automation::Click(dialog, IDOK));
  // The refusal comes as a box titled Network Printer Port; answering it returns to the same
  // dialog, which is edited further below.
  HWND box = automation::WaitForWindow(WC_DIALOG, u"Network Printer Port");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(automation::ReadMessageBox(box)->text, u"Please enter a queue name.");
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
  ASSERT_TRUE(automation::SetText(dialog, 1038, u"lp1"));
  // 1039 is checked here and the record later shows dwDoubleSpool as 1.
  ASSERT_TRUE(automation::Check(dialog, 1039, BST_CHECKED));
  ASSERT_TRUE(automation::SetText(dialog, 1034, u"printer-by-a-long-host-name"));
  ASSERT_TRUE(automation::Click(dialog, IDOK));
  // The accepted OK closes the dialog and the caller exits with 0.
  EXPECT_EQ(korla::testing::Wait(pid), 0);

  PORT_DATA_1 config{};
  PORT_DATA_EXT ext{};
  ASSERT_TRUE(testing::ReadPort(u"IP_A", &config, &ext));
  EXPECT_EQ(config.dwProtocol, static_cast<DWORD>(PROTOCOL_LPR_TYPE));
  EXPECT_EQ(config.dwPortNumber, 515u);
  EXPECT_EQ(FieldText(config.sztQueue), u"lp1");
  EXPECT_EQ(config.dwDoubleSpool, 1u);
  EXPECT_EQ(FieldText(config.sztHostAddress), u"printer-by-a-long-host-name");
  EXPECT_EQ(FieldText(config.sztIPAddress), u"0.0.0.0");
  EXPECT_EQ(FieldText(ext.sztMACAddress), u"0A1B2C3D4E5F");  // as read
}

TEST_F(NimbrelDllTest, ConfigureRefusesEachMissingSettingWithItsMessage) {
  MakePort(u"IP_A", PROTOCOL_RAWTCP_TYPE);
  const int pid = Call("configure", "IP_A");
  HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Configure Port", testing::kWindowTimeout);
  ASSERT_NE(dialog, nullptr);
  // SNMP is on: its community and device index can be edited, and are asked for.
  for (int id : {1040, 1041, 1045, 1046}) EXPECT_TRUE(automation::ReadControl(dialog, id)->enabled) << id;
  // Every case first restores these four valid texts, so only the one field under test is wrong
  // when OK is pressed.
  const std::pair<int, const char16_t*> valid[] = {{1034, u"192.0.2.20"}, {1050, u"9100"}, {1041, u"1"}, {1040, u"marrow"}};
  struct Case {
    int id;
    const char16_t* text;
    const char16_t* message;
  };
  // 0 and 65536 lie just outside the accepted range of 1 to 65535.
  const Case cases[] = {
      {1034, u"", u"Please enter the printer's name or address."},
      {1050, u"", u"Please enter a port number from 1 to 65535."},
      {1050, u"0", u"Please enter a port number from 1 to 65535."},
      {1050, u"65536", u"Please enter a port number from 1 to 65535."},
      {1041, u"", u"Please enter a device index."},
      {1040, u"", u"Please enter a community name."},
  };
  for (const auto& c : cases) {
    for (const auto& [id, text] : valid) ASSERT_TRUE(automation::SetText(dialog, id, text));
    ASSERT_TRUE(automation::SetText(dialog, c.id, c.text));
    ASSERT_TRUE(automation::Click(dialog, IDOK));
    HWND box = automation::WaitForWindow(WC_DIALOG, u"Network Printer Port", testing::kWindowTimeout);
    ASSERT_NE(box, nullptr) << c.id;
    const auto shown = automation::ReadMessageBox(box);
    EXPECT_EQ(shown->text, c.message);
    // The icon bits are masked together with the right-to-left bits, so an exact MB_ICONERROR
    // means an error icon read left to right.
    EXPECT_EQ(shown->flags & (MB_ICONMASK | MB_RTLREADING | MB_RIGHT), static_cast<UINT>(MB_ICONERROR));
    ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
  }
  // SNMP off: an empty device index and community pass, and the record keeps the values it had.
  ASSERT_TRUE(automation::SetText(dialog, 1041, u""));
  // Unchecking 1042 turns SNMP off and disables its four controls, so the empty index no longer
  // stops OK.
  ASSERT_TRUE(automation::Check(dialog, 1042, BST_UNCHECKED));
  for (int id : {1040, 1041, 1045, 1046}) EXPECT_FALSE(automation::ReadControl(dialog, id)->enabled) << id;
  ASSERT_TRUE(automation::Click(dialog, IDOK));
  EXPECT_EQ(korla::testing::Wait(pid), 0);
  PORT_DATA_1 config{};
  PORT_DATA_EXT ext{};
  ASSERT_TRUE(testing::ReadPort(u"IP_A", &config, &ext));
  EXPECT_EQ(config.dwSNMPEnabled, 0u);
  EXPECT_EQ(config.dwSNMPDevIndex, 1u);
  EXPECT_EQ(FieldText(config.sztSNMPCommunity), u"marrow");
}

TEST_F(NimbrelDllTest, RecordsThatCannotBeReadOrWrittenAreShownAndAFailedWriteFails) {
  MakePort(u"IP_A", PROTOCOL_RAWTCP_TYPE);
  MakePort(u"IP_B", PROTOCOL_RAWTCP_TYPE);
  ASSERT_TRUE(testing::AddStandardTcpPort(u"STD_A"));
  // A port of the monitor whose name is too long for its records.
  const std::string longName(70, 'L');
  HKEY key = nullptr;
  // The port exists only as a registry key under the monitor's Ports key, with no record values
  // written.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            (u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\KORLA TCP/IP Port\\Ports\\" +
                             korla::text::Utf8ToUtf16(longName)).c_str(),
                            0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            0);
  RegCloseKey(key);
  // Deletes IP_A through the monitor's Xcv interface while its dialog is still open, so the later
  // write finds no port.
  const auto deleteIpA = [] {
    XcvHandle xcv(testing::kMonitorXcv);
    DWORD status = 0;
    ASSERT_TRUE(xcv.Send(kCmdDeletePort, u"IP_A", NameBytes(u"IP_A"), nullptr, 0, &status));
    ASSERT_EQ(status, 0u);
  };
  struct Case {
    const char* command;
    std::string port;
    const char16_t* readBox;   // nullptr: the records are read
    std::function<void(HWND)> beforeOk;  // empty: Cancel
    const char16_t* writeBox;
    const char* outcome;
  };
  // Each row traces one failure: a read failure shows its box and then the dialog with a new
  // port's defaults, and Cancel after it still reports result 1; a failed write shows its box and
  // reports result 0 with the error, 87 for the standard TCP port and 1796 for a port that no
  // longer exists.
  const Case cases[] = {
      {"configure-ui", "IP_GONE", u"OpenPrinter Failed!", {}, nullptr, "port ui: result 1 error 0"},
      {"configure", longName, u"GetConfigInfo Failed!", {}, nullptr, "port ui: result 1 error 0"},
      {"configure-ui", "STD_A", u"GetConfigExData Failed!", [](HWND) {}, u"ConfigurePort Failed!",
       "port ui: result 0 error 87"},
      {"configure", "IP_A", nullptr, [&](HWND) { deleteIpA(); }, u"OpenPrinter Failed!", "port ui: result 0 error 1796"},
      {"configure", "IP_B", nullptr, [](HWND dialog) { ASSERT_TRUE(automation::SetText(dialog, 1033, u"IP_NONE")); },
       u"ConfigurePort Failed!", "port ui: result 0 error 1796"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    const int pid = Call(c.command, c.port.c_str());
    if (c.readBox) {
      HWND box = testing::WaitForMessageBox(c.readBox);
      ASSERT_NE(box, nullptr);
      ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
    }
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Configure Port", testing::kWindowTimeout);
    ASSERT_NE(dialog, nullptr);
    if (c.readBox) {
      // The dialog opens with the defaults of a new port.
      EXPECT_EQ(Text(dialog, 1033), korla::text::Utf8ToUtf16(c.port));
      EXPECT_EQ(Text(dialog, 1050), u"9100");
      EXPECT_EQ(Text(dialog, 1040), u"marrow");
      EXPECT_EQ(Text(dialog, 1041), u"1");
      EXPECT_EQ(automation::ReadControl(dialog, 1042)->check, static_cast<UINT>(BST_CHECKED));
    }
    if (c.beforeOk) {
      c.beforeOk(dialog);
      // A valid address is filled in so that validation passes and the write itself is what fails.
      ASSERT_TRUE(automation::SetText(dialog, 1034, u"192.0.2.20"));
      ASSERT_TRUE(automation::Click(dialog, IDOK));
      HWND box = testing::WaitForMessageBox(c.writeBox);
      ASSERT_NE(box, nullptr);
      ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
    } else {
      ASSERT_TRUE(automation::Click(dialog, IDCANCEL));
    }
    // The exit code is not checked here; the logged outcome carries the result and error.
    korla::testing::Wait(pid);
    EXPECT_EQ(Outcome(), c.outcome);
  }
}

TEST_F(NimbrelDllTest, AnOwnerWindowThatIsGoneFailsTheCallBeforeAnyWindow) {
  MakePort(u"IP_A", PROTOCOL_RAWTCP_TYPE);
  for (const char* command : {"configure", "delete"}) {
    const int pid = Call(command, "IP_A", true);
    // No dialog or box waits for the user: the call ends by itself.
    EXPECT_TRUE(automation::WaitFor([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, testing::kWindowTimeout)) << command;
    EXPECT_EQ(Outcome(), "port ui: result 0 error 1400") << command;
  }
  // CheckPortExists gives ERROR_ALREADY_EXISTS for a port that is there, so neither call removed
  // IP_A.
  EXPECT_EQ(CheckPortExists(testing::kMonitorXcv, u"IP_A"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST_F(NimbrelDllTest, BoxesReadRightToLeftInArabicAndHebrew) {
  MakePort(u"IP_A", PROTOCOL_RAWTCP_TYPE);
  // A printer on IP_A keeps the port in use, so the delete below shows the system's in-use message
  // instead of deleting.
  ASSERT_TRUE(testing::AddPrinterOnPort(u"Office", u"IP_A")) << GetLastError();
  const std::pair<const char16_t*, UINT> cases[] = {
      {u"English", 0u}, {u"Arabic", MB_RTLREADING | MB_RIGHT}, {u"Hebrew", MB_RTLREADING | MB_RIGHT}};
  for (const auto& [language, flags] : cases) {
    // The setting is written before each call, so each child process picks its language module
    // afresh when the DLL loads.
    SetProductValue(u"Language", language);
    // The configure dialog's own message.
    int pid = Call("configure", "IP_A");
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Configure Port", testing::kWindowTimeout);
    ASSERT_NE(dialog, nullptr);
    // An empty address makes OK fail validation and show the configure dialog's own message box.
    ASSERT_TRUE(automation::SetText(dialog, 1034, u""));
    ASSERT_TRUE(automation::Click(dialog, IDOK));
    HWND box = testing::WaitForMessageBox(u"Please enter the printer's name or address.");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(automation::ReadMessageBox(box)->flags & (MB_RTLREADING | MB_RIGHT), flags) << korla::text::Utf16ToUtf8(language);
    if (flags) Picture(box, "configure-message-right-to-left.png");
    ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
    ASSERT_TRUE(automation::Click(dialog, IDCANCEL));
    korla::testing::Wait(pid);
    // The system's text of a port in use.
    pid = Call("delete", "IP_A");
    box = testing::WaitForMessageBox(u"The requested resource is in use.\r\n");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(automation::ReadMessageBox(box)->flags & (MB_RTLREADING | MB_RIGHT), flags) << korla::text::Utf16ToUtf8(language);
    ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
    korla::testing::Wait(pid);
  }
}

TEST_F(NimbrelDllTest, DeletingAPortInUseTellsTheUserAndFails) {
  MakePort(u"IP_A", PROTOCOL_RAWTCP_TYPE);
  ASSERT_TRUE(testing::AddPrinterOnPort(u"Office", u"IP_A")) << GetLastError();
  const int pid = Call("delete", "IP_A");
  HWND box = automation::WaitForWindow(WC_DIALOG, u"Network Printer Port");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(automation::ReadMessageBox(box)->text, u"The requested resource is in use.\r\n");
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
  // Answering the box leaves the call failed: exit code 1, error 1223 in the log, and the port
  // still there.
  EXPECT_EQ(korla::testing::Wait(pid), 1);
  EXPECT_EQ(Outcome(), "port ui: result 0 error 1223");
  EXPECT_EQ(CheckPortExists(testing::kMonitorXcv, u"IP_A"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST_F(NimbrelDllTest, DeletesAFreePort) {
  MakePort(u"IP_A", PROTOCOL_RAWTCP_TYPE);
  MakePort(u"IP_B", PROTOCOL_RAWTCP_TYPE);
  // With no printer on it, the delete goes through without a box and the port is gone (0).
  EXPECT_EQ(korla::testing::Wait(Call("delete", "IP_A")), 0);
  EXPECT_EQ(CheckPortExists(testing::kMonitorXcv, u"IP_A"), 0u);
  // The same through the machine's command for people.
  EXPECT_EQ(korla::testing::Wait(korla::testing::Spawn({KORLA_MACHINE_TOOL, "delete-port", "IP_B"})), 0);
  EXPECT_EQ(CheckPortExists(testing::kMonitorXcv, u"IP_B"), 0u);
}

TEST_F(NimbrelDllTest, CancellingTheWizardFailsExceptOnWindows2000) {
  struct Case {
    DWORD major, minor;
    const char* command;
    int exitCode;
    const char* outcome;
  };
  const Case cases[] = {
      {5, 1, "add-ui", 1, "port ui: result 0 error 1223"},  // XP
      {5, 0, "add-ui", 0, "port ui: result 1 error 0"},     // 2000: a success without a port
      {10, 0, "add", 1, "port ui: result 0 error 1223"},    // through the spooler
  };
  for (const auto& c : cases) {
    // Only the reported Windows version and the command change between rows; the wizard sheet is
    // found by its title with no class given.
    korla::machine::Facts facts = korla::machine::GetFacts();
    facts.majorVersion = c.major;
    facts.minorVersion = c.minor;
    machine_.SetFacts(facts);
    // The name passed for the add commands is the monitor's own name rather than a port's.
    const int pid = Call(c.command, "KORLA TCP/IP Port");
    HWND sheet = automation::WaitForWindow(nullptr, u"Add Network Printer Port");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(automation::Click(sheet, IDCANCEL));
    EXPECT_EQ(korla::testing::Wait(pid), c.exitCode) << c.major << "." << c.minor;
    EXPECT_EQ(Outcome(), c.outcome) << c.major << "." << c.minor;
    // For add-ui calls the logged name after a cancel is "(none)".
    if (std::string_view(c.command) == "add-ui") {
      EXPECT_EQ(testing::PortUiLog("name"), "port ui: name (none)");
    }
  }
}

TEST_F(NimbrelDllTest, WithoutALanguageModuleTheDllDoesNotLoad) {
  MakePort(u"IP_A", PROTOCOL_RAWTCP_TYPE);
  // With KVT30pmenus.dll removed, LoadLibraryW in the app's InitInstance finds no module,
  // InitInstance returns FALSE and the DLL does not load, so the delete call exits with 1 and IP_A
  // stays.
  std::filesystem::remove(machine_.Host(u"C:\\Windows\\System32\\KVT30pmenus.dll"));
  EXPECT_EQ(korla::testing::Wait(Call("delete", "IP_A")), 1);
  EXPECT_EQ(CheckPortExists(testing::kMonitorXcv, u"IP_A"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

}  // namespace
}  // namespace nimbrel
