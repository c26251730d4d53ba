// A picture drawn pixel by pixel and written as a 24-bit BMP file; colours
// are 0xRRGGBB.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace korla::pictures {

namespace colours {
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGrey = 0xA0A0A0, kBlue = 0x3060C0;
}  // namespace colours

// Holds the picture as 0xRRGGBB values, top row first. Drawing calls clip to the canvas,
// Transformed builds a new canvas from this one, and Write turns the rows over for the bottom-up
// BMP layout.
class Canvas {
 public:
  // Every pixel starts white.
  Canvas(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), colours::kWhite) {}
  // Pixels outside the canvas are skipped, so shapes may hang over an edge; a zero or negative w
  // or h draws nothing.
  void Fill(int x, int y, int w, int h, std::uint32_t colour) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (i >= 0 && j >= 0 && i < width_ && j < height_) pixels_[static_cast<std::size_t>(j * width_ + i)] = colour;
  }
  // Four one-pixel edges lying inside the w x h box; the corners are drawn twice.
  void Frame(int x, int y, int w, int h, std::uint32_t colour) {
    Fill(x, y, w, 1, colour);
    Fill(x, y + h - 1, w, 1, colour);
    Fill(x, y, 1, h, colour);
    Fill(x + w - 1, y, 1, h, colour);
  }
  // The colour at (x, y), which must lie inside.
  std::uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
  // A line one pixel wide from (x0, y0) to (x1, y1), both ends included.
  void Line(int x0, int y0, int x1, int y1, std::uint32_t colour) {
    // Integer line stepping: error tracks dx + dy with dy negative, and each step moves in x, y or
    // both. From (0,0) to (2,1): dx 2, dy -1, error 1. Twice 2 moves both, to (1,1) with error 2;
    // twice 4 moves x only, to (2,1), where it stops.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    for (int error = dx + dy;;) {
      Fill(x0, y0, 1, 1, colour);
      if (x0 == x1 && y0 == y1) return;
      const int twice = 2 * error;
      if (twice >= dy) error += dy, x0 += sx;
      if (twice <= dx) error += dx, y0 += sy;
    }
  }
  // A digit of a 3 x 5 font, `scale` pixels a dot, centred at (cx, cy); turned over when `upsideDown`.
  void Digit(int digit, int cx, int cy, int scale, bool upsideDown, std::uint32_t colour) {
    static constexpr std::array<const char*, 10> kFont = {"111101101101111", "010110010010111", "111001111100111",
                                                          "111001111001111", "101101111001001", "111100111001111",
                                                          "111100111101111", "111001001001001", "111101111101111",
                                                          "111101111001111"};
    // Each string holds five rows of three dots, read left to right and top to bottom; '1' marks a
    // filled dot.
    const char* dots = kFont[static_cast<std::size_t>(digit % 10)];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col) {
        if (dots[row * 3 + col] != '1') continue;
        // Reversing both row and column turns the glyph by 180 degrees in place.
        const int r = upsideDown ? 4 - row : row, c = upsideDown ? 2 - col : col;
        // Centring the 3 x 5 block: with scale 3 at (48, 56), the top-left dot starts at (48-4,
        // 56-7) = (44, 49).
        Fill(cx - 3 * scale / 2 + c * scale, cy - 5 * scale / 2 + r * scale, scale, scale, colour);
      }
  }
  // The picture in negative, turned by 180 degrees and mirrored left to right as asked.
  Canvas Transformed(bool negative, bool turned, bool mirrored) const {
    Canvas result(width_, height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        // Each output pixel pulls from its source. Turning reverses both x and y; mirroring then
        // flips x again, so turned together with mirrored flips only y.
        int sx = turned ? width_ - 1 - x : x;
        if (mirrored) sx = width_ - 1 - sx;
        const int sy = turned ? height_ - 1 - y : y;
        const std::uint32_t colour = pixels_[static_cast<std::size_t>(sy * width_ + sx)];
        // Negative inverts each channel and masks to 24 bits: 0x3060C0 becomes 0xCF9F3F.
        result.pixels_[static_cast<std::size_t>(y * width_ + x)] = negative ? ~colour & 0xFFFFFF : colour;
      }
    return result;
  }
  void Write(const std::filesystem::path& path) const {
    // BMP rows are padded to a multiple of 4 bytes: width 96 gives 288 bytes, and width 46 gives
    // 138, rounded up to 140.
    const int stride = (width_ * 3 + 3) & ~3;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(stride * height_);
    // 54 bytes of headers come first: a 14-byte file header and a 40-byte info header, then the
    // pixel rows.
    std::vector<std::uint8_t> file(54 + imageSize, 0);
    auto put16 = [&](std::size_t at, std::uint32_t v) { file[at] = v & 0xFF; file[at + 1] = (v >> 8) & 0xFF; };
    auto put32 = [&](std::size_t at, std::uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
    file[0] = 'B';
    file[1] = 'M';
    // Fields are little-endian: total size at 2, pixel offset at 10, header size at 14, width,
    // height, one plane, 24 bits a pixel, then the image size; the remaining fields stay zero.
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width_));
    put32(22, static_cast<std::uint32_t>(height_));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageSize);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        // A positive height stores rows bottom up, so file row y takes canvas row height-1-y, and
        // each pixel is written blue, green, red.
        const std::uint32_t c = pixels_[static_cast<std::size_t>((height_ - 1 - y) * width_ + x)];
        const std::size_t at = 54 + static_cast<std::size_t>(y * stride + x * 3);
        file[at] = c & 0xFF;
        file[at + 1] = (c >> 8) & 0xFF;
        file[at + 2] = (c >> 16) & 0xFF;
      }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }

 private:
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace korla::pictures
