// PDF files rendered page by page with poppler, in 8-bit grey without
// anti-aliasing, as a printer takes them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/print-client/image.h"

class PDFDoc;
class SplashOutputDev;

namespace korla::print {

// A rendered page: one byte a pixel, 0 black to 255 white, rows top first,
// each padded to 4 bytes.
struct GreyPage {
  LONG width = 0;
  LONG height = 0;
  std::vector<BYTE> rows;

  LONG stride() const { return (width + 3) & ~3; }
  const BYTE* Pixel(LONG x, LONG y) const { return rows.data() + static_cast<std::size_t>(y) * stride() + x; }
};

// A page's width and height in points as it is shown (its rotation applied).
struct PageSize {
  double width = 0;
  double height = 0;
};

class PdfDocument {
 public:
  // nullptr with the reason in *error for a file poppler cannot read or that is locked.
  static std::unique_ptr<PdfDocument> Open(const std::filesystem::path& path, std::string* error);
  ~PdfDocument();

  int pages() const { return pages_; }
  // Page `index` (from 0); nullopt with the reason for a page that cannot be read.
  std::optional<PageSize> Size(int index, std::string* error) const;
  // Page `index` at the resolution, whole; nullopt with the reason for a page
  // that cannot be rendered or is larger than kMaxSide or kMaxPixels.
  std::optional<GreyPage> Render(int index, double dpi, std::string* error);
  // Where a row of a band may hold anything but white paper: columns
  // [left, right), none when left >= right.
  struct Ink {
    LONG left = 0, right = 0;
  };
  // A band of rows of a page being rendered: `rows` rows from row `top` on,
  // `stride` bytes apart, in the page's grey; `width` of the page's. `ink`
  // has a span a row, outside which the row is white.
  struct Band {
    LONG width, top, rows, stride;
    const BYTE* pixels;
    std::span<const Ink> ink;
  };
  // The same handed to `take` band by band, `bandRows` rows at a time (the
  // rows are the renderer's own until `take` returns), so that no more than a
  // band is held; false with the reason once `take` refuses a band.
  bool Render(int index, double dpi, int bandRows, const std::function<bool(const Band&)>& take, std::string* error);

 private:
  PdfDocument(std::shared_ptr<void> settings, std::unique_ptr<PDFDoc> document);
  std::shared_ptr<void> settings_;  // poppler's, held while the document lives
  std::unique_ptr<PDFDoc> document_;
  std::unique_ptr<SplashOutputDev> output_;  // made at the first page, kept with its fonts for the others
  int pages_ = 0;
};

}  // namespace korla::print
