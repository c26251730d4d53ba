// Pictures the print client prints: decoded PNG and JPEG files and rendered
// PDF pages, as top-down rows ready for StretchDIBits.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/gdi_types.h"

namespace korla::print {

struct Image {
  LONG width = 0;
  LONG height = 0;
  WORD bitCount = 24;  // 24: blue, green, red; 32: blue, green, red and a byte StretchDIBits ignores
  // Rows top first, each padded to 4 bytes, shared by copies of the image; a renderer's own buffer where it made them.
  std::shared_ptr<BYTE[]> rows;

  LONG stride() const { return (width * (bitCount / 8) + 3) & ~3; }
  BYTE* Pixel(LONG x, LONG y) const {
    return rows.get() + static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * (bitCount / 8);
  }
  // A 24-bit image of the size, white; nullopt for a size beyond kMaxSide or kMaxPixels.
  static std::optional<Image> White(LONG width, LONG height);
  // The header StretchDIBits takes for these rows.
  BITMAPINFO Header() const;
};

// Images larger than this are refused rather than allocated.
inline constexpr LONG kMaxSide = 30000;
inline constexpr int64_t kMaxPixels = 120'000'000;

// Decoders; a malformed, truncated or oversized file gives nullopt with the reason in *error.
std::optional<Image> ReadPng(const std::filesystem::path& path, std::string* error);
std::optional<Image> ReadJpeg(const std::filesystem::path& path, std::string* error);
// PNG or JPEG by the file's first bytes.
std::optional<Image> ReadImage(const std::filesystem::path& path, std::string* error);

}  // namespace korla::print
