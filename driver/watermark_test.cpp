// Watermark values taken from the DEVMODE, and the picture watermark: read,
// stretched over the page and merged.
#include "driver/watermark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "driver/testing/ink_box.h"
#include "driver/testing/sheet_stream.h"
#include "platform/gdi/gdi_types.h"
#include "platform/testing/temp_machine.h"

namespace korla::render {
namespace {

using testing::InkBoxOf;

using Pixels = std::vector<std::uint8_t>;

constexpr int kWidth = 400;
constexpr int kHeight = 480;

// A 24-bit bottom-up BMP of `width` x `height`: black in its left half, white in its right half.
Pixels HalfBlackBmp(int width, int height) {
  const int stride = (width * 3 + 3) & ~3;
  Pixels file(14 + 40 + static_cast<std::size_t>(stride) * height, 0);
  BITMAPFILEHEADER fileHeader{0x4D42, static_cast<DWORD>(file.size()), 0, 0, 54};
  BITMAPINFOHEADER info{};
  info.biSize = 40;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::memcpy(file.data(), &fileHeader, 14);
  std::memcpy(file.data() + 14, &info, 40);
  for (int y = 0; y < height; ++y)
    std::memset(file.data() + 54 + static_cast<std::size_t>(y) * stride + width / 2 * 3, 255, (width - width / 2) * 3);
  return file;
}

class WatermarkTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override { page_.assign(kWidth * kHeight, 255); }
  WatermarkPage Page() { return {{page_.data(), kWidth, kHeight}}; }

