#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/devmode/fixed_text.h"
#include "ui/dll/print_properties.h"
#include "ui/dll/ui_dll_fixture.h"
#include "ui/paper/paper_tables.h"

namespace korla::ui::testing {
namespace {

using PdevAdjustment = HRESULT(WINAPI*)(HANDLE, ULONG, const DEVMODEW*, ULONG, const VOID*, ULONG,
                                        PrintPropertiesCollection*);

struct Point {
  LONG x, y;
  bool operator==(const Point&) const = default;
};

// Applications ask through the spooler, which hands the question to the driver.
class CapabilitiesTest : public UiDllTest {
 protected:
  CapabilitiesTest() { AddPrinter(u"Office"); }
  DWORD Ask(WORD capability, void* output = nullptr, const DEVMODEW* devmode = nullptr) {
    return static_cast<DWORD>(DeviceCapabilitiesW(u"Office", u"LPT1:", capability, static_cast<LPWSTR>(output), devmode));
  }
  std::vector<std::u16string> Names(WORD capability, std::size_t width) {
    DWORD count = Ask(capability);
    std::vector<WCHAR> buffer(count * width, u'?');
    EXPECT_EQ(Ask(capability, buffer.data()), count);
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < count; ++i) names.emplace_back(&buffer[i * width]);
    return names;
  }
  static DriverDevmode Landscape() {
    DriverDevmode record = DriverRecord();
    record.Public.dmOrientation = DMORIENT_LANDSCAPE;
    return record;
  }
};

TEST_F(CapabilitiesTest, ScalarQueries) {
  const DriverDevmode landscape = Landscape();
  struct Case {
    WORD capability;
    const DEVMODEW* devmode;
    DWORD answer;
  } cases[] = {
      {1, nullptr, DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES |
                       DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_COLLATE},
      {4, nullptr, 762 | (1270u << 16)},   {4, &landscape.Public, 1270 | (762u << 16)},
      {5, nullptr, 2159 | (3556u << 16)},  {5, &landscape.Public, 3556 | (2159u << 16)},
      {6, nullptr, 2},                     {7, nullptr, 1},
      {8, nullptr, 220},                   {9, nullptr, 4844},
      {10, nullptr, 0x401},                {11, nullptr, 0x600},
      {13, nullptr, 2},                    {14, nullptr, 0},
      {15, nullptr, 0},                    {17, nullptr, 90},
      {18, nullptr, 999},                  {19, nullptr, 0},
      {22, nullptr, 1},                    {29, nullptr, 28},
      {30, nullptr, 0},                    {31, nullptr, 0},
      {32, nullptr, 0},                    {20, nullptr, DWORD(-1)},
      {33, nullptr, DWORD(-1)},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.capability, nullptr, c.devmode), c.answer) << "DC " << c.capability;
}

TEST_F(CapabilitiesTest, BinsAndResolutions) {
  WORD bins[2] = {};
  EXPECT_EQ(Ask(6, bins), 2u);
  EXPECT_EQ(bins[0], DMBIN_AUTO);
  EXPECT_EQ(bins[1], DMBIN_MANUAL);
  EXPECT_EQ(Names(12, 24), (std::vector<std::u16string>{u"Automatic", u"Manual Feed"}));
  LONG resolutions[4] = {};
  EXPECT_EQ(Ask(13, resolutions), 2u);
  EXPECT_EQ(std::vector<LONG>(resolutions, resolutions + 4), (std::vector<LONG>{600, 600, 1200, 600}));
  WCHAR files[4] = {u'x', u'x'};
  EXPECT_EQ(Ask(14, files), 0u);
  EXPECT_EQ(files[0], 0);
}

TEST_F(CapabilitiesTest, StandardPapersInTheirOrder) {
  std::vector<WORD> codes(Ask(2));
  ASSERT_EQ(codes.size(), 28u);
  Ask(2, codes.data());
  EXPECT_TRUE(std::equal(codes.begin(), codes.end(), PaperCodes.begin()));

  std::vector<Point> sizes(28);
  EXPECT_EQ(Ask(3, sizes.data()), 28u);
  EXPECT_EQ(sizes[0], (Point{2159, 2794}));
  EXPECT_EQ(sizes[1], (Point{2100, 2970}));
  const DriverDevmode landscape = Landscape();
  Ask(3, sizes.data(), &landscape.Public);
  EXPECT_EQ(sizes[1], (Point{2970, 2100}));

  std::vector<std::u16string> names = Names(16, 64);
  ASSERT_EQ(names.size(), 28u);
  EXPECT_EQ(names[0], u"Letter");
  EXPECT_EQ(names[1], u"A4");
  EXPECT_EQ(names[27], u"Envelope 114 x 162 mm");
  EXPECT_EQ(Names(29, 64), names);
}

