#include "driver/brushes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace korla::render {

namespace {

constexpr std::uint32_t kBrushKind = 2;

constexpr std::uint16_t kHatchRows[kHatchStyles][16] = {
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
     0xFFFF, 0xFFFF},
    {0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F,
     0xFF7F, 0xFF7F},
    {0x7FFF, 0xBFFF, 0xDFFF, 0xEFFF, 0xF7FF, 0xFBFF, 0xFDFF, 0xFEFF, 0xFF7F, 0xFFBF, 0xFFDF, 0xFFEF, 0xFFF7, 0xFFFB,
     0xFFFD, 0xFFFE},
    {0xFFFE, 0xFFFD, 0xFFFB, 0xFFF7, 0xFFEF, 0xFFDF, 0xFFBF, 0xFF7F, 0xFEFF, 0xFDFF, 0xFBFF, 0xF7FF, 0xEFFF, 0xDFFF,
     0xBFFF, 0x7FFF},
    {0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0x0000, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F,
     0xFF7F, 0xFF7F},
    {0x7FFE, 0xBFFD, 0xDFFB, 0xEFF7, 0xF7EF, 0xFBDF, 0xFDBF, 0xFE7F, 0xFE7F, 0xFDBF, 0xFBDF, 0xF7EF, 0xEFF7, 0xDFFB,
     0xBFFD, 0x7FFE},
};

constexpr std::uint8_t kBrushThresholds[16][16] = {
    {28, 93, 221, 253, 245, 213, 85, 21, 27, 95, 223, 255, 247, 215, 87, 23},
    {76, 125, 157, 205, 197, 149, 117, 67, 75, 127, 159, 207, 199, 151, 119, 68},
    {188, 140, 109, 61, 53, 101, 131, 179, 187, 139, 111, 63, 55, 103, 132, 180},
    {236, 172, 44, 13, 3, 35, 163, 227, 235, 171, 43, 15, 4, 36, 164, 228},
    {244, 212, 84, 20, 32, 91, 219, 251, 243, 211, 83, 19, 30, 92, 220, 252},
    {196, 148, 116, 72, 80, 123, 155, 203, 195, 147, 115, 70, 78, 124, 156, 204},
    {52, 100, 136, 184, 192, 144, 107, 59, 51, 99, 134, 182, 190, 142, 108, 60},
    {8, 40, 168, 232, 240, 176, 48, 11, 6, 38, 166, 230, 238, 174, 46, 12},
    {25, 96, 224, 255, 248, 216, 88, 24, 26, 94, 222, 254, 246, 214, 86, 22},
    {73, 128, 160, 208, 200, 152, 120, 66, 74, 126, 158, 206, 198, 150, 118, 65},
    {185, 137, 112, 64, 56, 104, 130, 178, 186, 138, 110, 62, 54, 102, 129, 177},
    {233, 169, 41, 16, 2, 34, 162, 226, 234, 170, 42, 14, 1, 33, 161, 225},
    {241, 209, 81, 17, 29, 90, 218, 250, 242, 210, 82, 18, 31, 89, 217, 249},
    {193, 145, 113, 69, 77, 122, 154, 202, 194, 146, 114, 71, 79, 121, 153, 201},
    {49, 97, 133, 181, 189, 141, 106, 58, 50, 98, 135, 183, 191, 143, 105, 57},
    {5, 37, 165, 229, 237, 173, 45, 10, 7, 39, 167, 231, 239, 175, 47, 9},
};

// A tile of 16 rows of 16 bits, each row repeated twice across and the rows twice down.
BrushTile Repeat16(const std::uint16_t (&rows)[16]) {
  BrushTile tile{};
  for (int row = 0; row < kTileSide; ++row) {
    const std::uint16_t bits = rows[row % 16];
    for (int half = 0; half < 2; ++half) {
      tile[row * 4 + half * 2] = static_cast<std::uint8_t>(bits >> 8);
      tile[row * 4 + half * 2 + 1] = static_cast<std::uint8_t>(bits);
    }
  }
  return tile;
}

