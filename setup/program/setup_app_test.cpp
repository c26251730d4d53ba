// setup.exe as a person meets it: start-up, its modes, one instance at a
// time, the frame's close box and keys.
#include "setup/program/setup_app_fixture.h"

#include "platform/registry/registry.h"

namespace setup::testing {
namespace {

// The English exit question; the language test also expects it when no language module loads.
constexpr char16_t kConfirmExit[] = u"Are you sure you want to exit QX-T7730N Series setup wizard?";

// Checks the caption, that the close box asks an OK/Cancel question without right-to-left reading,
// and that Cancel leaves the process running.
TEST_F(SetupAppTest, TheFrameAsksBeforeClosingAndCancelKeepsIt) {
  HANDLE setup = Start(u"");
  HWND frame = FrameOf(setup);
  ASSERT_NE(frame, nullptr);
  WCHAR caption[256] = {};
  GetWindowTextW(frame, caption, 256);
  EXPECT_EQ(std::u16string(caption), u"KORLA QX-T7730N Series");
  KeepPicture(frame, "frame-enus.png");

  ASSERT_TRUE(automation::ClickCloseBox(frame));
  HWND box = MessageBoxOf(setup);
  ASSERT_NE(box, nullptr);
  const auto question = automation::ReadMessageBox(box);
  ASSERT_TRUE(question);
  EXPECT_EQ(question->text, kConfirmExit);
  EXPECT_EQ(question->caption, u"Printer Series");
  // Only these two flag bits are compared, so icon or default-button flags do not matter, while
  // right-to-left reading fails the check.
  EXPECT_EQ(question->flags & (MB_OKCANCEL | MB_RTLREADING), static_cast<UINT>(MB_OKCANCEL));
  KeepPicture(box, "confirm-exit-enus.png");
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDCANCEL));
  // Settling first lets Running see the state after Cancel has been handled, not a moment before.
  ASSERT_TRUE(automation::Settle(frame));
  EXPECT_TRUE(Running(setup));
  // Ends the run normally; otherwise only TearDown's TerminateProcess, with code 1, would end it.
  CloseConfirmed(setup, frame);
}

// Each key goes to the frame in turn and must leave it visible once settled; the key code labels
// any failure.
TEST_F(SetupAppTest, EnterEscapeAndSpaceDoNotEndTheFrame) {
  HANDLE setup = Start(u"");
  HWND frame = FrameOf(setup);
  ASSERT_NE(frame, nullptr);
  for (WORD key : {VK_RETURN, VK_ESCAPE, VK_SPACE}) {
    ASSERT_TRUE(automation::PressKey(frame, key));
    ASSERT_TRUE(automation::Settle(frame)) << key;
    EXPECT_TRUE(IsWindowVisible(frame)) << key;
  }
  CloseConfirmed(setup, frame);
}

// While the first frame shows, a second start must exit with code 0 and leave that frame in the
// foreground. Once the exit question is up, a third start must bring the message box forward
// instead, as GetLastActivePopup gives in BringRunningInstanceForward.
TEST_F(SetupAppTest, ASecondSetupBringsTheFirstOrItsMessageBoxForwardAndEnds) {
  HANDLE first = Start(u"");
  HWND frame = FrameOf(first);
  ASSERT_NE(frame, nullptr);
  HANDLE second = Start(u"");
  EXPECT_EQ(ExitCode(second), 0u);
  EXPECT_EQ(GetForegroundWindow(), frame);

  ASSERT_TRUE(automation::ClickCloseBox(frame));
  HWND box = MessageBoxOf(first);
  ASSERT_NE(box, nullptr);
  HANDLE third = Start(u"-install -Languange English");
  EXPECT_EQ(ExitCode(third), 0u);
  EXPECT_EQ(GetForegroundWindow(), box);
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
  EXPECT_EQ(ExitCode(first), 0u);
}

// The package folder is not three levels below the system directory, so InitInstance returns
// before any frame class is registered or window made; no window of the uninstall class may exist.
TEST_F(SetupAppTest, TheUninstallSwitchEndsSilentlyOutsideItsInstalledPlace) {
  HANDLE setup = Start(u"-uninstall");
  EXPECT_EQ(ExitCode(setup), 0u);
  for (const auto& w : automation::ListWindows()) EXPECT_NE(w.className, u"K7DUNE SFP WNDCLASS_UNI");
}