TEST_F(CapabilitiesTest, CustomPapersOfTheStoreFollowTheStandardOnes) {
  StoreCustomPaper(u"Ticket", 288, 3000, 5000);
  StoreCustomPaper(u"Card", 289, 2000, 2500);
  ASSERT_EQ(Ask(2), 30u);
  std::vector<WORD> codes(30);
  Ask(2, codes.data());
  EXPECT_EQ(codes[28], 288);
  EXPECT_EQ(codes[29], 289);

  std::vector<Point> sizes(30);
  EXPECT_EQ(Ask(3, sizes.data()), 30u);
  EXPECT_EQ(sizes[28], (Point{1270, 2117}));
  const DriverDevmode landscape = Landscape();
  Ask(3, sizes.data(), &landscape.Public);
  EXPECT_EQ(sizes[28], (Point{2117, 1270}));

  std::vector<std::u16string> names = Names(16, 64);
  ASSERT_EQ(names.size(), 30u);
  EXPECT_EQ(names[28], u"Ticket (127 x 211mm)");
  EXPECT_EQ(names[29], u"Card (84 x 105mm)");
  EXPECT_EQ(Ask(29), 28u);
}

TEST_F(CapabilitiesTest, QueriesLeaveTheSettingsFileAlone) {
  StoreCustomPaper(u"Ticket", 288, 3000, 5000);
  const std::string stored = SettingsFileBytes();
  std::vector<WCHAR> names(30 * 64);
  EXPECT_EQ(Ask(16, names.data()), 29u);
  EXPECT_EQ(SettingsFileBytes(), stored);

  // A damaged file is neither repaired nor replaced by a query.
  const std::string damaged = "not a settings file";
  std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << damaged;
  EXPECT_EQ(Ask(16, names.data()), 28u);
  EXPECT_EQ(Ask(2), 28u);
  EXPECT_EQ(Ask(3, names.data()), 28u);
  EXPECT_EQ(SettingsFileBytes(), damaged);
}

TEST_F(CapabilitiesTest, NamesNeedTheLanguageDll) {
  RemoveInstalled("KVT30enus.dll");
  RemoveInstalled("KVT30zhcn.dll");
  std::vector<WCHAR> names(28 * 64, u'?');
  EXPECT_EQ(Ask(16, names.data()), 0u);
  EXPECT_EQ(names[0], u'?');
  EXPECT_EQ(Ask(12, names.data()), 0u);
  EXPECT_EQ(Ask(16), 28u);
}

