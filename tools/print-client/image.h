// Pictures the print client prints: decoded PNG and JPEG files and rendered
// PDF pages, as 24-bit top-down rows ready for StretchDIBits.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace korla::print {

struct Image {
  LONG width = 0;
  LONG height = 0;
  std::vector<BYTE> bgr;  // rows top first, 3 bytes a pixel (blue, green, red), each row padded to 4 bytes

  LONG stride() const { return (width * 3 + 3) & ~3; }
  BYTE* Pixel(LONG x, LONG y) { return &bgr[static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 3]; }
  // An image of the size, white; nullopt for a size beyond kMaxSide or kMaxPixels.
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
