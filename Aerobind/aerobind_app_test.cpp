// Aerobind.exe as a real process of the machine: its language module, its
// caption, and one instance at a time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Aerobind/wifi_ini.h"
#include "Aerobind/wizard_test_support.h"
#include "platform/kernel/process.h"
#include "platform/testing/package_layout.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/person_test_support.h"
#include "platform/win32.h"

namespace aerobind {
namespace {

namespace automation = korla::automation;

constexpr char16_t kFolder[] = u"C:\\Program Files\\KORLA\\Wi-Fi";
constexpr int kNext = 1020;

class AerobindAppTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    korla::machine::Facts facts;
    facts.timeScale = 0.1;
    machine_.SetFacts(facts);
    ASSERT_TRUE(korla::testing::LayOutFromPackage(kFolder, {"x64/Aerobind.exe"}));
  }
  void TearDown() override {
    for (HANDLE process : processes_) {
      TerminateProcess(process, 1);
      CloseHandle(process);
    }
  }
  static std::u16string Path(std::u16string_view file) { return std::u16string(kFolder) + u"\\" + std::u16string(file); }
  void SetUiLanguage(LANGID id) {
    korla::machine::Facts facts = korla::machine::GetFacts();
    facts.uiLanguage = id;
    machine_.SetFacts(facts);
  }
  // A built module the package does not ship.
  void AddLanguageModule(const std::string& file) {
    ASSERT_TRUE(korla::kernel::InstallProgram(std::string(KORLA_BIN_DIR "/") + file, Path(std::u16string(file.begin(), file.end()))));
  }
  void WriteWifiIni(const std::string& bytes) {
    std::ofstream(machine_.Host(Path(u"wifi.ini")), std::ios::binary) << bytes;
  }
  // Starts the program with these arguments after its quoted path.
  HANDLE Start(const std::u16string& arguments) {
    HANDLE process = testing::StartProgram(u"\"" + Path(u"Aerobind.exe") + u"\" " + arguments);
    if (process) processes_.push_back(process);
    return process;
  }
  // The program's first visible window; nothing once it has ended without
  // one. A loaded machine may take long to start it: no deadline.
  static std::optional<automation::Window> WindowOf(HANDLE process) {
    return automation::testing::WindowOfProcess(process, nullptr, INFINITE);
  }
  static std::u16string TextOf(HWND window, int id) {
    const auto control = automation::ReadControl(window, id);
    return control ? control->text : u"<none>";
  }
  // Closes the wizard, says OK to the question whether to cancel, and waits
  // for the program's end; its exit code.
  static DWORD Close(HANDLE process, HWND wizard) {
    PostMessageW(wizard, WM_CLOSE, 0, 0);
    EXPECT_TRUE(automation::AnswerMessageBox(testing::WaitForMessageBox(process, wizard), IDOK));
    EXPECT_EQ(WaitForSingleObject(process, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    return code;
  }
  // The caption and the Next button's text the program shows for these
  // arguments; a picture of the wizard is kept and compared under `picture` when given.
  std::pair<std::u16string, std::u16string> Shown(const std::u16string& arguments, const char* picture = nullptr) {
    HANDLE process = Start(arguments);
    EXPECT_NE(process, nullptr);
    const auto wizard = WindowOf(process);
    if (!wizard) return {u"<no window>", u""};
    if (picture) testing::KeepPicture(wizard->handle, picture);
    const std::pair<std::u16string, std::u16string> shown{wizard->text, TextOf(wizard->handle, kNext)};
    EXPECT_EQ(Close(process, wizard->handle), 0u);
    return shown;
  }
  std::vector<HANDLE> processes_;
};

TEST_F(AerobindAppTest, TheLanguageModuleFollowsTheArgumentOrTheUserInterfaceLanguage) {
  WriteWifiIni("USB\\VID_ABCD 1\r\nCaption Aerobind Wi-Fi Tool\r\n");
  ASSERT_TRUE(korla::testing::LayOutFromPackage(kFolder, {"x64/Aeroglotenus.dll"}));
  AddLanguageModule("Aeroglottr.dll");
  AddLanguageModule("Aeroglothe.dll");
  const struct {
    LANGID ui;
    std::u16string arguments;
    std::u16string caption;
    std::u16string next;
    const char* picture;
  } cases[] = {
      {2052, u"\"\" English", u"Aerobind Wi-Fi Tool", u"&Next >", "wizard-enus.png"},
      {1055, u"\"My Caption\" english", u"My Caption", u"&\u0130leri >", "wizard-tr.png"},  // no match: UI language
      {1037, u"Setup Hebrew", u"Setup", u"&\u05D4\u05D1\u05D0 >", "wizard-he.png"},
      {1033, u"Setup Traditional_Chinese", u"Setup", u"\u4E0B\u4E00\u6B65(&N) >", "wizard-built-in.png"},  // no module
      {3082, u"", u"Aerobind Wi-Fi Tool", u"\u4E0B\u4E00\u6B65(&N) >", nullptr},  // Aeroglotesmx.dll is absent
  };
  for (const auto& c : cases) {
    SetUiLanguage(c.ui);
    EXPECT_EQ(Shown(c.arguments, c.picture), std::make_pair(c.caption, c.next)) << std::string(c.arguments.begin(), c.arguments.end());
  }
}

TEST_F(AerobindAppTest, TheCaptionComesFromTheFirstFourTokenLineOfWifiIni) {
  const struct {
    const char* wifiIni;
    std::u16string caption;
  } cases[] = {
      {"USB\\VID_ABCD 1\nCaption Aerobind Wi-Fi Tool\nSecond caption line here\n", u"Aerobind Wi-Fi Tool"},
      {"Captions Aerobind Wi-Fi Tool\r\n", u" Aerobind Wi-Fi Tool"},
      {"  Caption  Aero Wi-Fi\tTool Box\n", u"n  Aero Wi-Fi\tTool Box"},
      {"USB\\VID_ABCD 1\nthree token line\n", kDefaultWizardCaption},
  };
  for (const auto& c : cases) {
    WriteWifiIni(c.wifiIni);
    EXPECT_EQ(Shown(u"").first, c.caption) << c.wifiIni;
  }
  std::filesystem::remove(machine_.Host(Path(u"wifi.ini")));
  EXPECT_EQ(Shown(u"\"\"").first, kDefaultWizardCaption);
}

TEST_F(AerobindAppTest, ASecondInstanceEndsAtOnce) {
  HANDLE first = Start(u"First");
  const auto wizard = WindowOf(first);
  ASSERT_TRUE(wizard);
  HANDLE second = Start(u"Second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(WaitForSingleObject(second, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(second, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(WaitForSingleObject(first, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(Close(first, wizard->handle), 0u);
  // Once the first has ended, the next start shows its wizard.
  EXPECT_EQ(Shown(u"Third").first, u"Third");
}

TEST(WizardCaption, IsTheLineWithoutItsFirstEightCharacters) {
  EXPECT_EQ(CaptionOfWifiIni("a b c d"), u"");
  EXPECT_EQ(CaptionOfWifiIni("KORLA Wi-Fi Setup Tool\r\nCaption Other Wi-Fi Tool\n"), u"-Fi Setup Tool");
  EXPECT_EQ(CaptionOfWifiIni("one two\none two three\n"), std::nullopt);
  EXPECT_EQ(CaptionOfWifiIni("Caption Caf\xE9 Wi-Fi Tool"), u"Caf\u00E9 Wi-Fi Tool");  // the ANSI code page's text
}

}  // namespace
}  // namespace aerobind
