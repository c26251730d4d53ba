// The installer's first pages as a person uses them: options by model,
// agreement, licence, user guide, language change, and Install for USB,
// network and a new wireless network.
#include "setup/program/setup_app_fixture.h"

#include "platform/kernel/text.h"
#include "platform/registry/registry.h"

namespace setup::testing {
namespace {

// Control ids that the tests look up through automation::ReadControl, Click and ChooseItem.
// kLicenceText and kBack are read on the licence window; the others are on the setup frame.
constexpr int kLanguageList = 1000;
constexpr int kModelList = 1010;
constexpr int kUsb = 1011;
constexpr int kNetwork = 1012;
constexpr int kNewNetwork = 1013;
constexpr int kUserGuide = 1008;
constexpr int kAgree = 1003;
constexpr int kLicenceLink = 1042;
constexpr int kLicenceText = 1015;
constexpr int kBack = 1016;
constexpr int kLanguageLabel = 1039;

// Each test starts one setup process through StartFrame. setup_ keeps its handle, which
// OtherWindow, MessageText and the exit-code checks use to find that process's windows.
class SetupPagesTest : public SetupAppTest {
 protected:
  // Starts setup and waits for its first page.
  HWND StartFrame(const std::u16string& arguments = u"") {
    // EXPECT_NE only records a failure, so a caller still gets nullptr back when no choice page
    // appears and must ASSERT on it itself.
    setup_ = Start(arguments);
    HWND frame = ChoicePageOf(setup_);
    EXPECT_NE(frame, nullptr);
    return frame;
  }
  // A control that cannot be read counts as hidden, so asking about an option the page never
  // created gives false rather than failing.
  static bool Visible(HWND frame, int id) {
    const auto control = automation::ReadControl(frame, id);
    return control && control->visible;
  }
  static bool Enabled(HWND frame, int id) { return IsWindowEnabled(automation::ReadControl(frame, id)->handle); }
  static std::u16string Text(HWND window, int id) {
    const auto control = automation::ReadControl(window, id);
    return control ? control->text : u"<none>";
  }
  // A window of the process other than the frame (the licence window, a message box).
  HWND OtherWindow(HWND frame) {
    // Polls until the process shows any visible window besides the frame, keeping whichever match
    // the list yields last. It returns nullptr if none appears within WaitFor's default time.
    HWND found = nullptr;
    automation::WaitFor([&] {
      for (const auto& w : automation::ListWindows())
        if (w.processId == GetProcessId(setup_) && w.visible && w.handle != frame) found = w.handle;
      return found != nullptr;
    });
    return found;
  }
  // Gives "<no message>" when no box is found or it cannot be read, so the comparison fails with a
  // readable value.
  std::u16string MessageText() {
    HWND box = MessageBoxOf(setup_);
    const auto content = box ? automation::ReadMessageBox(box) : std::nullopt;
    return content ? content->text : u"<no message>";
  }
  // Stays nullptr until StartFrame runs.
  HANDLE setup_ = nullptr;
};

TEST_F(SetupPagesTest, TheOptionsFollowTheChosenModelsType) {
  // The three models are inserted after the existing one, so the original model stays first and is
  // the selection the next checks expect.
  EditConfig("<Model_Info type=\"3\">KORLA QX-T7730N Series</Model_Info>",
             "<Model_Info type=\"3\">KORLA QX-T7730N Series</Model_Info><Model_Info type=\"1\">KORLA USB Only</Model_Info>"
             "<Model_Info type=\"2\">KORLA No Wireless</Model_Info><Model_Info type=\"01\">KORLA Other</Model_Info>");
  HWND frame = StartFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Text(frame, kModelList), u"KORLA QX-T7730N Series");
  KeepPicture(frame, "install-choice-enus.png");
  const struct {
    std::u16string_view model;
    bool network, newNetwork;
  } cases[] = {
      {u"KORLA USB Only", false, false},
      {u"KORLA No Wireless", true, false},
      {u"KORLA Other", true, true},
      {u"KORLA QX-T7730N Series", true, true},
  };
  // Per the cases, type 1 shows only USB, type 2 adds network, and types 3 and 01 show both
  // network options. Every change of model must put the USB choice back to checked. The last case
  // returns to the first model.
  for (const auto& c : cases) {
    ASSERT_TRUE(automation::ChooseItem(frame, kModelList, c.model));
    ASSERT_TRUE(automation::Settle(frame));
    EXPECT_TRUE(Visible(frame, kUsb));
    EXPECT_EQ(Visible(frame, kNetwork), c.network) << korla::text::Utf16ToUtf8(c.model);
    EXPECT_EQ(Visible(frame, kNewNetwork), c.newNetwork) << korla::text::Utf16ToUtf8(c.model);
    EXPECT_EQ(automation::ReadControl(frame, kUsb)->check, BST_CHECKED) << "USB is chosen again";
  }
}

TEST_F(SetupPagesTest, TheAgreementBoxEnablesInstall) {
  HWND frame = StartFrame();
  ASSERT_NE(frame, nullptr);
  // Install starts enabled; each click on the agreement box toggles it, so two clicks bring the
  // page back to its start.
  EXPECT_TRUE(Enabled(frame, kInstallButton));
  ASSERT_TRUE(automation::Click(frame, kAgree));
  ASSERT_TRUE(automation::Settle(frame));
  EXPECT_FALSE(Enabled(frame, kInstallButton));
  KeepPicture(frame, "install-choice-disagreed-enus.png");
  ASSERT_TRUE(automation::Click(frame, kAgree));
  ASSERT_TRUE(automation::Settle(frame));
  EXPECT_TRUE(Enabled(frame, kInstallButton));
}

TEST_F(SetupPagesTest, TheLicenceShowsUtf16AnsiAndEmptyFilesAndBackClosesIt) {
  HWND frame = StartFrame();
  ASSERT_NE(frame, nullptr);
  const struct {
    std::string bytes;
    std::u16string_view text;
    const char* picture;
  } cases[] = {
      {std::string("\xFF\xFE" "L\0i\0c\0e\0n\0c\0e\0 \0\xAC\x20", 20), u"Licence \u20AC", "licence-enus.png"},
      {"Licence caf\xE9", u"Licence caf\u00E9", nullptr},
      {"", u"", nullptr},
  };
  for (const auto& c : cases) {
    // The file is rewritten before each click, so each case expects the licence window to read the
    // file anew on every opening.
    WriteFile(PackagePath(u"Licence\\Licence_enus.txt"), c.bytes);
    ASSERT_TRUE(automation::Click(frame, kLicenceLink));
    HWND licence = OtherWindow(frame);
    ASSERT_NE(licence, nullptr);
    EXPECT_EQ(Text(licence, kLicenceText), c.text);
    EXPECT_TRUE(automation::ReadControl(licence, kLicenceText)->style & ES_READONLY);
    if (c.picture) KeepPicture(licence, c.picture);
    ASSERT_TRUE(automation::Click(licence, kBack));
    // Back only has to hide the window; the next case's click opens it again.
    ASSERT_TRUE(automation::WaitFor([&] { return !IsWindowVisible(licence); }));
  }
  // With the licence file gone, a click must open no window. Settle first gives a late window time
  // to appear before the list is checked.
  std::filesystem::remove(machine_.Host(PackagePath(u"Licence\\Licence_enus.txt")));
  ASSERT_TRUE(automation::Click(frame, kLicenceLink));
  ASSERT_TRUE(automation::Settle(frame));
  for (const auto& w : automation::ListWindows())
    EXPECT_FALSE(w.processId == GetProcessId(setup_) && w.visible && w.handle != frame) << "a missing licence opens nothing";
}

TEST_F(SetupPagesTest, TheSimplifiedChineseLicenceWindow) {
  // "许可协议" in UTF-16 with its byte-order mark.
  WriteFile(PackagePath(u"Licence\\Licence_zhcn.txt"), std::string("\xFF\xFE\xB8\x8B\xEF\x53\x4F\x53\xAE\x8B", 10));
  // The arguments start setup in Simplified Chinese, so the licence window's heading (id 1014) and
  // its Back button are checked in that language.
  HWND frame = StartFrame(u"-install -Languange Simplified_Chinese");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(automation::Click(frame, kLicenceLink));
  HWND licence = OtherWindow(frame);
  ASSERT_NE(licence, nullptr);
  EXPECT_EQ(Text(licence, 1014), u"请仔细阅读以下许可协议。安装前必须接受该协议。");
  EXPECT_EQ(Text(licence, kBack), u"返回");
  KeepPicture(licence, "licence-zhcn.png");
  ASSERT_TRUE(automation::Click(licence, kBack));
  ASSERT_TRUE(automation::WaitFor([&] { return !IsWindowVisible(licence); }));
}

TEST_F(SetupPagesTest, TheUserGuideOfTheLanguageOrOfIsraelOpens) {
  // The Israel entry is pointed at a new file so the two cases open different guides. With English
  // chosen, UI language 0x0409 opens the English guide and 0x040D opens the Israel entry's file.
  EditConfig("<source_doc ID=\"Israel\">Manual\\UserGuide_enus.pdf</source_doc>",
             "<source_doc ID=\"Israel\">Manual\\UserGuide_he.pdf</source_doc>");
  WriteFile(PackagePath(u"Manual\\UserGuide_he.pdf"), "guide");
  const struct {
    LANGID ui;
    std::string opened;
  } cases[] = {
      {0x0409, "ShellExecute open C:\\KVT30 Package\\Manual\\UserGuide_enus.pdf"},
      {0x040D, "ShellExecute open C:\\KVT30 Package\\Manual\\UserGuide_he.pdf"},
  };
  for (const auto& c : cases) {
    // The facts are set before StartFrame, so each new process starts with the case's UI language.
    // CloseConfirmed ends it before the next case.
    auto facts = Facts();
    facts.uiLanguage = c.ui;
    SetFacts(facts);
    HWND frame = StartFrame(u"-install -Languange English");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(automation::Click(frame, kUserGuide));
    EXPECT_TRUE(WaitForDebugText(c.opened));
    CloseConfirmed(setup_, frame);
  }
  auto facts = Facts();
  facts.uiLanguage = 0x0409;
  SetFacts(facts);
  // With the English guide removed, the click shows a message box instead of a ShellExecute line
  // in the debug log.
  std::filesystem::remove(machine_.Host(PackagePath(u"Manual\\UserGuide_enus.pdf")));
  HWND frame = StartFrame(u"-install -Languange English");
  ASSERT_TRUE(automation::Click(frame, kUserGuide));
  EXPECT_EQ(MessageText(), u"The user guide does not exist!");
}

TEST_F(SetupPagesTest, ChoosingAnotherLanguageStartsANewSetupInIt) {
  HWND frame = StartFrame();
  ASSERT_NE(frame, nullptr);
  // Choosing a language ends this process with exit code 0 and logs a new command line with the
  // same -install arguments and the chosen language.
  ASSERT_TRUE(automation::ChooseItem(frame, kLanguageList, u"Simplified_Chinese"));
  EXPECT_EQ(ExitCode(setup_), 0u);
  EXPECT_TRUE(WaitForDebugText("setup.exe\" -install -Languange Simplified_Chinese "));
  // The relaunched window is found by its class, since the test did not start that process.
  // WaitFor then polls until the label shows the new language.
  HWND relaunched = automation::WaitForWindow(kInstallerClass, nullptr);
  ASSERT_NE(relaunched, nullptr);
  ASSERT_TRUE(automation::WaitFor([&] { return Text(relaunched, kLanguageLabel) == u"安装语言："; }));
  EXPECT_EQ(Text(relaunched, kLanguageList), u"Simplified_Chinese");
  KeepPicture(relaunched, "install-choice-zhcn.png");
  DWORD pid = 0;
  GetWindowThreadProcessId(relaunched, &pid);
  // The handle goes into processes_ alongside the others the fixture keeps, and CloseConfirmed
  // then closes the new setup.
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
  ASSERT_NE(process, nullptr);
  processes_.push_back(process);
  CloseConfirmed(process, relaunched);
}

TEST_F(SetupPagesTest, AStoredLanguageLocksTheList) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KORLA QX-T7730N Series", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string english = u"English";
  // The size is in bytes and counts the terminating zero: (7 + 1) * 2 = 16.
  RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(english.c_str()), static_cast<DWORD>((english.size() + 1) * 2));
  RegCloseKey(key);
  // With a Language value stored under the product key, the list shows that entry in the UI
  // language's wording and is disabled.
  auto facts = Facts();
  facts.uiLanguage = 0x0804;
  SetFacts(facts);
  HWND frame = StartFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Text(frame, kLanguageList), u"英文");
  EXPECT_FALSE(Enabled(frame, kLanguageList));
}

