// The rules of the install sequence: the progress bar, the road by system,
// the driver records' lists and names, and the scanner list and folder.
#include <gtest/gtest.h>

#include "setup/operations/package_fixture.h"
#include "setup/program/install/install_page.h"
#include "setup/program/install/steps/install_sequence.h"
#include "setup/program/shared/model_roads.h"
#include "setup/program/shared/scanner_infs.h"

namespace setup::testing {
namespace {

// TimerProgress steps by 3 below 20 (0→3, 19→22), by 2 from 20 to 59 (20→22, 59→61) and by 1 from
// 60 (60→61), never past 95. A value already at 95 or 100 stays put. PostedProgress keeps the
// larger of the shown and posted values, so a post of 25 after 29 leaves 29.
TEST(InstallProgressTest, TheTimerCreepsUpTo95AndPostedValuesOnlyRaiseTheBar) {
  const struct {
    int shown, afterTick;
  } ticks[] = {{0, 3}, {18, 21}, {19, 22}, {20, 22}, {58, 60}, {59, 61}, {60, 61}, {94, 95}, {95, 95}, {100, 100}};
  for (const auto& t : ticks) EXPECT_EQ(TimerProgress(t.shown), t.afterTick) << t.shown;
  int shown = 0;
  while (shown < 95) shown = TimerProgress(shown);
  EXPECT_EQ(shown, 95);  // the timer alone never passes 95
  const struct {
    int shown, posted, after;
  } posts[] = {{29, 25, 29}, {29, 29, 29}, {29, 30, 30}, {95, 100, 100}, {100, 95, 100}};
  for (const auto& p : posts) EXPECT_EQ(PostedProgress(p.shown, p.posted), p.after) << p.shown << " " << p.posted;
}

// IsWindows7Road is false only for ids 7 to 10, 12 and 14, and true for 0, 11, 13, 15 and up. Id
// 13 takes that road without removing packages by DIFx.
TEST(InstallRoadTest, EarlierSystemsTakeTheirRoadAndEveryOtherIdTheWindows7One) {
  const struct {
    UINT id;
    bool windows7, difxRemoval;
  } cases[] = {{0, true, true},    {7, false, false}, {8, false, false}, {9, false, false}, {10, false, false},
               {11, true, true},   {12, false, false}, {13, true, false}, {14, false, false}, {15, true, true},
               {17, true, true},   {19, true, true},  {20, true, true},  {99, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsWindows7Road(c.id), c.windows7) << c.id;
    EXPECT_EQ(RemovesDriverPackagesByDifx(c.id), c.difxRemoval) << c.id;
  }
}

// Each "#" becomes a NUL and the list gets one more NUL at its end, so "" gives two NULs.
TEST(DriverRecordTextsTest, DependentFilesBecomeAListAndFaxPrintersTakeTheChosenPrintersNumber) {
  using namespace std::string_literals;
  const struct {
    std::u16string_view text;
    std::u16string list;
  } lists[] = {{u"a.dll#b.dll#c.ini", u"a.dll\0b.dll\0c.ini\0\0"s},
               {u"a.dll", u"a.dll\0\0"s},
               {u"", u"\0\0"s}};
  for (const auto& l : lists) EXPECT_EQ(DependentFileList(l.text), l.list);

  const struct {
    std::u16string_view fax, chosen, name;
  } names[] = {{u"KORLA Fax", u"KORLA QX-T7730N Series 0003", u"KORLA Fax 0003"},
               {u"KORLA Fax", u"KORLA QX-T7730N Series 0004", u"KORLA Fax 0004"},
               {u"KORLA Fax", u"0007", u"KORLA Fax0007"},
               {u"KORLA Fax", u"", u"KORLA Fax"}};
  // The fax printer keeps the chosen name's last five characters: "0007" is shorter than five and
  // is appended whole with no space.
  for (const auto& n : names) EXPECT_EQ(FaxPrinterName(n.fax, n.chosen), n.name);

  const struct {
    std::u16string address;
    bool fits;
  } addresses[] = {{u"192.0.2.7", true}, {std::u16string(48, u'a'), true}, {std::u16string(49, u'a'), false}, {u"", false}};
  for (const auto& a : addresses) EXPECT_EQ(NetworkAddressFits(a.address), a.fits) << a.address.size();
}

// ConfigEntry{} zeroes both fixed arrays, so copying without a terminator still leaves the texts
// NUL-ended as long as they are shorter than the fields.
ConfigList Entries(std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> entries) {
  ConfigList list;
  for (const auto& [attribute, text] : entries) {
    ConfigEntry entry{};
    std::copy(attribute.begin(), attribute.end(), entry.szAttr);
    std::copy(text.begin(), text.end(), entry.szText);
    list.push_back(entry);
  }
  return list;
}

std::vector<std::u16string> Texts(const ConfigList& list) {
  std::vector<std::u16string> texts;
  for (const auto& entry : list) texts.emplace_back(entry.szText);
  return texts;
}

// Duplicates are judged by text alone and are case-sensitive ("A.inf" and "a.inf" both stay). The
// first entry is kept along with its own id, as the last check shows with "first".
TEST(ScannerListTest, DuplicatesKeepTheirFirstEntryWhateverTheirIds) {
  const struct {
    ConfigList list;
    std::vector<std::u16string> kept;
  } cases[] = {
      {Entries({{u"A", u"a.inf"}, {u"B", u"b.inf"}, {u"C", u"a.inf"}, {u"D", u"c.inf"}, {u"E", u"b.inf"}}),
       {u"a.inf", u"b.inf", u"c.inf"}},
      {Entries({{u"A", u"A.inf"}, {u"A", u"a.inf"}}), {u"A.inf", u"a.inf"}},
      {Entries({{u"A", u"x.inf"}, {u"B", u"x.inf"}, {u"C", u"x.inf"}}), {u"x.inf"}},
      {Entries({{u"A", u"x.inf"}}), {u"x.inf"}},
      {Entries({}), {}},
  };
  for (auto c : cases) {
    RemoveDuplicateEntries(c.list);
    EXPECT_EQ(Texts(c.list), c.kept);
  }
  ConfigList ids = Entries({{u"first", u"a.inf"}, {u"second", u"a.inf"}});
  RemoveDuplicateEntries(ids);
  EXPECT_EQ(std::u16string(ids.front().szAttr), u"first");
}

// The leading run stripped is the run of the text's first character, whatever it is, so
// "ScanTool\scan.exe" loses its "S". A text with no backslash after the run gives "".
TEST(ScannerListTest, TheScanApplicationsFolderIsItsFirstLevel) {
  const struct {
    std::u16string_view app, folder;
  } cases[] = {{u"\\ScanTool\\scan.exe", u"ScanTool"}, {u"\\\\ScanTool\\scan.exe", u"ScanTool"},
               {u"ScanTool\\scan.exe", u"canTool"},  // the leading run is that of its first character
               {u"\\scan.exe", u""},                   {u"", u""},
               {u"\\\\\\", u""},                       {u"\\A\\B\\c.exe", u"A"}};
  for (const auto& c : cases) EXPECT_EQ(ScanAppFolderName(c.app), c.folder) << std::string(c.app.begin(), c.app.end());
}

// Languages without their own title, such as German, fall back to the English title.
TEST(HardwareWizardTest, TheWindowTitleFollowsTheUserInterfaceLanguage) {
  EXPECT_EQ(HardwareWizardTitle(u"Simplified_Chinese"), u"找到新的硬件向导");
  EXPECT_EQ(HardwareWizardTitle(u"Russian"), u"Мастер установки нового оборудования");
  EXPECT_EQ(HardwareWizardTitle(u"English"), u"Found New Hardware Wizard");
  EXPECT_EQ(HardwareWizardTitle(u"German"), u"Found New Hardware Wizard");
}

class InstallFolderTest : public PackageTest {};

TEST_F(InstallFolderTest, TheChainEndsWithABackslashAndAFolderTooLongIsNotUsed) {
  // Each Dir level already begins with a backslash and is joined onto Program Files. The chain
  // then gets one trailing backslash.
  LoadConfig(R"(<SERTUP_INFO><CreateFolder><Folder><Dir>\A</Dir><Dir>\B</Dir></Folder></CreateFolder></SERTUP_INFO>)");
  EXPECT_EQ(InstallFolder(u"C:\\Program Files", 130), u"C:\\Program Files\\A\\B\\");
  const std::u16string programFiles = u"C:\\" + std::u16string(121, u'p');
  EXPECT_EQ(InstallFolder(programFiles, 130), programFiles + u"\\A\\B\\");  // 129 characters
  // One more character makes 130, which leaves no room for the terminator in 130.
  EXPECT_EQ(InstallFolder(programFiles + u"q", 130), std::nullopt);
}

}  // namespace
}  // namespace setup::testing
