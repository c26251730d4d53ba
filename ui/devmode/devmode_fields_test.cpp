#include "ui/devmode/devmode_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/devmode/devmode_defaults.h"

namespace {

using korla::ui::FillPrivateDefaults;
using korla::ui::FillPublicDefaults;
using korla::ui::NoWatermarkEntry;

class DevmodeFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillPublicDefaults(record_.Public, u"P", true);
    FillPrivateDefaults(record_.Private, u"Default", NoWatermarkEntry());
    context_.Public = &record_.Public;
    context_.Private = &record_.Private;
    BuildDevmodeFieldTable(&context_);
  }
  DriverDevmode record_{};
  DevmodeFieldContext context_{};
};

TEST_F(DevmodeFieldsTest, TableHas71FieldsAndSixEmptySlots) {
  int filled = 0;
  for (std::size_t slot = 0; slot < kDevmodeFieldSlots; ++slot) {
    const DevmodeFieldDesc& d = context_.Fields[slot];
    bool empty = slot == 3 || slot == 27 || slot == 28 || slot == 43 || slot == 44 || slot == 53;
    if (empty) {
      EXPECT_EQ(d.Name[0], 0) << slot;
      EXPECT_EQ(d.Width, 0) << slot;
      EXPECT_EQ(d.Offset, 0) << slot;
    } else {
      ++filled;
      EXPECT_GT(d.Width, 0) << slot;
      EXPECT_LE(d.Offset + d.Width, 4844) << slot;
    }
  }
  EXPECT_EQ(filled, 71);
  EXPECT_STREQ(context_.Fields[18].Name, "BoookletMargins");
  EXPECT_STREQ(context_.Fields[32].Name, "WatermarkData");
  EXPECT_EQ(context_.Fields[32].Width, 816);
  EXPECT_EQ(context_.Fields[32].Offset, 1960);
  EXPECT_STREQ(context_.Fields[40].Name, "CustomPaperSize");
  EXPECT_EQ(context_.Fields[40].Width, 1440);
  EXPECT_EQ(context_.Fields[40].Offset, 3404);
  EXPECT_STREQ(context_.Fields[24].Name, "AdjustPrintPosition");
  EXPECT_EQ(context_.Fields[39].Width, 24);
  EXPECT_EQ(context_.Fields[29].Width, 512);
}