TEST_F(SetupPagesTest, InstallChecksTheDiskAndThePackage) {
  auto facts = Facts();
  // 200 * 1048576 - 1048576 / 10 = 209715200 - 104857 = 209610343 bytes, just under 200 MiB, which
  // is enough to bring up the disk-space message.
  facts.diskFreeBytes = 200ull * 1024 * 1024 - 1024 * 1024 / 10;
  SetFacts(facts);
  HWND frame = StartFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(automation::Click(frame, kInstallButton));
  HWND box = MessageBoxOf(setup_);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(automation::ReadMessageBox(box)->text, u"C:Disk limit space, installation need 200M disk space.");
  KeepPicture(box, "disk-space-enus.png");
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
  ASSERT_TRUE(automation::Settle(frame));
  // After the disk warning the choice page stays. A missing printer INF is different: it ends
  // setup with a warning icon and exit code 1.
  EXPECT_TRUE(Visible(frame, kInstallButton)) << "the page stays";

  std::filesystem::remove(machine_.Host(PackagePath(u"Driver\\KVT30.inf")));
  ASSERT_TRUE(automation::Click(frame, kInstallButton));
  box = MessageBoxOf(setup_);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(automation::ReadMessageBox(box)->text, u"KVT30.infdonot exist");
  EXPECT_TRUE(automation::ReadMessageBox(box)->flags & MB_ICONWARNING);
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
  EXPECT_EQ(ExitCode(setup_), 1u);
}

