#include "platform/gdi/gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/gdi_test_support.h"

namespace korla::gdi {
namespace {

// GIF files written frame by frame with giflib's encoder. Rows are strings of
// colour indexes ('0' to '3'), given top first.
class GifWriter {
 public:
  GifWriter(int width, int height, const std::vector<GifColorType>& global) {
    int error = 0;
    gif_ = EGifOpen(&bytes_, Write, &error);
    EGifSetGifVersion(gif_, true);
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(global.size()), global.data());
    EGifPutScreenDesc(gif_, width, height, 8, 0, map);
    GifFreeMapObject(map);
  }
  void Loops(int count) {
    const GifByteType loops[3] = {1, static_cast<GifByteType>(count & 0xFF), static_cast<GifByteType>(count >> 8)};
    EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0");
    EGifPutExtensionBlock(gif_, 3, loops);
    EGifPutExtensionTrailer(gif_);
  }
  void Control(int disposal, int delay, int transparent) {
    GraphicsControlBlock control{disposal, false, delay, transparent};
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
  }
  // An interlaced image stores its rows in the order of the four passes.
  void Image(int left, int top, const std::vector<std::string>& rows, bool interlaced = false, const std::vector<GifColorType>& local = {}) {
    const int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
    ColorMapObject* map = local.empty() ? nullptr : GifMakeMapObject(static_cast<int>(local.size()), local.data());
    EGifPutImageDesc(gif_, left, top, width, height, interlaced, map);
    GifFreeMapObject(map);
    std::vector<int> order;
    if (interlaced) {
      for (auto [first, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
        for (int y = first; y < height; y += step) order.push_back(y);
    } else {
      for (int y = 0; y < height; ++y) order.push_back(y);
    }
    for (int y : order) {
      std::vector<GifPixelType> line;
      for (char c : rows[static_cast<std::size_t>(y)]) line.push_back(static_cast<GifPixelType>(c - '0'));
      EGifPutLine(gif_, line.data(), width);
    }
    GifFreeMapObject(gif_->Image.ColorMap);  // the encoder's copy of the local colour table, which it does not free
    gif_->Image.ColorMap = nullptr;
  }
  std::vector<BYTE> Finish() {
    int error = 0;
    EGifCloseFile(gif_, &error);
    return bytes_;
  }

 private:
  static int Write(GifFileType* gif, const GifByteType* data, int length) {
    auto* bytes = static_cast<std::vector<BYTE>*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + length);
    return length;
  }
  std::vector<BYTE> bytes_;
  GifFileType* gif_ = nullptr;
};

const std::vector<GifColorType> kGlobal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
const std::vector<GifColorType> kLocal = {{0, 255, 0}, {255, 255, 0}, {0, 0, 0}, {0, 0, 0}};

// A frame's rows, top first, joined by '|': R G B W Y for colours, '.' where the background shows.
std::string Rows(const GifFrame& frame) {
  std::string out;
  for (LONG y = 0; y < frame.image->height(); ++y) {
    if (y) out += '|';
    for (LONG x = 0; x < frame.image->width(); ++x) {
      const BYTE* p = frame.image->Row(y) + 4 * x;
      if (p[3] == 0) {
        out += '.';
        continue;
      }
      COLORREF c = RGB(p[2], p[1], p[0]);
      out += c == RGB(255, 0, 0) ? 'R' : c == RGB(0, 255, 0) ? 'G' : c == RGB(0, 0, 255) ? 'B' : c == RGB(255, 255, 255) ? 'W'
           : c == RGB(255, 255, 0) ? 'Y' : '?';
    }
  }
  return out;
}

// Five frames over a 3 x 8 screen: what each leaves and how it is disposed of
// shows in the frames after it.
std::vector<BYTE> Animation() {
  GifWriter gif(3, 8, kGlobal);
  gif.Loops(3);
  gif.Control(DISPOSE_DO_NOT, 5, 3);  // index 3 is transparent
  gif.Image(0, 0, {"03", "00", "00", "00", "00", "00", "00", "00"});
  gif.Control(DISPOSE_BACKGROUND, 20, NO_TRANSPARENT_COLOR);
  gif.Image(2, 0, {"1", "0", "1", "0", "1", "0", "1", "0"}, true, kLocal);  // yellow and green rows, interlaced
  gif.Control(DISPOSE_PREVIOUS, 0, 3);
  gif.Image(0, 0, {"232"});
  gif.Image(1, 1, {"3"});                             // no control block
  gif.Image(2, 6, {"222", "222", "222"});             // partly outside the screen
  return gif.Finish();
}

TEST(Gif, FramesAreComposedAsTheyShow) {
  auto animation = DecodeGif(Animation());
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->width, 3);
  EXPECT_EQ(animation->height, 8);
  EXPECT_EQ(animation->loops, std::optional<WORD>(3));
  const char* expected[] = {
      "R..|RR.|RR.|RR.|RR.|RR.|RR.|RR.",  // the transparent index leaves the background
      "R.Y|RRG|RRY|RRG|RRY|RRG|RRY|RRG",  // local colours, rows in their interlaced places
      "B.B|RR.|RR.|RR.|RR.|RR.|RR.|RR.",  // the column before was restored to the background
      "R..|RW.|RR.|RR.|RR.|RR.|RR.|RR.",  // the frame before was undone
      "R..|RW.|RR.|RR.|RR.|RR.|RRB|RRB",  // cut at the screen's edges
  };
  ASSERT_EQ(animation->frames.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(Rows(animation->frames[i]), expected[i]) << "frame " << i;
  std::vector<UINT> delays;
  for (const GifFrame& frame : animation->frames) delays.push_back(frame.delay);
  EXPECT_EQ(delays, (std::vector<UINT>{50, 200, 0, 0, 0}));

  // Drawn, the background shows the DC's own pixels.
  testing::DibDC dib(3, 8, 24);
  dib.Fill(RGB(128, 128, 128));
  ASSERT_TRUE(DrawGifFrame(dib.dc(), 0, 0, 0, 0, animation->frames[0]));
  EXPECT_EQ(dib.Picture({{RGB(255, 0, 0), 'R'}, {RGB(128, 128, 128), '.'}}), "R..\nRR.\nRR.\nRR.\nRR.\nRR.\nRR.\nRR.\n");
}

TEST(Gif, WithoutALoopExtensionItShowsOnce) {
  GifWriter gif(1, 1, kGlobal);
  gif.Image(0, 0, {"1"});
  auto animation = DecodeGif(gif.Finish());
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->loops, std::nullopt);
  ASSERT_EQ(animation->frames.size(), 1u);
  EXPECT_EQ(Rows(animation->frames[0]), "G");
}

TEST(Gif, DamagedFilesFailCleanly) {
  const std::vector<BYTE> file = Animation();
  for (std::size_t size = 0; size < file.size(); ++size)
    EXPECT_FALSE(DecodeGif(std::span(file.data(), size))) << "cut to " << size << " bytes";

  // One pixel of colour 0, with and without a colour table to take it from.
  auto pixel = [](BYTE screenFlags, std::vector<BYTE> table, WORD width) {
    std::vector<BYTE> gif = {'G', 'I', 'F', '8', '9', 'a', static_cast<BYTE>(width), static_cast<BYTE>(width >> 8), 1, 0, screenFlags, 0, 0};
    std::ranges::copy(table, std::back_inserter(gif));
    const BYTE image[] = {',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, ';'};  // one pixel of colour 0
    gif.insert(gif.end(), std::begin(image), std::end(image));
    return gif;
  };
  EXPECT_TRUE(DecodeGif(pixel(0x80, {0, 0, 0, 255, 255, 255}, 1))) << "the well-formed file";
  EXPECT_FALSE(DecodeGif(pixel(0x00, {}, 1))) << "no colour table";
  EXPECT_FALSE(DecodeGif(pixel(0x80, {0, 0, 0, 255, 255, 255}, 0))) << "an empty screen";
}

TEST(Gif, AnimationsBeyondTheLimitsAreRefused) {
  GifWriter big(2048, 2048, kGlobal);  // 16 MiB a frame: the screen alone fills the limit
  big.Image(0, 0, {"0"});
  big.Image(0, 0, {"1"});
  EXPECT_FALSE(DecodeGif(big.Finish()));

  for (int frames : {1024, 1025}) {
    GifWriter many(1, 1, kGlobal);
    for (int i = 0; i < frames; ++i) many.Image(0, 0, {"0"});
    EXPECT_EQ(DecodeGif(many.Finish()).has_value(), frames == 1024) << frames << " frames";
  }
}

}  // namespace
}  // namespace korla::gdi