// Dropping four segments from C:\Windows\System32\KORLA\KVT30\Uninstall\setup.exe leaves
// C:\Windows\System32, which the test needs to be the machine's system directory. The two modes
// use separate mutexes, so the installer keeps running.
TEST_F(SetupAppTest, TheUninstallerRunsThreeLevelsBelowTheSystemFolderBesideAnInstaller) {
  constexpr char16_t kUninstallerFolder[] = u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall";
  std::filesystem::create_directories(machine_.Host(kUninstallerFolder));
  std::filesystem::copy_file(machine_.Host(PackagePath(u"setup.exe")), machine_.Host(std::u16string(kUninstallerFolder) + u"\\setup.exe"));
  std::filesystem::copy_file(machine_.Host(PackagePath(u"SetupCFG.xml")), machine_.Host(std::u16string(kUninstallerFolder) + u"\\SetupCFG.xml"));
  HANDLE installer = Start(u"");
  ASSERT_NE(FrameOf(installer), nullptr);
  // The capitalised switch must still select uninstall mode, since the frame looked for has the
  // uninstall class.
  HANDLE uninstaller = Start(u"-Uninstall", std::u16string(kUninstallerFolder) + u"\\setup.exe");
  HWND frame = WindowOf(uninstaller, u"K7DUNE SFP WNDCLASS_UNI");
  ASSERT_NE(frame, nullptr);
  CloseConfirmed(uninstaller, frame);
  EXPECT_TRUE(Running(installer));
}

// With the machine reporting no administrator rights, setup must show the rights message and end
// with code 0 after OK.
TEST_F(SetupAppTest, ANonAdministratorIsToldAndTheProgramEnds) {
  auto facts = Facts();
  facts.administrator = false;
  SetFacts(facts);
  HANDLE setup = Start(u"");
  HWND box = MessageBoxOf(setup);
  ASSERT_NE(box, nullptr);
  const auto message = automation::ReadMessageBox(box);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text, u"You must have administrator rights to install driver.");
  KeepPicture(box, "not-administrator-enus.png");
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
  EXPECT_EQ(ExitCode(setup), 0u);
}

// After message 1051 the choice page must hide and the close box turn grey. A posted WM_CLOSE is
// then refused, and a repeated 1051 must leave the process running.
TEST_F(SetupAppTest, TheWifiProgramsFinishMessageGoesOnToTheSearchWhereTheFrameCannotClose) {
  HANDLE setup = Start(u"");
  HWND frame = FrameOf(setup);
  ASSERT_NE(frame, nullptr);
  const auto choice = automation::ReadControl(frame, kInstallButton);
  ASSERT_TRUE(choice && choice->visible);
  ASSERT_TRUE(PostMessageW(frame, 1051, 0, 0));
  ASSERT_TRUE(automation::Settle(frame));
  EXPECT_FALSE(automation::ReadControl(frame, kInstallButton)->visible) << "the choice page is hidden";
  // ClickCloseBox returning false is taken to mean that the close box is disabled.
  EXPECT_FALSE(automation::ClickCloseBox(frame)) << "the close box is grey";
  ASSERT_TRUE(PostMessageW(frame, WM_CLOSE, 0, 0));
  // The refusal changes no window, so the test waits for the debug log line instead.
  EXPECT_TRUE(WaitForDebugText("now cannot exit"));
  ASSERT_TRUE(automation::Settle(frame));
  EXPECT_TRUE(Running(setup));
  // A second finish message, now searching, changes nothing.
  ASSERT_TRUE(PostMessageW(frame, 1051, 0, 0));
  ASSERT_TRUE(automation::Settle(frame));
  EXPECT_TRUE(Running(setup));
}

