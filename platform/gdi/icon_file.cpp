/*
 * Reads .ico files and turns their entries into IconImage pictures: a 32-bit top-down colour
 * surface and a 1-bit mask of the same size. ReadIconDirectory bounds-checks the directory and
 * returns spans into the caller's bytes, so the entries are valid only while that buffer lives.
 * ChooseIconEntry picks one entry for a size, and DecodeIconEntry sends PNG data to libpng and
 * everything else down the DIB path. ScaleIconImage resamples colour and mask together.
 * BlankIconImage, CopyColorRows and IconImageFromAlpha are the building steps shared by the
 * decoders and by callers.
 */
#include "platform/gdi/icon_file.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/dib.h"

namespace korla::gdi {

namespace {

// The directory header holds two WORDs that must be 0 and 1, then the entry count at byte 4. Each
// entry has width and height bytes at 0 and 1, a bit count at 6, the image's size at 8 and its
// offset at 12.
constexpr std::size_t kDirectoryBytes = 6, kEntryBytes = 16;
// Checked before any surface is made, so a damaged header cannot ask for a huge allocation.
constexpr LONG kMaxSide = 1024;
constexpr BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

template <class T>
T Read(const BYTE* p) {
  // memcpy reads a value from any byte position, aligned or not, in the host's byte order.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool IsPng(std::span<const BYTE> image) {
  return image.size() >= sizeof kPngSignature && std::equal(std::begin(kPngSignature), std::end(kPngSignature), image.begin());
}

// The bits a pixel of an entry's image, from its own header where there is one.
int BitsOf(std::span<const BYTE> image, WORD directoryBits) {
  if (IsPng(image)) return 32;
  // The bit count sits at byte 10 of a 12-byte core header and at byte 14 of a BITMAPINFOHEADER or
  // larger. The 16-byte minimum keeps the read at 14 inside the data.
  if (image.size() >= 16) {
    DWORD headerSize = Read<DWORD>(image.data());
    if (headerSize == sizeof(BITMAPCOREHEADER)) return Read<WORD>(image.data() + 10);
    if (headerSize >= sizeof(BITMAPINFOHEADER)) return Read<WORD>(image.data() + 14);
  }
  return directoryBits;
}

std::shared_ptr<Surface> MakeMask(LONG width, LONG height) { return Surface::Make(width, height, 1, true, MonochromePalette()); }

void SetPixel32(Surface& s, LONG x, LONG y, COLORREF c, BYTE alpha) {
  BYTE* p = s.Row(y) + 4 * x;
  p[0] = GetBValue(c);
  p[1] = GetGValue(c);
  p[2] = GetRValue(c);
  p[3] = alpha;
}

std::optional<IconImage> DecodePng(std::span<const BYTE> data) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) return std::nullopt;
  auto width = static_cast<LONG>(png.width), height = static_cast<LONG>(png.height);
  // The size is checked first, so an oversized PNG fails without allocating. The png struct is
  // freed on each failure path after begin_read succeeds.
  std::shared_ptr<Surface> color = width <= kMaxSide && height <= kMaxSide ? Surface::Make(width, height, 32, true) : nullptr;
  if (!color) {
    png_image_free(&png);
    return std::nullopt;
  }
  // BGRA is the surface's own byte order (blue first, opacity fourth), so libpng writes straight
  // into its rows using the surface's stride.
  png.format = PNG_FORMAT_BGRA;
  if (!png_image_finish_read(&png, nullptr, color->bits(), color->stride(), nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return IconImageFromAlpha(std::move(color));
}

std::optional<IconImage> DecodeDibEntry(std::span<const BYTE> data) {
  auto format = ParseDibHeader(data.data(), data.size());
  if (!format) return std::nullopt;
  // The header counts the colour rows and the mask rows together.
  const LONG width = format->width, height = format->height / 2;
  // A 32 x 64 header gives a 32 x 32 picture; a header height of 1 halves to 0 and is refused.
  if (height < 1 || width > kMaxSide || height > kMaxSide) return std::nullopt;
  DibFormat colorRows = *format;
  colorRows.height = height;
  const std::size_t colorBytes = colorRows.ImageBytes();
  const LONG maskStride = Surface::StrideOf(width, 1);
  const std::size_t maskBytes = static_cast<std::size_t>(maskStride) * height;
  const std::size_t available = data.size() - format->headerBytes;
  if (available < colorBytes) return std::nullopt;
  // What follows the colour bytes counts as the AND mask only if a whole mask fits. A 32-bit image
  // may leave it out and gets its mask from alpha below; any other depth without one is refused.
  const bool hasMask = available - colorBytes >= maskBytes;
  if (!hasMask && format->bpp != 32) return std::nullopt;
  const BYTE* bits = data.data() + format->headerBytes;
  auto rows = DecodeDib(colorRows, bits, colorBytes, height);
  auto image = BlankIconImage(width, height, false);
  if (!rows || !image) return std::nullopt;
  // Only uncompressed 32-bit pixels keep their fourth byte as opacity; every other format gets 0
  // and relies on the mask.
  CopyColorRows(*image, *rows, 0, format->bpp == 32 && format->compression == BI_RGB);
  for (LONG y = 0; y < height; ++y) {
    // The mask's rows run in the same direction as the colour rows.
    const BYTE* maskRow = bits + colorBytes + static_cast<std::size_t>(format->topDown ? y : height - 1 - y) * maskStride;
    for (LONG x = 0; x < width; ++x) {
      // Mask bits run most significant first: pixel x is bit 7 - x%8 of byte x/8. Without a mask,
      // only an alpha-0 pixel of an alpha picture lets the background through, so a maskless image
      // whose alpha bytes are all 0 shows every pixel.
      bool through = hasMask ? ((maskRow[x >> 3] >> (7 - (x & 7))) & 1) != 0 : image->alpha && image->AlphaAt(x, y) == 0;
      image->mask->SetRaw(x, y, through ? 1 : 0);
    }
  }
  return image;
}

// The source pixels [first, last) that pixel i of n covers in a range of m.
std::pair<LONG, LONG> Covered(LONG i, LONG n, LONG m) {
  if (m <= n) {
    // Growing or same size: the source pixel under the centre of pixel i. With 4 source pixels
    // drawn as 8, i = 0..7 give 0,0,1,1,2,2,3,3. 64-bit products keep large sizes from
    // overflowing.
    auto s = static_cast<LONG>((static_cast<int64_t>(2 * i + 1) * m) / (2 * static_cast<int64_t>(n)));
    return {s, s + 1};
  }
  // Shrinking: from i*m/n up to (i+1)*m/n, at least one pixel; 5 into 3 gives [0,1), [1,3), [3,5).
  auto first = static_cast<LONG>(static_cast<int64_t>(i) * m / n), last = static_cast<LONG>(static_cast<int64_t>(i + 1) * m / n);
  return {first, std::max(last, first + 1)};
}

}  // namespace

std::optional<std::vector<IconEntry>> ReadIconDirectory(std::span<const BYTE> file) {
  // Only type 1 is accepted. A count of 0 gives an empty list, not nullopt.
  if (file.size() < kDirectoryBytes || Read<WORD>(file.data()) != 0 || Read<WORD>(file.data() + 2) != 1) return std::nullopt;
  const WORD count = Read<WORD>(file.data() + 4);
  if (file.size() < kDirectoryBytes + kEntryBytes * count) return std::nullopt;
  std::vector<IconEntry> entries;
  for (WORD i = 0; i < count; ++i) {
    const BYTE* e = file.data() + kDirectoryBytes + kEntryBytes * i;
    const DWORD bytes = Read<DWORD>(e + 8), offset = Read<DWORD>(e + 12);
    // Compared by subtraction so offset + bytes cannot wrap.
    if (offset > file.size() || bytes > file.size() - offset) return std::nullopt;
    std::span<const BYTE> image = file.subspan(offset, bytes);
    // A width or height byte of 0 stands for 256.
    entries.push_back(IconEntry{e[0] ? e[0] : 256, e[1] ? e[1] : 256, BitsOf(image, Read<WORD>(e + 6)), image});
  }
  return entries;
}

const IconEntry* ChooseIconEntry(const std::vector<IconEntry>& entries, LONG cx, LONG cy) {
  auto area = [](const IconEntry& e) { return static_cast<int64_t>(e.width) * e.height; };
  const IconEntry* sized = nullptr;
  for (const IconEntry& e : entries)
    if (!sized && e.width == cx && e.height == cy) sized = &e;
  if (!sized)
    for (const IconEntry& e : entries)
      if (e.width >= cx && e.height >= cy && (!sized || area(e) < area(*sized))) sized = &e;
  if (!sized)
    for (const IconEntry& e : entries)
      if (!sized || area(e) > area(*sized)) sized = &e;
  if (!sized) return nullptr;
  const IconEntry* best = nullptr;
  for (const IconEntry& e : entries)
    if (e.width == sized->width && e.height == sized->height && (!best || e.bitsPerPixel > best->bitsPerPixel)) best = &e;
  return best;
}

std::optional<IconImage> DecodeIconEntry(std::span<const BYTE> image) {
  return IsPng(image) ? DecodePng(image) : DecodeDibEntry(image);
}

std::optional<IconImage> BlankIconImage(LONG width, LONG height, bool alpha) {
  IconImage image{Surface::Make(width, height, 32, true), MakeMask(width, height), alpha};
  if (!image.color || !image.mask) return std::nullopt;
  return image;
}

void CopyColorRows(IconImage& image, const Surface& source, LONG top, bool keepAlpha) {
  for (LONG y = 0; y < image.height(); ++y) {
    for (LONG x = 0; x < image.width(); ++x) {
      BYTE alpha = keepAlpha ? source.Row(y + top)[4 * x + 3] : 0;
      // Alpha is sticky: once any copied opacity is non-zero the picture is blended, and no later
      // call clears it.
      image.alpha = image.alpha || alpha != 0;
      // ColorOf maps the raw value of any source depth to a colour, so paletted and monochrome
      // sources work too.
      SetPixel32(*image.color, x, y, source.ColorOf(source.GetRaw(x, y + top)), alpha);
    }
  }
}

std::optional<IconImage> ScaleIconImage(const IconImage& image, LONG cx, LONG cy) {
  // The returned IconImage copies the shared pointers, so it holds the same surfaces as the input.
  if (cx == image.width() && cy == image.height()) return image;
  auto blank = BlankIconImage(cx, cy, image.alpha);
  if (!blank) return std::nullopt;
  IconImage& out = *blank;
  for (LONG y = 0; y < cy; ++y) {
    auto [y0, y1] = Covered(y, cy, image.height());
    for (LONG x = 0; x < cx; ++x) {
      auto [x0, x1] = Covered(x, cx, image.width());
      if (x1 - x0 == 1 && y1 - y0 == 1) {
        std::memcpy(out.color->Row(y) + 4 * x, image.color->Row(y0) + 4 * x0, 4);
        out.mask->SetRaw(x, y, image.mask->GetRaw(x0, y0));
        continue;
      }
      // Colours weighted by opacity, so that what does not show does not tint.
      uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
      for (LONG sy = y0; sy < y1; ++sy)
        for (LONG sx = x0; sx < x1; ++sx, ++n) {
          const BYTE* p = image.color->Row(sy) + 4 * sx;
          // Without alpha a pixel weighs 255 where its mask is 0 (it shows) and 0 where the mask
          // is 1.
          uint64_t w = image.alpha ? p[3] : (image.mask->GetRaw(sx, sy) ? 0 : 255);
          a += w;
          b += p[0] * w;
          g += p[1] * w;
          r += p[2] * w;
        }
      // Shrinking an opaque red pixel with an alpha-0 blue one gives a = 255, n = 2, alpha = (255
      // + 1) / 2 = 128. The colour is pure red because blue weighed nothing.
      auto alpha = static_cast<BYTE>((a + n / 2) / n);
      // Without alpha, one shown and one hidden pixel also average to 128, so that pixel shows.
      bool shows = image.alpha ? alpha != 0 : alpha >= 128;
      COLORREF c = a && shows ? RGB((r + a / 2) / a, (g + a / 2) / a, (b + a / 2) / a) : 0;
      SetPixel32(*out.color, x, y, c, image.alpha ? alpha : 0);
      out.mask->SetRaw(x, y, shows ? 0 : 1);
    }
  }
  return blank;
}

std::optional<IconImage> IconImageFromAlpha(std::shared_ptr<Surface> color) {
  if (!color || color->bpp() != 32) return std::nullopt;
  IconImage image{std::move(color), nullptr, true};
  image.mask = MakeMask(image.width(), image.height());
  if (!image.mask) return std::nullopt;
  // The result always has alpha set; only alpha-0 pixels get mask 1.
  for (LONG y = 0; y < image.height(); ++y)
    for (LONG x = 0; x < image.width(); ++x) image.mask->SetRaw(x, y, image.AlphaAt(x, y) == 0 ? 1 : 0);
  return image;
}

}  // namespace korla::gdi