TEST_F(CapabilitiesTest, UnknownPrinter) {
  EXPECT_EQ(DeviceCapabilitiesW(u"Missing", nullptr, DC_PAPERS, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

// Outside any property sheet the spooler's and applications' questions are
// answered in the language setup stored: the names the capabilities give and
// the texts of the driver's default record.
TEST_F(UiDllTest, AnswersOutsideASheetSpeakTheStoredLanguage) {
  SetDriverLanguage(u"Simplified_Chinese");
  AddPrinter(u"Office");
  std::vector<WCHAR> bins(2 * 24, u'?');
  ASSERT_EQ(DeviceCapabilitiesW(u"Office", u"LPT1:", DC_BINNAMES, bins.data(), nullptr), 2);
  EXPECT_EQ(std::u16string(&bins[0]), u"自动选择");
  EXPECT_EQ(std::u16string(&bins[24]), u"手动送纸");

  using ConvertDevmode = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);
  std::u16string printer = u"Office";
  DriverDevmode record{};
  LONG size = sizeof record;
  ASSERT_TRUE(Export<ConvertDevmode>("DrvConvertDevMode")(printer.data(), nullptr, &record.Public, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(FieldText(record.Private.FavoriteName), u"默认设置");
  EXPECT_EQ(FieldText(record.Private.Watermark.Name), u"[无水印]");
}

class PdevAdjustmentTest : public UiDllTest {
 protected:
  struct Property {
    std::u16string name;
    PrintPropertyValue value{};
  };
  HRESULT Adjust(std::vector<Property>& properties, const DEVMODEW* devmode) {
    std::vector<PrintNamedProperty> named;
    for (Property& p : properties) named.push_back({p.name.data(), p.value});
    PrintPropertiesCollection collection{static_cast<ULONG>(named.size()), named.data()};
    HRESULT answer = Export<PdevAdjustment>("MxdcGetPDEVAdjustment")(nullptr, 0, devmode, 0, nullptr,
                                                                      sizeof collection, &collection);
    for (std::size_t i = 0; i < named.size(); ++i) properties[i].value = named[i].propertyValue;
    return answer;
  }
  static Property Area(LONG* area, DWORD bytes = 16) {
    Property p{u"MxdcImageableArea", {}};
    p.value.ePropertyType = kPropertyTypeBuffer;
    p.value.value.propertyBlob = {bytes, area};
    return p;
  }
  static Property Integer(std::u16string name, LONG value) {
    Property p{std::move(name), {}};
    p.value.ePropertyType = kPropertyTypeInt32;
    p.value.value.propertyInt32 = value;
    return p;
  }
  std::vector<LONG> AreaFor(const DEVMODEW* devmode) {
    LONG area[4] = {};
    std::vector<Property> properties{Area(area)};
    EXPECT_EQ(Adjust(properties, devmode), S_OK);
    return {area, area + 4};
  }
};

TEST_F(PdevAdjustmentTest, ImageableAreaIsThePageLessFourMillimetres) {
  DriverDevmode record = DriverRecord();
  record.Public.dmPaperSize = DMPAPER_A4;
  EXPECT_EQ(AreaFor(&record.Public), (std::vector<LONG>{4000, 4000, 206000, 293000}));
  record.Public.dmPaperSize = DMPAPER_LETTER;
  EXPECT_EQ(AreaFor(&record.Public), (std::vector<LONG>{4000, 4000, 211900, 275400}));

  StoreCustomPaper(u"Ticket", 288, 3000, 5000);
  record.Public.dmPaperSize = 288;
  EXPECT_EQ(AreaFor(&record.Public), (std::vector<LONG>{4000, 4000, 123000, 207700}));
  record.Public.dmPaperSize = 290;  // not in the store
  EXPECT_EQ(AreaFor(&record.Public), (std::vector<LONG>{4000, 4000, 206000, 293000}));

  // Without the private block and for unknown papers the country decides.
  DEVMODEW foreign = record.Public;
  foreign.dmDriverExtra = 0;
  foreign.dmPaperSize = 288;
  SetCountry(1);
  EXPECT_EQ(AreaFor(&foreign), (std::vector<LONG>{4000, 4000, 211900, 275400}));
  SetCountry(49);
  foreign.dmPaperSize = 500;
  EXPECT_EQ(AreaFor(&foreign), (std::vector<LONG>{4000, 4000, 206000, 293000}));
}

TEST_F(PdevAdjustmentTest, VisitStopsAtAPropertyOfTheWrongShape) {
  DriverDevmode record = DriverRecord();
  LONG area[4] = {-1, -1, -1, -1};
  std::vector<Property> properties{Area(area, 12), Integer(u"MxdcImageCompressionType", 5)};
  EXPECT_EQ(Adjust(properties, &record.Public), E_NOTIMPL);
  EXPECT_EQ(area[0], -1);
  EXPECT_EQ(properties[1].value.value.propertyInt32, 5);

  std::vector<Property> none;
  EXPECT_EQ(Adjust(none, &record.Public), E_NOTIMPL);
  properties = {Area(area)};
  EXPECT_EQ(Adjust(properties, nullptr), E_NOTIMPL);
}

TEST_F(PdevAdjustmentTest, CompressionAndResolution) {
  DriverDevmode record = DriverRecord();
  record.Public.dmPrintQuality = 1200;
  std::vector<Property> properties{Integer(u"MxdcImageCompressionType", 5), Integer(u"MxdcDotsPerInch", 300),
                                   Integer(u"mxdcdotsperinch", 300)};
  EXPECT_EQ(Adjust(properties, &record.Public), S_OK);
  EXPECT_EQ(properties[0].value.value.propertyInt32, 0);
  EXPECT_EQ(properties[1].value.value.propertyInt32, 300);

  record.Public.dmPrintQuality = DMRES_HIGH;
  properties = {Integer(u"MxdcDotsPerInch", 300), Integer(u"mxdcdotsperinch", 300)};
  EXPECT_EQ(Adjust(properties, &record.Public), S_OK);
  EXPECT_EQ(properties[0].value.value.propertyInt32, 600);
  EXPECT_EQ(properties[1].value.value.propertyInt32, 300);

  record.Public.dmPrintQuality = 600;
  properties = {Integer(u"MxdcDotsPerInch", 300)};
  EXPECT_EQ(Adjust(properties, &record.Public), E_NOTIMPL);
}

}  // namespace
}  // namespace korla::ui::testing