// Helpers that rewrite the package config, store a language under HKLM and read back the close
// question, ending each run with OK.
class SetupLanguageTest : public SetupAppTest {
 protected:
  // Offers Arabic and Hebrew too, with the Simplified Chinese module's texts.
  void OfferRightToLeftLanguages() {
    const auto config = machine_.Host(PackagePath(u"SetupCFG.xml"));
    std::ifstream in(config, std::ios::binary);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Both new IDs name the Simplified Chinese module, so both questions use its text; only the
    // reading flags can differ.
    const std::string modules = "<source_dll ID=\"Arabic\">%Systembit%\\KVT30Setupzhcn.dll</source_dll>"
                                "<source_dll ID=\"Hebrew\">%Systembit%\\KVT30Setupzhcn.dll</source_dll></DLL_SETUP>";
    // 12 is the length of "</DLL_SETUP>"; `modules` ends with that tag again, so the new entries
    // land inside the element.
    xml.replace(xml.find("</DLL_SETUP>"), 12, modules);
    std::ofstream(config, std::ios::binary | std::ios::trunc) << xml;
  }
  void StoreLanguage(std::u16string_view language) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KORLA QX-T7730N Series", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string value(language);
    // The byte count includes the terminating null: for "English" it is (7 + 1) * 2 = 16.
    RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>((value.size() + 1) * 2));
    RegCloseKey(key);
  }
  // The question the close box asks, and its reading flags; a picture of it
  // is kept under `picture` when given.
  std::pair<std::u16string, UINT> CloseQuestion(const std::u16string& arguments, const char* picture = nullptr) {
    HANDLE setup = Start(arguments);
    HWND frame = FrameOf(setup);
    // Failures come back as marker texts rather than assertions, which cannot return a value here.
    // The caller's EXPECT_EQ then shows which step failed, and the loop goes on.
    if (!frame || !automation::ClickCloseBox(frame)) return {u"<no frame>", 0};
    HWND box = MessageBoxOf(setup);
    const auto question = box ? automation::ReadMessageBox(box) : std::nullopt;
    if (!question) return {u"<no question>", 0};
    if (picture) KeepPicture(box, picture);
    EXPECT_TRUE(automation::AnswerMessageBox(box, IDOK));
    EXPECT_EQ(ExitCode(setup), 0u);
    // Only the right-to-left reading and right-alignment bits are returned, so other box flags do
    // not affect the comparison.
    return {question->text, question->flags & (MB_RTLREADING | MB_RIGHT)};
  }
};

TEST_F(SetupLanguageTest, TheRunsLanguageModuleGivesTheTextsAndReadingOrder) {
  constexpr char16_t kConfirmExitZhcn[] = u"确定要退出 QX-T7730N Series 安装向导吗？";
  constexpr UINT kRightToLeft = MB_RTLREADING | MB_RIGHT;
  OfferRightToLeftLanguages();
  // `stored` is the language written under HKLM, with empty meaning none; `pictureModule` says
  // whether Tilvex64.dll stays in the package.
  const struct {
    LANGID ui;
    std::u16string arguments;
    bool pictureModule;
    std::u16string_view stored;
    std::u16string_view text;
    UINT flags;
    const char* picture;
  } cases[] = {
      {0x0409, u"-install -Languange Simplified_Chinese", true, u"", kConfirmExitZhcn, 0, "confirm-exit-zhcn.png"},
      {0x0804, u"", true, u"", kConfirmExitZhcn, 0, nullptr},
      {0x0804, u"", true, u"English", kConfirmExit, 0, nullptr},  // the stored language wins
      {0x0409, u"-install -Languange Arabic", false, u"", kConfirmExitZhcn, kRightToLeft, "confirm-exit-arabic.png"},
      {0x0409, u"-install -Languange Hebrew", false, u"", kConfirmExitZhcn, 0, nullptr},
      // Without the picture module no language module loads: the program's own texts serve.
      {0x0409, u"-install -Languange Simplified_Chinese", false, u"", kConfirmExit, 0, nullptr},
  };
  for (const auto& c : cases) {
    auto facts = Facts();
    facts.uiLanguage = c.ui;
    SetFacts(facts);
    // Tilvex64.dll is moved out to the machine root for this case and moved back afterwards, so
    // later cases find it again.
    if (!c.pictureModule) std::filesystem::rename(machine_.Host(PackagePath(u"Tilvex64.dll")), machine_.root() / "Tilvex64.dll");
    // Deleting the key first keeps a language stored by an earlier case out of this one.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\KORLA QX-T7730N Series");
    if (!c.stored.empty()) StoreLanguage(c.stored);
    // Each char16_t is narrowed to a char to label a failure with the case's switches.
    EXPECT_EQ(CloseQuestion(c.arguments, c.picture), std::make_pair(std::u16string(c.text), c.flags))
        << std::string(c.arguments.begin(), c.arguments.end());
    if (!c.pictureModule) std::filesystem::rename(machine_.root() / "Tilvex64.dll", machine_.Host(PackagePath(u"Tilvex64.dll")));
  }
}

}  // namespace
}  // namespace setup::testing
