// LoadBitmapW and LoadImageW for bitmaps, from modules and from BMP files.
#include <cstring>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/errors.h"
#include "platform/resources/icon_loader.h"
#include "platform/resources/machine_file.h"
#include "platform/resources/resources.h"

namespace {

constexpr UINT kBitmapFlags = LR_DEFAULTCOLOR | LR_LOADFROMFILE | LR_DEFAULTSIZE | LR_CREATEDIBSECTION | LR_SHARED;
constexpr std::size_t kFileHeader = 14;

// A packed DIB (header, colour table, pixels) as a bitmap. The bytes are
// copied first, so the header is read aligned whatever held them.
HBITMAP FromPackedDib(std::span<const std::byte> packed, bool dibSection) {
  const std::vector<std::byte> dib(packed.begin(), packed.end());
  const auto* data = reinterpret_cast<const BYTE*>(dib.data());
  const auto format = korla::gdi::ParseDibHeader(data, dib.size());
  DWORD headerSize = 0;
  if (dib.size() >= sizeof headerSize) std::memcpy(&headerSize, data, sizeof headerSize);
  if (!format || headerSize < sizeof(BITMAPINFOHEADER) || dib.size() - format->headerBytes < format->ImageBytes()) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  const auto* info = reinterpret_cast<const BITMAPINFO*>(data);
  const BYTE* pixels = data + format->headerBytes;
  if (!dibSection) return CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT, pixels, info, DIB_RGB_COLORS);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) std::memcpy(bits, pixels, format->ImageBytes());
  return bitmap;
}

// The packed DIB of a BMP file of the machine; empty with the last error set.
std::vector<std::byte> ReadBmpFile(LPCWSTR path) {
  auto file = korla::resources::ReadMachineFile(path);
  if (!file) return {};
  if (file->size() <= kFileHeader || (*file)[0] != std::byte{'B'} || (*file)[1] != std::byte{'M'}) {
    SetLastError(ERROR_BAD_FORMAT);
    return {};
  }
  return std::vector<std::byte>(file->begin() + kFileHeader, file->end());
}

// A copy of `source` stretched to cx x cy, in the same kind of bitmap.
HBITMAP Stretched(HBITMAP source, int cx, int cy) {
  BITMAP size{};
  GetObjectW(source, sizeof size, &size);
  HDC from = CreateCompatibleDC(nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, source);
  HBITMAP target = CreateCompatibleBitmap(from, cx, cy);
  HGDIOBJ oldTo = SelectObject(to, target);
  SetStretchBltMode(to, COLORONCOLOR);
  StretchBlt(to, 0, 0, cx, cy, from, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
  SelectObject(to, oldTo);
  SelectObject(from, oldFrom);
  DeleteDC(to);
  DeleteDC(from);
  DeleteObject(source);
  return target;
}

}  // namespace

WINAPI_EXPORT HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  const auto dib = korla::resources::FindBitmapBits(instance, name);
  return dib.empty() ? nullptr : FromPackedDib(dib, false);
}

WINAPI_EXPORT HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (type == IMAGE_ICON) return korla::resources::LoadIconImage(instance, name, cx, cy, flags);
  if (type != IMAGE_BITMAP) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if ((flags & ~kBitmapFlags) || cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool fromFile = flags & LR_LOADFROMFILE;
  if (fromFile && IS_INTRESOURCE(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::byte> fileDib;
  if (fromFile) fileDib = ReadBmpFile(name);
  const std::span<const std::byte> dib = fromFile ? std::span<const std::byte>(fileDib) : korla::resources::FindBitmapBits(instance, name);
  if (dib.empty()) return nullptr;
  HBITMAP bitmap = FromPackedDib(dib, flags & LR_CREATEDIBSECTION);
  if (!bitmap || (cx == 0 && cy == 0)) return bitmap;
  BITMAP size{};
  GetObjectW(bitmap, sizeof size, &size);
  const int width = cx ? cx : size.bmWidth;
  const int height = cy ? cy : size.bmHeight;
  return width == size.bmWidth && height == size.bmHeight ? bitmap : Stretched(bitmap, width, height);
}