std::uint32_t LittleEndian(const std::array<std::uint8_t, 8>& bytes, int first) {
  return bytes[first] | bytes[first + 1] << 8 | bytes[first + 2] << 16 | static_cast<std::uint32_t>(bytes[first + 3]) << 24;
}

int Grey(std::uint32_t colour) {
  return (77 * (colour >> 16 & 0xFF) + 151 * (colour >> 8 & 0xFF) + 28 * (colour & 0xFF)) >> 8;
}

}  // namespace

std::size_t PatternRowBytes(std::uint32_t format) {
  int bits = 0;
  switch (format) {
    case kPattern1Bpp: bits = 1; break;
    case kPattern4Bpp: bits = 4; break;
    case kPattern8Bpp: bits = 8; break;
    case kPattern16Bpp:
    case kPattern24Bpp: bits = 24; break;
    case kPattern32Bpp: bits = 32; break;  // a full 32 bits a pixel: its rows are longer than 24-bit ones
    default: return 0;
  }
  return static_cast<std::size_t>((8 * bits + 31) / 32 * 4);
}

std::size_t RealizedBrushBytes(const BrushPattern& pattern) {
  const std::size_t rowBytes = PatternRowBytes(pattern.format);
  if (pattern.width != 8 || pattern.height <= 0 || rowBytes == 0) return 0;
  return kRealizedBrushPatternOffset + rowBytes * static_cast<std::size_t>(pattern.height);
}

BrushTile HatchTile(int style) { return Repeat16(kHatchRows[std::clamp(style, 0, kHatchStyles - 1)]); }

BrushTile PatternTile(const std::array<std::uint8_t, 8>& firstBytes) {
  std::uint16_t rows[16];
  for (int row = 0; row < 8; ++row) {
    std::uint16_t doubled = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (firstBytes[row] & (0x80 >> bit)) doubled |= static_cast<std::uint16_t>(0xC000 >> (2 * bit));
    rows[2 * row] = rows[2 * row + 1] = doubled;
  }
  return Repeat16(rows);
}

int ClassifyPattern(const std::array<std::uint8_t, 8>& firstBytes) {
  struct Known {
    std::uint32_t a, b;
    int code;
  };
  static constexpr Known kKnown[] = {
      {0x77BBDDEE, 0xEEDDBB77, 1}, {0xAADDAA77, 0xAADDAA77, 2},   {0xDD77DD77, 0xDD77DD77, 258},
      {0xE7DAAD7E, 0x7EADDAE7, 2}, {0xEEDDBB77, 0xEEDDBB77, 0},   {0xEFDFBF7F, 0xFEFDFBF7, 0},
      {0xFEFDFBF7, 0xEFDFBF7F, 1}, {0xFFDDFF77, 0xFFDDFF77, 257}, {0xFFF7FF7F, 0xFFF7FF7F, 256},
      {0xFFFFFF7F, 0xFFFFFFF7, 255},
  };
  const std::uint32_t a = LittleEndian(firstBytes, 0), b = LittleEndian(firstBytes, 4);
  for (const Known& known : kKnown)
    if (known.a == a && known.b == b) return known.code;
  return 7;
}

BrushTile BuildGreyTile(int level) {
  std::uint16_t rows[16];
  for (int row = 0; row < 16; ++row) {
    rows[row] = 0;
    for (int column = 0; column < 16; ++column)
      if (level >= kBrushThresholds[row][column]) rows[row] |= static_cast<std::uint16_t>(0x8000 >> column);
  }
  return Repeat16(rows);
}