TEST_F(DevmodeFieldsTest, PrivateFieldByName) {
  const SHORT contrast[4] = {1, -2, 3, -4};
  std::memcpy(record_.Private.Constrast, contrast, sizeof contrast);
  SHORT read[4] = {};
  EXPECT_EQ(GetPrivateField(&context_, "Constrast", read, 8), S_OK);
  EXPECT_EQ(std::memcmp(read, contrast, 8), 0);

  SHORT untouched = 77;
  EXPECT_EQ(GetPrivateField(&context_, "Constrast", &untouched, 2), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(untouched, 77);
  EXPECT_EQ(GetPrivateField(&context_, "Contrast", read, 8), E_INVALIDARG);
  EXPECT_EQ(GetPrivateField(nullptr, "Constrast", read, 8), E_PENDING);

  const SHORT pages = 4;
  EXPECT_EQ(SetPrivateField(&context_, "MultipleUp", &pages, 2), S_OK);
  EXPECT_EQ(record_.Private.MultipleUp, 4);
  const INT wide = 9;
  EXPECT_EQ(SetPrivateField(&context_, "MultipleUp", &wide, 4), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(record_.Private.MultipleUp, 4);
  EXPECT_EQ(SetPrivateField(&context_, "multipleup", &pages, 2), E_INVALIDARG);
  EXPECT_EQ(SetPrivateField(nullptr, "MultipleUp", &pages, 2), E_PENDING);
  context_.Private = nullptr;
  EXPECT_EQ(SetPrivateField(&context_, "MultipleUp", &pages, 2), E_FAIL);
  EXPECT_EQ(GetPrivateField(&context_, "MultipleUp", read, 2), E_FAIL);
}

TEST_F(DevmodeFieldsTest, WatermarkAndTextFieldsCopyWhole) {
  WatermarkData w = NoWatermarkEntry();
  w.Angle = 45;
  EXPECT_EQ(SetPrivateField(&context_, "WatermarkData", &w, sizeof w), S_OK);
  EXPECT_EQ(record_.Private.Watermark.Angle, 45);
  WCHAR name[256] = {};
  EXPECT_EQ(GetPrivateField(&context_, "FavoriteName", name, sizeof name), S_OK);
  EXPECT_EQ(std::u16string(name), u"Default");
}

struct PublicGetCase {
  const char* what;
  DWORD id;
  void (*store)(DriverDevmode&);
  SHORT given;
  void (*check)(const DriverDevmode&);
};

const PublicGetCase kPublicGetCases[] = {
    {"orientation 2", DM_ORIENTATION, [](DriverDevmode& r) { r.Public.dmOrientation = 2; }, 2,
     [](const DriverDevmode& r) { EXPECT_EQ(r.Public.dmOrientation, 2); }},
    {"orientation 3", DM_ORIENTATION, [](DriverDevmode& r) { r.Public.dmOrientation = 3; }, 1,
     [](const DriverDevmode& r) { EXPECT_EQ(r.Public.dmOrientation, 1); }},
    {"paper size as stored", DM_PAPERSIZE, [](DriverDevmode& r) { r.Public.dmPaperSize = 300; }, 300, nullptr},
    {"paper length", DM_PAPERLENGTH, [](DriverDevmode& r) { r.Public.dmPaperLength = -5; }, -5, nullptr},
    {"paper width", DM_PAPERWIDTH, [](DriverDevmode& r) { r.Public.dmPaperWidth = 1234; }, 1234, nullptr},
    {"scale is always 100", DM_SCALE, [](DriverDevmode& r) { r.Public.dmScale = 250; }, 100,
     [](const DriverDevmode& r) { EXPECT_EQ(r.Public.dmScale, 250); }},
    {"copies 999", DM_COPIES, [](DriverDevmode& r) { r.Public.dmCopies = 999; }, 999, nullptr},
    {"copies 1000", DM_COPIES, [](DriverDevmode& r) { r.Public.dmCopies = 1000; }, 1,
     [](const DriverDevmode& r) { EXPECT_EQ(r.Public.dmCopies, 1); }},
    {"copies 0", DM_COPIES, [](DriverDevmode& r) { r.Public.dmCopies = 0; }, 1, nullptr},
    {"default source", DM_DEFAULTSOURCE, [](DriverDevmode& r) { r.Public.dmDefaultSource = 4; }, 4, nullptr},
    {"duplex 5", DM_DUPLEX, [](DriverDevmode& r) { r.Public.dmDuplex = 5; }, 5, nullptr},
    {"duplex 6", DM_DUPLEX, [](DriverDevmode& r) { r.Public.dmDuplex = 6; }, 1,
     [](const DriverDevmode& r) { EXPECT_EQ(r.Public.dmDuplex, 1); }},
    {"collate -1", DM_COLLATE, [](DriverDevmode& r) { r.Public.dmCollate = -1; }, 0,
     [](const DriverDevmode& r) { EXPECT_EQ(r.Public.dmCollate, 0); }},
    {"reverse order -2", kReverseOrderFieldId, [](DriverDevmode& r) { r.Private.ReverseOrder = -2; }, 0,
     [](const DriverDevmode& r) { EXPECT_EQ(r.Private.ReverseOrder, 0); }},
    {"reverse order 1", kReverseOrderFieldId, [](DriverDevmode& r) { r.Private.ReverseOrder = 1; }, 1, nullptr},
    {"media 0", DM_MEDIATYPE, [](DriverDevmode& r) { r.Public.dmMediaType = 0; }, 1,
     [](const DriverDevmode& r) { EXPECT_EQ(r.Public.dmMediaType, 1u); }},
    {"media 289", DM_MEDIATYPE, [](DriverDevmode& r) { r.Public.dmMediaType = 289; }, 289, nullptr},
    {"media taken as 16 bits", DM_MEDIATYPE, [](DriverDevmode& r) { r.Public.dmMediaType = 0x10000 + 260; }, 260,
     [](const DriverDevmode& r) { EXPECT_EQ(r.Public.dmMediaType, 0x10000u + 260); }},
    {"unknown id gives 0", DM_PRINTQUALITY, [](DriverDevmode&) {}, 0, nullptr},
};

TEST_F(DevmodeFieldsTest, PublicFieldReadsAndRepairs) {
  for (const PublicGetCase& c : kPublicGetCases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.store(record_);
    SHORT value = -999;
    EXPECT_EQ(GetPublicField(&context_, c.id, &value), S_OK);
    EXPECT_EQ(value, c.given);
    if (c.check) c.check(record_);
  }
}

TEST_F(DevmodeFieldsTest, PublicFieldWrites) {
  struct Case {
    DWORD id;
    const SHORT* field;
  };
  const Case cases[] = {
      {DM_ORIENTATION, &record_.Public.dmOrientation}, {DM_PAPERSIZE, &record_.Public.dmPaperSize},
      {DM_PAPERLENGTH, &record_.Public.dmPaperLength}, {DM_PAPERWIDTH, &record_.Public.dmPaperWidth},
      {DM_COPIES, &record_.Public.dmCopies},           {DM_DEFAULTSOURCE, &record_.Public.dmDefaultSource},
      {DM_PRINTQUALITY, &record_.Public.dmPrintQuality}, {DM_COLOR, &record_.Public.dmColor},
      {DM_DUPLEX, &record_.Public.dmDuplex},           {DM_YRESOLUTION, &record_.Public.dmYResolution},
      {DM_COLLATE, &record_.Public.dmCollate},         {kReverseOrderFieldId, &record_.Private.ReverseOrder},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetPublicField(&context_, c.id, 1234), S_OK) << c.id;
    EXPECT_EQ(*c.field, 1234) << c.id;
  }

  EXPECT_EQ(SetPublicField(&context_, DM_SCALE, 150), S_OK);
  EXPECT_EQ(record_.Public.dmScale, 150);
  EXPECT_EQ(record_.Private.Zoom, 150);

  EXPECT_EQ(SetPublicField(&context_, DM_MEDIATYPE, -1), S_OK);
  EXPECT_EQ(record_.Public.dmMediaType, 0xFFFFFFFFu);

  record_.Public.dmFields = DM_ORIENTATION;
  EXPECT_EQ(SetPublicField(&context_, kCustomFormFieldId, 5), S_OK);
  EXPECT_EQ(record_.Public.dmFields, DWORD{DM_ORIENTATION | 0x1000C});

  DriverDevmode before = record_;
  EXPECT_EQ(SetPublicField(&context_, DM_TTOPTION, 2), E_FAIL);
  EXPECT_EQ(SetPublicField(&context_, DM_FORMNAME, 2), E_FAIL);
  EXPECT_EQ(std::memcmp(&before, &record_, sizeof before), 0);
}

}  // namespace
