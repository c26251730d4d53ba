// The picture watermark: a BMP file named in the DEVMODE, stretched over the
// page with GDI and turned grey. The DEVMODE comes from any application, so
// the path must name a local file and the file is checked whole before its
// bits are used.
#include <cstring>
#include <new>

#include "driver/watermark.h"
#include "platform/gdi/bmp.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "ui/devmode/watermark_file_path.h"

namespace korla::render {

namespace {

constexpr WORD kBmpType = 0x4D42;  // "BM"

struct FileCloser {
  HANDLE file;
  ~FileCloser() { CloseHandle(file); }
};

}  // namespace

std::vector<std::uint8_t> ReadWatermarkBmp(const std::u16string& path) {
  if (!ui::IsWatermarkFilePath(path)) return {};
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  const FileCloser closer{file};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart < static_cast<LONGLONG>(sizeof(BITMAPFILEHEADER)) ||
      static_cast<std::uint64_t>(size.QuadPart) > kMaxWatermarkFileBytes)
    return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
    return {};
  BITMAPFILEHEADER header;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.bfType != kBmpType || header.bfSize != bytes.size()) return {};
  // Every header field against the file: sizes, colour table and pixels all inside it.
  if (!gdi::ReadBmp(bytes)) return {};
  return bytes;
}

bool RenderPictureWatermark(const Watermark& watermark, const WatermarkPage& page, std::vector<std::uint8_t>& raster) {
  const int width = page.bitmap.width, height = page.bitmap.height;
  if (width <= 0 || height <= 0) return false;
  const std::vector<std::uint8_t> bmp = ReadWatermarkBmp(watermark.BitmapPath);
  if (bmp.empty()) return false;
  BITMAPFILEHEADER fileHeader;
  std::memcpy(&fileHeader, bmp.data(), sizeof fileHeader);
  // The file after its 14-byte header, copied to aligned memory for GDI's structures.
  std::vector<DWORD> dib((bmp.size() - sizeof fileHeader + sizeof(DWORD) - 1) / sizeof(DWORD));
  std::memcpy(dib.data(), bmp.data() + sizeof fileHeader, bmp.size() - sizeof fileHeader);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
  const auto* pictureBits = reinterpret_cast<const std::uint8_t*>(dib.data()) + (fileHeader.bfOffBits - sizeof fileHeader);
  LONG pictureWidth = 0, pictureHeight = 0;
  if (info->bmiHeader.biSize == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER core;
    std::memcpy(&core, info, sizeof core);
    pictureWidth = core.bcWidth;
    pictureHeight = core.bcHeight;
  } else {
    pictureWidth = info->bmiHeader.biWidth;
    pictureHeight = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  }
  // Stretched over the whole page; a band of an enlarged page shows its part of it.
  const bool enlarged = page.scalePercent > 100;
  const int destWidth = enlarged ? static_cast<int>(width * page.scalePercent / 100) : width;
  const int destHeight = enlarged ? static_cast<int>(height * page.scalePercent / 100) : height;
  raster.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255);

  bool drawn = false;
  const HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  BITMAPINFO sectionInfo{};
  sectionInfo.bmiHeader = WatermarkSectionHeader(width, height, 24);
  void* bits = nullptr;
  const HBITMAP section = CreateDIBSection(dc, &sectionInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section) {
    const HGDIOBJ old = SelectObject(dc, section);
    if (PatBlt(dc, 0, 0, width, height, WHITENESS) &&
        StretchDIBits(dc, -page.bandX, -page.bandY, destWidth, destHeight, 0, 0, pictureWidth, pictureHeight,
                      pictureBits, info, DIB_RGB_COLORS, SRCCOPY) != static_cast<int>(GDI_ERROR)) {
      const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
      for (int row = 0; row < height; ++row) {
        const auto* pixel = static_cast<const std::uint8_t*>(bits) + row * stride;
        std::uint8_t* out = raster.data() + static_cast<std::size_t>(row) * width;
        for (int x = 0; x < width; ++x, pixel += 3)
          out[x] = static_cast<std::uint8_t>((117 * pixel[0] + 601 * pixel[1] + 306 * pixel[2]) >> 10);
      }
      drawn = true;
    }
    SelectObject(dc, old);
    DeleteObject(section);
  }
  DeleteDC(dc);
  return drawn;
}

}  // namespace korla::render
