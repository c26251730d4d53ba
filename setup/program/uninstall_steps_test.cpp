// The uninstall thread's work on a machine an installation left: what each
// road removes, what it leaves, the progress it reports, and the
// configurations that must not make it remove anything of the system.
#include "setup/program/uninstall_steps.h"

#include <gtest/gtest.h>

#include "setup/program/uninstall_fixture.h"
#include "setup/program/uninstall_paths.h"

namespace setup::testing {
namespace {

constexpr char16_t kPrinter0[] = u"KORLA QX-T7730N Series 0000";
constexpr char16_t kPrinter1[] = u"KORLA QX-T7730N Series 0001";

TEST(UninstallPathsTest, OnlyTextsBelowTheirBaseAreDescendants) {
  const struct {
    std::u16string_view text;
    bool descendant;
  } cases[] = {
      {u"\\KORLA", true},          {u"\\KORLA\\KVT30", true}, {u"\\KORLA\\\\KVT30\\", true}, {u"/KORLA", true},
      {u"", false},                {u"\\", false},            {u"\\\\", false},              {u"\\..", false},
      {u"\\..\\Windows", false},   {u"\\KORLA\\..", false},   {u"\\.", false},               {u"\\. .", false},
      {u"KORLA", false},           {u"3\\KORLA", false},      {u"\\C:\\Windows", false},     {u"\\*", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDescendantText(c.text), c.descendant) << korla::text::Utf16ToUtf8(c.text);
}

TEST(UninstallPathsTest, TheBatchDeletesTheProgramUntilItIsGoneThenItself) {
  EXPECT_EQ(SelfDeleteBatchText(u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\setup.exe", u"C:\\Temp\\DelSelf.bat"),
            ":pepeat \n del \"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\setup.exe\" \n"
            " if exist \"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\setup.exe\" goto pepeat \n"
            " del \"C:\\Temp\\DelSelf.bat\"");
}

class UninstallStepsTest : public UninstallFixture {
 protected:
  // Runs the thread's work for the choice; the progress it reported.
  std::vector<int> Run(int removeAll, const std::u16string& printer = u"", int sameDriverCount = 0) {
    std::vector<int> progress;
    UninstallChoice choice{removeAll, printer, sameDriverCount, removeAll ? u"" : kModel, BuildModelList()};
    UninstallSteps steps(std::move(choice), [&](int percent) { progress.push_back(percent); });
    steps.Run();
    return progress;
  }
  // What a complete removal leaves of an installation: the files and keys
  // the removal is not asked to take.
  static std::set<std::u16string> ExpectedRemains() {
    return {
        // The help file in the driver's folder.
        u"file c/Windows/System32/spool/drivers/x64/3/KVT30enus.chm",
        // The 32-bit copy of the product key on a printer-only model.
        u"key HKLM\\Software\\Wow6432Node",
        u"key HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series",
        u"key HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series =Language",
        u"key HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series =Suffix",
        // Parents the installation made: the list of installed programs, the spooler's monitors.
        u"key HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
        u"key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors",
        // The spooler's service state, from its stop and start around the file removal.
        u"key HKLM\\SYSTEM\\CurrentControlSet\\Services",
        u"key HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler",
        u"key HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status",
        u"key HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status =CurrentState",
        u"key HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status =Since",
    };
  }
};

TEST_F(UninstallStepsTest, ABatchPathOutsideTheAnsiCodePageWritesNoBatch) {
  EXPECT_EQ(SelfDeleteBatchText(u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\setup.exe", u"C:\\Users\\\u674e\\DelSelf.bat"), std::nullopt);
  EXPECT_EQ(SelfDeleteBatchText(u"C:\\\u0416\\setup.exe", u"C:\\Temp\\DelSelf.bat"), std::nullopt);
  EXPECT_EQ(SelfDeleteBatchText(u"C:\\Caf\u00e9\\setup.exe", u"C:\\Temp\\DelSelf.bat"),
            ":pepeat \n del \"C:\\Caf\xe9\\setup.exe\" \n if exist \"C:\\Caf\xe9\\setup.exe\" goto pepeat \n del \"C:\\Temp\\DelSelf.bat\"");
}

TEST_F(UninstallStepsTest, RemovingEverythingLeavesOnlyWhatIsNotAskedFor) {
  const Snapshot before = Take();
  Install({kPrinter0, kPrinter1});
  const Snapshot installed = Take();
  ASSERT_TRUE(installed.printers.contains(kPrinter1));
  ASSERT_TRUE(installed.drivers.contains(kModel));
  ASSERT_TRUE(installed.files.contains(u"c/Windows/System32/KORLA/KVT30/Uninstall/setup.exe"));
  ASSERT_TRUE(installed.files.contains(u"c/Program Files/KORLA/KVT30/SetupCFG.xml"));

  EXPECT_EQ(Run(1), (std::vector<int>{5, 20, 30, 40, 50, 60, 75, 80, 100}));
  const Snapshot after = Take();
  // The other maker's driver and printer, though their names hold the model's, stay.
  EXPECT_EQ(Lost(before, after), std::set<std::u16string>{});
  EXPECT_EQ(Added(before, after), ExpectedRemains());
}

TEST_F(UninstallStepsTest, RemovingOnePrinterTakesOnlyThatOneByItsWholeName) {
  // Quoted carelessly, the name would hand the removal command a second printer.
  const std::u16string chosen = u"KORLA QX-T7730N Series \" /n \"KORLA QX-T7730N Series 0000";
  Install({kPrinter0, chosen});
  const Snapshot installed = Take();
  ASSERT_TRUE(installed.printers.contains(chosen));

  EXPECT_EQ(Run(0, chosen, 2), (std::vector<int>{5, 20, 50, 80, 100}));
  const Snapshot after = Take();
  const std::u16string printerKey = u"key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + chosen;
  for (const std::u16string& lost : Lost(installed, after))
    EXPECT_TRUE(lost == u"printer " + chosen || lost.starts_with(printerKey)) << korla::text::Utf16ToUtf8(lost);
  EXPECT_FALSE(after.printers.contains(chosen));
  EXPECT_TRUE(after.printers.contains(kPrinter0));
}

// Texts of SetupCFG.xml beside the uninstaller that would make a careless
// removal take the system's folders, the driver directory or other devices.
struct ConfigEdit {
  std::string_view from, to;
};
const ConfigEdit kDangerousConfigurations[] = {
    {"<Dir>\\KORLA</Dir>\n      <Dir>\\KVT30</Dir>", "<Dir>\\</Dir>"},
    {"<Dir>\\KORLA</Dir>\n      <Dir>\\KVT30</Dir>", "<Dir>\\..</Dir>"},
    {"<Dir>\\KORLA</Dir>\n      <Dir>\\KVT30</Dir>", "<Dir>\\..\\Windows</Dir>"},
    {"<Dir>\\KORLA</Dir>\n      <Dir>\\KVT30</Dir>", "<Dir></Dir>"},
    {"<Dir>\\KORLA</Dir>\n      <Dir>\\KVT30</Dir>", "<Dir>\\KORLA</Dir><Dir>\\..\\..</Dir>"},
    {"3\\KORLA</Store_Info>", "\\3</Store_Info>"},
    {"3\\KORLA</Store_Info>", "\\</Store_Info>"},
    {"3\\KORLA</Store_Info>", "\\3\\..\\..</Store_Info>"},
    {"<USB_Info ID=\"KORLA QX-T7730N Series\">USB\\VID_ABCD&amp;PID_0001</USB_Info>", "<USB_Info ID=\"KORLA QX-T7730N Series\">USB</USB_Info>"},
    {"<USB_Info ID=\"KORLA QX-T7730N Series\">USB\\VID_ABCD&amp;PID_0001</USB_Info>", "<USB_Info ID=\"KORLA QX-T7730N Series\"></USB_Info>"},
    {"<Flag ID=\"KORLA QX-T7730N Series\">USBPRINT\\KORLAQX-T7730N</Flag>", "<Flag ID=\"KORLA QX-T7730N Series\">USBPRINT</Flag>"},
    {"<Type>0</Type>", "<Type>1</Type></MultiFunc><ScannerHID><ScannerInfo ID=\"KORLA QX-T7730N Series\">USB</ScannerInfo></ScannerHID>"
                       "<DEVICEFLAG><Flag ID=\"KORLA QX-T7730N Series\"></Flag></DEVICEFLAG><MultiFunc>"},
};

class DangerousConfigurationTest : public UninstallStepsTest, public ::testing::WithParamInterface<ConfigEdit> {};

TEST_P(DangerousConfigurationTest, RemovesNothingOfTheSystem) {
  EditConfig(GetParam().from, GetParam().to);
  const Snapshot before = Take();
  Install({kPrinter0});
  Run(1);
  EXPECT_EQ(Lost(before, Take()), std::set<std::u16string>{});
}

INSTANTIATE_TEST_SUITE_P(Guards, DangerousConfigurationTest, ::testing::ValuesIn(kDangerousConfigurations));

}  // namespace
}  // namespace setup::testing