void ColourBrush(BrushTile& tile, int code, std::span<const std::uint32_t> palette) {
  if (palette.size() < 2) return;
  int greys[2] = {Grey(palette[0]), Grey(palette[1])};
  if (code >= 255 && code <= 258) {
    const double factor = 0.4 + (code - 255) * 0.1;
    for (int& grey : greys)
      if (grey != 255) grey = static_cast<int>(grey * factor);
  }
  const BrushTile background = BuildGreyTile(greys[0]), foreground = BuildGreyTile(greys[1]);
  for (std::size_t i = 0; i < tile.size(); ++i)
    tile[i] = static_cast<std::uint8_t>((tile[i] & foreground[i]) | (~tile[i] & background[i]));
}

void RealizeBrush(void* memory, const BrushPattern& pattern, std::uint32_t hatch, std::span<const std::uint32_t> palette) {
  auto* brush = static_cast<RealizedBrush*>(memory);
  std::memset(brush, 0, sizeof *brush);
  brush->kind = kBrushKind;
  brush->hatch = hatch;
  brush->tileWidth = brush->tileHeight = kTileSide;
  BrushTile tile;
  if (hatch < kHatchStyles) {
    tile = HatchTile(static_cast<int>(hatch));
  } else {
    const std::size_t rowBytes = PatternRowBytes(pattern.format);
    brush->patternWidth = pattern.width;
    brush->patternHeight = pattern.height;
    brush->patternFormat = pattern.format;
    brush->patternFlags = pattern.flags;
    brush->patternRowBytes = static_cast<std::int32_t>(rowBytes);
    // Each row copied top first; a row GDI holds shorter than the stored one leaves the rest zero.
    std::uint8_t* copy = static_cast<std::uint8_t*>(memory) + kRealizedBrushPatternOffset;
    const std::size_t rowCopy = std::min<std::size_t>(rowBytes, static_cast<std::size_t>(std::abs(pattern.delta)));
    for (int row = 0; row < pattern.height; ++row) {
      std::memset(copy + row * rowBytes, 0, rowBytes);
      std::memcpy(copy + row * rowBytes, pattern.firstRow + static_cast<std::ptrdiff_t>(row) * pattern.delta, rowCopy);
    }
    // A pattern of fewer than 8 rows repeats its rows.
    std::array<std::uint8_t, 8> firstBytes{};
    for (int row = 0; row < 8; ++row) firstBytes[row] = copy[(row % pattern.height) * rowBytes];
    tile = PatternTile(firstBytes);
    if (!(palette.size() == 2 && palette[0] == 0x000000 && palette[1] == 0xFFFFFF))
      ColourBrush(tile, ClassifyPattern(firstBytes), palette);
  }
  std::memcpy(brush->tile, tile.data(), tile.size());
}

bool FillWithPattern(const RealizedBrush& brush, const GreyRaster& bitmap, int left, int top, int right, int bottom) {
  const bool oneBit = brush.patternFormat == kPattern1Bpp, eightBit = brush.patternFormat == kPattern8Bpp;
  if (brush.patternWidth != 8 || brush.patternHeight != 8 || !(oneBit || eightBit) || !bitmap.valid()) return false;
  std::uint8_t small[8][8];
  const std::uint8_t* pattern = brush.pattern();
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column)
      small[row][column] = oneBit ? (pattern[row * brush.patternRowBytes] & (0x80 >> column) ? 255 : 0)
                                  : pattern[row * brush.patternRowBytes + column];
  const int fromRow = std::max(top, 0), toRow = std::min(bottom, bitmap.height);
  const int fromColumn = std::max(left, 0), toColumn = std::min(right, bitmap.width);
  for (int y = fromRow; y < toRow; ++y) {
    std::uint8_t* out = bitmap.pixels + static_cast<std::size_t>(y) * bitmap.width;
    const int tileRow = (y - top) % kTileSide / 4;
    for (int x = fromColumn; x < toColumn; ++x) out[x] = small[tileRow][(x - left) % kTileSide / 4];
  }
  return true;
}

}  // namespace korla::render