TEST_F(SetupPagesTest, InstallForUsbWithoutAPrinterAsksFirst) {
  HWND frame = StartFrame();
  ASSERT_NE(frame, nullptr);
  // No printer is attached, so Install asks first. No keeps the choice page; Yes moves to the
  // install page, where the close box no longer works.
  ASSERT_TRUE(automation::Click(frame, kInstallButton));
  HWND box = OtherWindow(frame);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(automation::ReadMessageBox(box)->text, u"No printer was found. Do you want to continue the installation?");
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDNO));
  ASSERT_TRUE(automation::Settle(frame));
  EXPECT_TRUE(Visible(frame, kInstallButton));
  ASSERT_TRUE(automation::Click(frame, kInstallButton));
  box = OtherWindow(frame);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDYES));
  ASSERT_TRUE(automation::Settle(frame));
  EXPECT_FALSE(Visible(frame, kInstallButton));
  EXPECT_FALSE(automation::ClickCloseBox(frame)) << "installing: the close box is grey";
}

TEST_F(SetupPagesTest, ANewNetworkRunsTheWifiProgramWithCaptionAndLanguageThenSearches) {
  const struct {
    std::string caption;
    std::vector<std::string> arguments;
  } cases[] = {
      {"KORLA QX-T7730N Series Wireless Setup", {"KORLA QX-T7730N Series Wireless Setup", "English"}},
      {"Tool\" \"x", {"Tool\" \"x", "English"}},  // a quote adds no argument
  };
  // EditConfig replaces exact text and the edits carry over from case to case, so previous tracks
  // the CallInfo text now in the config.
  std::string previous = "KORLA QX-T7730N Series Wireless Setup";
  for (const auto& c : cases) {
    EditConfig("<CallInfo>" + previous + "</CallInfo>", "<CallInfo>" + c.caption + "</CallInfo>");
    previous = c.caption;
    // The program installed at x64\Aerobind.exe writes the arguments it gets, one per line, to
    // C:\wifi-arguments.txt. The caption from CallInfo comes first and the language second, even
    // when the caption holds quotes.
    ASSERT_TRUE(korla::kernel::InstallProgram(WIFI_STANDIN, PackagePath(u"x64\\Aerobind.exe")));
    HWND frame = StartFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(automation::Click(frame, kNewNetwork));
    ASSERT_TRUE(automation::Click(frame, kInstallButton));
    // Searching is reached once the system menu can be read and Install is hidden.
    ASSERT_TRUE(automation::WaitFor([&] { return !automation::ReadSystemMenu(frame).empty() && !Visible(frame, kInstallButton); }));
    ASSERT_TRUE(automation::Settle(frame));
    EXPECT_FALSE(automation::ClickCloseBox(frame)) << "searching: the close box is grey";
    std::ifstream in(machine_.Host(u"C:\\wifi-arguments.txt"));
    std::vector<std::string> arguments;
    for (std::string line; std::getline(in, line);) arguments.push_back(line);
    EXPECT_EQ(arguments, c.arguments);
    // Ending the process with code 0 makes ExitCode read 0 before the next case starts a new one.
    TerminateProcess(setup_, 0);
    EXPECT_EQ(ExitCode(setup_), 0u);
  }
}

}  // namespace
}  // namespace setup::testing
