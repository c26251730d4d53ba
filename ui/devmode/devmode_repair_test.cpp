#include "ui/devmode/devmode_repair.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "ui/devmode/devmode_defaults.h"
#include "ui/devmode/fixed_text.h"

namespace korla::ui {
namespace {

enum class Kind { I16, I32, U32 };

struct RangeCase {
  const char* what;
  std::size_t offset;  // inside PrivateDevmode
  Kind kind;
  std::int64_t stored;
  std::int64_t repaired;
};

constexpr std::size_t kWatermark = offsetof(PrivateDevmode, Watermark);
constexpr std::size_t Paper(std::size_t i, std::size_t member) {
  return offsetof(PrivateDevmode, CustomPaperSize) + i * sizeof(CustomPaperRecord) + member;
}

const RangeCase kRangeCases[] = {
    {"FavoriteIndex -1", offsetof(PrivateDevmode, FavoriteIndex), Kind::I16, -1, 26},
    {"FavoriteIndex 30", offsetof(PrivateDevmode, FavoriteIndex), Kind::I16, 30, 26},
    {"FavoriteIndex 0", offsetof(PrivateDevmode, FavoriteIndex), Kind::I16, 0, 0},
    {"FavoriteIndex 29", offsetof(PrivateDevmode, FavoriteIndex), Kind::I16, 29, 29},
    {"OutputSize -1", offsetof(PrivateDevmode, OutputSize), Kind::I32, -1, 0},
    {"OutputSize large", offsetof(PrivateDevmode, OutputSize), Kind::I32, 100000, 100000},
    {"ScaleRadio 24", offsetof(PrivateDevmode, ScaleRadio), Kind::I32, 24, 100},
    {"ScaleRadio 400", offsetof(PrivateDevmode, ScaleRadio), Kind::I32, 400, 400},
    {"MultipleUp 24", offsetof(PrivateDevmode, MultipleUp), Kind::I16, 24, 1},
    {"MultipleUp 22", offsetof(PrivateDevmode, MultipleUp), Kind::I16, 22, 22},
    {"FeedOrient 0", offsetof(PrivateDevmode, FeedOrient), Kind::I16, 0, 1},
    {"MarginsAutoFit 2", offsetof(PrivateDevmode, MarginsAutoFit), Kind::I16, 2, 1},
    {"Side 1182", offsetof(PrivateDevmode, Side), Kind::I16, 1182, 0},
    {"LeftRight -1181", offsetof(PrivateDevmode, LeftRight), Kind::I16, -1181, -1181},
    {"UpDown -1182", offsetof(PrivateDevmode, UpDown), Kind::I16, -1182, 0},
    {"ImageType second 3", offsetof(PrivateDevmode, ImageType) + 2, Kind::I16, 3, 3},
    {"ImageType first 3", offsetof(PrivateDevmode, ImageType), Kind::I16, 3, 0},
    {"Brightness last 101", offsetof(PrivateDevmode, Brightness) + 6, Kind::I16, 101, 0},
    {"Constrast -100", offsetof(PrivateDevmode, Constrast) + 2, Kind::I16, -100, -100},
    {"Shadows last -4", offsetof(PrivateDevmode, Shadows) + 6, Kind::I16, -4, 0},
    {"ColorTemperature 3", offsetof(PrivateDevmode, ColorTemperature), Kind::I16, 3, 1},
    {"GammaCorrection -1", offsetof(PrivateDevmode, GammaCorrection), Kind::I16, -1, 3},
    {"Thickness 3", offsetof(PrivateDevmode, Thickness), Kind::I16, 3, 1},
    {"HeaderFontSize 25", offsetof(PrivateDevmode, HeaderFontSize), Kind::I16, 25, 9},
    {"HeaderBold 2", offsetof(PrivateDevmode, HeaderBold), Kind::I16, 2, 1},
    {"HeaderColor 0x1000000", offsetof(PrivateDevmode, HeaderColor), Kind::U32, 0x1000000, 0},
    {"HeaderColor 0xFFFFFF", offsetof(PrivateDevmode, HeaderColor), Kind::U32, 0xFFFFFF, 0xFFFFFF},
    {"PrintItems last kind 6", offsetof(PrivateDevmode, PrintItems) + 22, Kind::I16, 6, 0},
    {"PrintItems first on 2", offsetof(PrivateDevmode, PrintItems), Kind::I16, 2, 0},
    {"ColorMode 2", offsetof(PrivateDevmode, ColorMode), Kind::I16, 2, 1},
    {"Duplex 5", offsetof(PrivateDevmode, Duplex), Kind::I16, 5, 5},
    {"Duplex 6", offsetof(PrivateDevmode, Duplex), Kind::I16, 6, 1},
    {"DuplexIndex 3", offsetof(PrivateDevmode, DuplexIndex), Kind::I16, 3, 0},
    {"Signature", offsetof(PrivateDevmode, Signature), Kind::U32, 0, 0x56495250},
    {"ReverseOrder left", offsetof(PrivateDevmode, ReverseOrder), Kind::I16, -7, -7},
    {"BookletPrint left", offsetof(PrivateDevmode, BookletPrint), Kind::I16, 99, 99},
    {"Mismatch left", offsetof(PrivateDevmode, Mismatch), Kind::I16, -3, -3},
    {"Zoom left", offsetof(PrivateDevmode, Zoom), Kind::I16, 5, 5},
    {"OverlayFlag left", offsetof(PrivateDevmode, OverlayFlag), Kind::I16, 9, 9},
    {"Watermark FaceChosen 1", kWatermark + offsetof(WatermarkData, FaceChosen), Kind::I16, 1, 1},
    {"Watermark FaceChosen 2", kWatermark + offsetof(WatermarkData, FaceChosen), Kind::I16, 2, 0},
    {"Watermark Size 5", kWatermark + offsetof(WatermarkData, Size), Kind::I16, 5, 72},
    {"Watermark Size 600", kWatermark + offsetof(WatermarkData, Size), Kind::I16, 600, 600},
    {"Watermark Angle -91", kWatermark + offsetof(WatermarkData, Angle), Kind::I16, -91, 0},
    {"Watermark Scale 1001", kWatermark + offsetof(WatermarkData, Scale), Kind::I16, 1001, 0},
    {"Watermark Index 33", kWatermark + offsetof(WatermarkData, Index), Kind::I16, 33, 0},
    {"Watermark Color 0x1000000", kWatermark + offsetof(WatermarkData, Color), Kind::U32, 0x1000000, 0x33FF},
    {"Watermark Reserved 8", kWatermark + offsetof(WatermarkData, Reserved), Kind::I16, 8, 0},
    {"Watermark PosX left", kWatermark + offsetof(WatermarkData, PosX), Kind::I16, 500, 500},
    {"Watermark Darkness left", kWatermark + offsetof(WatermarkData, Darkness), Kind::I16, 9, 9},
    {"Paper Width 1799", Paper(3, offsetof(CustomPaperRecord, Width)), Kind::I16, 1799, 4960},
    {"Paper Width 5100", Paper(3, offsetof(CustomPaperRecord, Width)), Kind::I16, 5100, 5100},
    {"Paper Length 8401", Paper(19, offsetof(CustomPaperRecord, Length)), Kind::I16, 8401, 7015},
    {"Paper Code left", Paper(19, offsetof(CustomPaperRecord, Code)), Kind::I32, 288, 288},
    {"Paper Unit left", Paper(0, offsetof(CustomPaperRecord, Unit)), Kind::I32, -5, -5},
};

void Put(PrivateDevmode& p, const RangeCase& c, std::int64_t value) {
  auto* at = reinterpret_cast<BYTE*>(&p) + c.offset;
  if (c.kind == Kind::I16) {
    auto v = static_cast<std::int16_t>(value);
    std::memcpy(at, &v, 2);
  } else if (c.kind == Kind::I32) {
    auto v = static_cast<std::int32_t>(value);
    std::memcpy(at, &v, 4);
  } else {
    auto v = static_cast<std::uint32_t>(value);
    std::memcpy(at, &v, 4);
  }
}

std::int64_t Get(const PrivateDevmode& p, const RangeCase& c) {
  const auto* at = reinterpret_cast<const BYTE*>(&p) + c.offset;
  if (c.kind == Kind::I16) {
    std::int16_t v;
    std::memcpy(&v, at, 2);
    return v;
  }
  if (c.kind == Kind::I32) {
    std::int32_t v;
    std::memcpy(&v, at, 4);
    return v;
  }
  std::uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

std::u16string NoName() { return u"unused"; }

PrivateDevmode Defaults() {
  PrivateDevmode p;
  FillPrivateDefaults(p, u"Default", NoWatermarkEntry());
  return p;
}

TEST(RepairPrivateDevmode, RangeTable) {
  for (const RangeCase& c : kRangeCases) {
    SCOPED_TRACE(c.what);
    PrivateDevmode p = Defaults();
    Put(p, c, c.stored);
    RepairPrivateDevmode(p, NoName);
    EXPECT_EQ(Get(p, c), c.repaired);
  }
}

TEST(RepairPrivateDevmode, OverlongFavoriteNameTakesTheLanguageDefault) {
  int asked = 0;
  auto language = [&] {
    ++asked;
    return std::u16string(u"Default settings");
  };
  PrivateDevmode p = Defaults();
  CopyToField(p.FavoriteName, std::u16string(32, u'a'));
  RepairPrivateDevmode(p, language);
  EXPECT_EQ(FieldText(p.FavoriteName), std::u16string(32, u'a'));
  EXPECT_EQ(asked, 0);

  std::fill(std::begin(p.FavoriteName), std::end(p.FavoriteName), u'b');
  RepairPrivateDevmode(p, language);
  EXPECT_EQ(FieldText(p.FavoriteName), u"Default settings");
  EXPECT_EQ(asked, 1);
}

TEST(RepairPrivateDevmode, TextsAreTerminatedInsideTheirFields) {
  PrivateDevmode p = Defaults();
  std::fill(std::begin(p.Monitor), std::end(p.Monitor), u'm');
  CopyToField(p.InputImage, u"scan");
  std::fill(std::begin(p.Watermark.Name), std::end(p.Watermark.Name), u'w');
  std::fill(std::begin(p.Watermark.FileName), std::end(p.Watermark.FileName), u'f');
  std::fill(std::begin(p.HeaderFontName), std::end(p.HeaderFontName), u'h');
  std::fill(std::begin(p.CustomPaperSize[7].Name), std::end(p.CustomPaperSize[7].Name), u'c');
  RepairPrivateDevmode(p, NoName);
  EXPECT_EQ(FieldText(p.Monitor), u"");
  EXPECT_EQ(FieldText(p.InputImage), u"scan");
  EXPECT_EQ(FieldText(p.Watermark.Name).size(), 32u);
  EXPECT_EQ(FieldText(p.Watermark.FileName).size(), 259u);
  EXPECT_EQ(FieldText(p.HeaderFontName).size(), 31u);
  EXPECT_EQ(FieldText(p.CustomPaperSize[7].Name).size(), 24u);
}

}  // namespace
}  // namespace korla::ui