  void WriteFile(const char16_t* path, const Pixels& bytes) {
    std::ofstream(machine_.Host(path), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  Pixels page_;
};

TEST(ReadWatermarkTest, TakesTheRenderersFieldsAndMapsTheDarkness) {
  WatermarkData data{};
  data.Type = 1;
  std::u16string(70, u'x').copy(data.Text, 64);
  data.Size = 48;
  data.Bold = 1;
  data.Italic = 1;
  data.Position = 5;
  const std::pair<SHORT, int> darkness[] = {{0, 10}, {1, 30}, {2, 50}, {3, 70}, {4, 90}, {9, 50}};
  for (const auto& [code, percent] : darkness) {
    data.Darkness = code;
    const Watermark mark = ReadWatermark(data, 1);
    EXPECT_EQ(mark.Darkness, percent);
    EXPECT_EQ(mark.Text.size(), 64u);
    EXPECT_EQ(mark.Style, kWatermarkBold | kWatermarkItalic);
    EXPECT_FALSE(mark.Placed);
    EXPECT_TRUE(mark.FirstPageOnly);
  }
  data.Type = 7;
  EXPECT_EQ(ReadWatermark(data, 0).Kind, 0);
}

TEST_F(WatermarkTest, PictureIsStretchedOverThePageAndShowsOnTheDecodedPage) {
  WriteFile(u"C:\\mark.bmp", HalfBlackBmp(100, 50));
  Watermark mark;
  mark.Kind = kWatermarkPicture;
  mark.BitmapPath = u"C:\\mark.bmp";
  page_[kWidth - 1] = 100;  // not white: the picture shows on white only
  ASSERT_TRUE(ApplyWatermark(mark, Page()));
  EXPECT_EQ(page_[10], 0);
  EXPECT_EQ(page_[static_cast<std::size_t>(kHeight - 1) * kWidth + kWidth / 2 - 2], 0);
  EXPECT_EQ(page_[static_cast<std::size_t>(kHeight - 1) * kWidth + kWidth / 2 + 2], 255);
  EXPECT_EQ(page_[kWidth - 1], 100);
  const auto pages = testing::PrintSheets({{page_.data(), kWidth, kHeight}});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(testing::Black(pages[0], 20, kHeight / 2));
  EXPECT_FALSE(testing::Black(pages[0], kWidth - 20, kHeight / 2));

  // On the top-right band of a poster the picture's right half shows: white.
  page_.assign(kWidth * kHeight, 255);
  WatermarkPage band = Page();
  band.scalePercent = 200;
  band.bandX = kWidth;
  ASSERT_TRUE(ApplyWatermark(mark, band));
  EXPECT_EQ(InkBoxOf(page_, kWidth).empty(), true);
}

// A 24-bit BMP of 4 x 4 pixels, every one of them grey `level`.
Pixels GreyBmp(std::uint8_t level) {
  Pixels file = HalfBlackBmp(4, 4);
  std::fill(file.begin() + 54, file.end(), level);
  return file;
}

// A grey picture over a page of five stripes, white, black and three greys
// between them. Blended, every stripe but the black one darkens by the
// mixing formula, a grey near white by the first branch and a dark grey by
// the second; unblended, the picture takes the white stripe only. The page
// is then printed: its dots are those of a page holding the mixed greys.
TEST_F(WatermarkTest, PictureMixesIntoThePagesGreys) {
  WriteFile(u"C:\\grey.bmp", GreyBmp(100));
  constexpr std::uint8_t kStripes[] = {255, 0, 250, 100, 30};
  constexpr int kStripeWidth = kWidth / 5;
  struct Case {
    bool blend;
    std::uint8_t mixed[5];
  };
  // w = 100, m = 200: 250 -> 5 x 283 / 383 + 250, 100 -> 155 x 283 / 383 + 100, 30 -> 200 x 283 / 383 + 30.
  const Case cases[] = {{true, {100, 0, 253, 214, 177}}, {false, {100, 0, 250, 100, 30}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blend ? "blended" : "not blended");
    for (int x = 0; x < kWidth; ++x)
      for (int y = 0; y < kHeight; ++y) page_[static_cast<std::size_t>(y) * kWidth + x] = kStripes[x / kStripeWidth];
    Watermark mark;
    mark.Kind = kWatermarkPicture;
    mark.BitmapPath = u"C:\\grey.bmp";
    mark.Blend = c.blend;
    ASSERT_TRUE(ApplyWatermark(mark, Page()));
    Pixels expected(page_.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = c.mixed[i % kWidth / kStripeWidth];
    for (int stripe = 0; stripe < 5; ++stripe)
      EXPECT_EQ(page_[static_cast<std::size_t>(kHeight / 2) * kWidth + stripe * kStripeWidth + 7], c.mixed[stripe])
          << "stripe " << stripe;
    EXPECT_TRUE(page_ == expected);
  }
}

TEST_F(WatermarkTest, PicturesThatAreNotSoundLocalBmpFilesAreRefused) {
  const Pixels good = HalfBlackBmp(4, 4);
  WriteFile(u"C:\\good.bmp", good);
  for (const char16_t* path : {u"C:\\good.bmp", u"C:/good.bmp", u"c:/good.bmp"})
    EXPECT_FALSE(ReadWatermarkBmp(path).empty()) << std::string(path, path + std::char_traits<char16_t>::length(path));
  for (const char16_t* path : {u"\\\\server\\share\\good.bmp", u"//server/share/good.bmp", u"good.bmp", u"C:good.bmp",
                               u"\\\\.\\C:\\good.bmp", u"C:\\missing.bmp"})
    EXPECT_TRUE(ReadWatermarkBmp(path).empty()) << std::string(path, path + std::char_traits<char16_t>::length(path));

  struct Case {
    const char* name;
    void (*spoil)(Pixels&);
  };
  const Case cases[] = {
      {"stored size differs", [](Pixels& f) { f[2] ^= 1; }},
      {"not BM", [](Pixels& f) { f[0] = 'X'; }},
      {"bits beyond the file", [](Pixels& f) { f[10] = 0xF0; }},
      {"height beyond the file", [](Pixels& f) { f[22] = 0x40; }},
      {"header size beyond the file", [](Pixels& f) { f[14] = 0xF0; f[15] = 0xFF; }},
      {"truncated", [](Pixels& f) { f.resize(f.size() - 1); f[2] = static_cast<std::uint8_t>(f.size()); }},
  };
  for (const Case& c : cases) {
    Pixels bad = good;
    c.spoil(bad);
    WriteFile(u"C:\\bad.bmp", bad);
    EXPECT_TRUE(ReadWatermarkBmp(u"C:\\bad.bmp").empty()) << c.name;
  }
  Pixels huge(kMaxWatermarkFileBytes + 1, 0);
  std::memcpy(huge.data(), good.data(), good.size());
  WriteFile(u"C:\\huge.bmp", huge);
  EXPECT_TRUE(ReadWatermarkBmp(u"C:\\huge.bmp").empty());

  Watermark mark;
  mark.Kind = kWatermarkPicture;
  mark.BitmapPath = u"C:\\bad.bmp";
  EXPECT_FALSE(ApplyWatermark(mark, Page()));
  EXPECT_TRUE(InkBoxOf(page_, kWidth).empty());  // the page goes without watermark
}

}  // namespace
}  // namespace korla::render
