#include "ui/devmode/devmode_defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/devmode/devmode_repair.h"
#include "ui/devmode/fixed_text.h"

namespace korla::ui {
namespace {

TEST(PublicDefaults, PaperFollowsTheCountryChoice) {
  DEVMODEW a4;
  FillPublicDefaults(a4, u"KORLA QX-T7730N", true);
  EXPECT_EQ(a4.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(a4.dmPaperWidth, 2100);
  EXPECT_EQ(a4.dmPaperLength, 2970);
  EXPECT_EQ(FieldText(a4.dmFormName), u"A4");

  DEVMODEW letter;
  FillPublicDefaults(letter, nullptr, false);
  EXPECT_EQ(letter.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(letter.dmPaperWidth, 2159);
  EXPECT_EQ(letter.dmPaperLength, 2794);
  EXPECT_EQ(FieldText(letter.dmFormName), u"Letter");
  EXPECT_EQ(FieldText(letter.dmDeviceName), u"");
}

TEST(PublicDefaults, DriverValues) {
  DEVMODEW dm;
  std::memset(&dm, 0xAB, sizeof dm);
  FillPublicDefaults(dm, u"P", true);
  EXPECT_EQ(dm.dmSpecVersion, 0x401);
  EXPECT_EQ(dm.dmDriverVersion, 0x600);
  EXPECT_EQ(dm.dmSize, 220);
  EXPECT_EQ(dm.dmDriverExtra, 4844);
  EXPECT_EQ(dm.dmFields, 0xBF1Fu);
  EXPECT_EQ(dm.dmOrientation, 1);
  EXPECT_EQ(dm.dmPrintQuality, 600);
  EXPECT_EQ(dm.dmScale, 100);
  EXPECT_EQ(dm.dmCopies, 1);
  EXPECT_EQ(dm.dmDefaultSource, 7);
  EXPECT_EQ(dm.dmColor, 1);
  EXPECT_EQ(dm.dmDuplex, 1);
  EXPECT_EQ(dm.dmYResolution, 600);
  EXPECT_EQ(dm.dmTTOption, 1);
  EXPECT_EQ(dm.dmCollate, 0);
  EXPECT_EQ(dm.dmMediaType, 1u);
  EXPECT_EQ(dm.dmLogPixels, 0);
  EXPECT_EQ(dm.dmPanningHeight, 0u);
}

TEST(PublicDefaults, LongDeviceNameIsCutTo31Characters) {
  std::u16string name(40, u'x');
  DEVMODEW dm;
  FillPublicDefaults(dm, name.c_str(), true);
  EXPECT_EQ(FieldText(dm.dmDeviceName), name.substr(0, 31));
}

TEST(PrivateDefaults, FieldsAndTexts) {
  PrivateDevmode p;
  std::memset(&p, 0xCD, sizeof p);
  FillPrivateDefaults(p, u"Default", NoWatermarkEntry());
  EXPECT_EQ(std::memcmp(&p, "PRIV", 4), 0);
  EXPECT_EQ(FieldText(p.FavoriteName), u"Default");
  EXPECT_EQ(FieldText(p.Watermark.Name), u"[No Watermark]");
  EXPECT_EQ(FieldText(p.Watermark.Typeface), u"Times New Roman");
  EXPECT_EQ(p.Watermark.Size, 54);
  EXPECT_EQ(p.Watermark.Position, 5);
  EXPECT_EQ(p.Watermark.Darkness, 1);
  EXPECT_EQ(FieldText(p.HeaderFontName), u"Times New Roman");
  EXPECT_EQ(p.HeaderFontSize, 9);
  EXPECT_EQ(p.FavoriteIndex, 26);
  EXPECT_EQ(p.ScaleRadio, 100);
  EXPECT_EQ(p.Zoom, 100);
  EXPECT_EQ(p.GammaCorrection, 3);
  EXPECT_EQ(p.Thickness, 1);
  EXPECT_EQ(p.Reserved1[255], 0);
  EXPECT_EQ(FieldText(p.CustomPaperSize[0].Name), u"Custom 1");
  EXPECT_EQ(FieldText(p.CustomPaperSize[19].Name), u"Custom 20");
  EXPECT_EQ(p.CustomPaperSize[19].Width, 4960);
  EXPECT_EQ(p.CustomPaperSize[19].Length, 7015);
  EXPECT_EQ(p.CustomPaperSize[19].Code, 0);
}

TEST(PrivateDefaults, FavoriteNameIsCutTo255Characters) {
  PrivateDevmode p;
  FillPrivateDefaults(p, std::u16string(300, u'n'), NoWatermarkEntry());
  EXPECT_EQ(FieldText(p.FavoriteName).size(), 255u);
}

TEST(PrivateDefaults, RepairLeavesTheDefaultsUnchanged) {
  PrivateDevmode made;
  FillPrivateDefaults(made, u"Default", NoWatermarkEntry());
  PrivateDevmode repaired = made;
  RepairPrivateDevmode(repaired, [] { return std::u16string(u"unused"); });
  EXPECT_EQ(std::memcmp(&made, &repaired, sizeof made), 0);
}

}  // namespace
}  // namespace korla::ui
