#include "tools/print-client/document.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/kernel/text.h"

namespace korla::print {

bool DrawFitted(HDC dc, const Image& image, const RECT& box) {
  SIZE area{box.right - box.left, box.bottom - box.top};
  if (image.width <= 0 || image.height <= 0 || area.cx <= 0 || area.cy <= 0) return false;
  double scale = std::min(static_cast<double>(area.cx) / image.width, static_cast<double>(area.cy) / image.height);
  int width = std::max(1, static_cast<int>(image.width * scale)), height = std::max(1, static_cast<int>(image.height * scale));
  BITMAPINFO info = image.Header();
  SetStretchBltMode(dc, HALFTONE);
  return StretchDIBits(dc, box.left + (area.cx - width) / 2, box.top + (area.cy - height) / 2, width, height, 0, 0, image.width, image.height, image.rows.get(), &info,
                       DIB_RGB_COLORS, SRCCOPY) != 0;
}

namespace {

// Selects a GDI object into a DC for a scope and deletes it afterwards.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
};

class TestPages : public Document {
 public:
  int pages() const override { return 2; }
  bool DrawPage(HDC dc, int index, SIZE area, int dpi, std::string* error) override {
    dpi_ = dpi;
    if (index == 0) DrawTextAndShapes(dc, area);
    else DrawRampAndPicture(dc, area);
    return true;
  }

 private:
  int Pt(double points) const { return static_cast<int>(std::lround(points * dpi_ / 72.0)); }

  void Text(HDC dc, const char16_t* face, double points, int weight, bool italic, bool underline, int x, int* y, const std::u16string& text) {
    Selected font(dc, CreateFontW(-Pt(points), 0, 0, 0, weight, italic, underline, FALSE, ANSI_CHARSET, 0, 0, 0, 0, face));
    TextOutW(dc, x, *y, text.c_str(), static_cast<int>(text.size()));
    *y += Pt(points * 1.4);
  }

  void DrawTextAndShapes(HDC dc, SIZE area) {
    SetBkMode(dc, TRANSPARENT);
    int x = Pt(36), y = Pt(36);
    Text(dc, u"Liberation Sans", 24, FW_BOLD, false, false, x, &y, u"Printer test page");
    Text(dc, u"Liberation Serif", 12, FW_NORMAL, false, false, x, &y, u"Liberation Serif 12 pt: The quick brown fox jumps over the lazy dog.");
    Text(dc, u"Liberation Sans", 10, FW_NORMAL, true, false, x, &y, u"Liberation Sans 10 pt italic: 0123456789 !?&%");
    Text(dc, u"Liberation Mono", 9, FW_NORMAL, false, true, x, &y, u"Liberation Mono 9 pt underlined: {code} [brackets]");
    Text(dc, u"DejaVu Sans", 18, FW_BOLD, false, false, x, &y, u"DejaVu Sans 18 pt bold");
    Text(dc, u"DejaVu Serif", 6, FW_NORMAL, false, false, x, &y, u"DejaVu Serif 6 pt: small print stays legible.");

    // Lines: cosmetic styles and geometric widths.
    y += Pt(12);
    const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT};
    for (int i = 0; i < 4; ++i) {
      Selected pen(dc, CreatePen(styles[i], 0, RGB(0, 0, 0)));
      MoveToEx(dc, x, y + i * Pt(8), nullptr);
      LineTo(dc, x + Pt(200), y + i * Pt(8));
    }
    for (int i = 0; i < 4; ++i) {
      Selected pen(dc, CreatePen(PS_SOLID, Pt(0.5 + i * 1.5), RGB(0, 0, 0)));
      MoveToEx(dc, x + Pt(230) + i * Pt(20), y, nullptr);
      LineTo(dc, x + Pt(290) + i * Pt(20), y + Pt(30));
    }

    // Shapes filled with the six hatches and a pattern.
    y += Pt(48);
    int side = Pt(60), gap = Pt(12);
    for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
      Selected brush(dc, CreateHatchBrush(hatch, RGB(0, 0, 0)));
      int left = x + hatch * (side + gap);
      if (hatch % 3 == 0) Rectangle(dc, left, y, left + side, y + side);
      else if (hatch % 3 == 1) Ellipse(dc, left, y, left + side, y + side);
      else RoundRect(dc, left, y, left + side, y + side, side / 3, side / 3);
    }
    y += side + gap;
    const WORD bricks[8] = {0x00, 0xEF, 0xEF, 0xEF, 0x00, 0xFE, 0xFE, 0xFE};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bricks);
    {
      Selected brush(dc, CreatePatternBrush(pattern));
      POINT star[5];
      for (int i = 0; i < 5; ++i) {
        double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star[i] = POINT{x + side + static_cast<LONG>(side * std::cos(a)), y + side + static_cast<LONG>(side * std::sin(a))};
      }
      SetPolyFillMode(dc, WINDING);
      Polygon(dc, star, 5);
      Rectangle(dc, x + 3 * side, y, std::min<LONG>(area.cx - Pt(36), x + 7 * side), y + 2 * side);
    }
    DeleteObject(pattern);
  }

  void DrawRampAndPicture(HDC dc, SIZE area) {
    int x = Pt(36), y = Pt(36), width = area.cx - 2 * x;
    // Sixteen grey steps, then a continuous ramp.
    for (int i = 0; i < 16; ++i) {
      int grey = i * 255 / 15;
      Selected brush(dc, CreateSolidBrush(RGB(grey, grey, grey)));
      Rectangle(dc, x + i * width / 16, y, x + (i + 1) * width / 16, y + Pt(36));
    }
    y += Pt(48);
    if (auto ramp = Image::White(256, 1)) {
      for (LONG i = 0; i < 256; ++i) std::fill_n(ramp->Pixel(i, 0), 3, static_cast<BYTE>(i));
      BITMAPINFO info = ramp->Header();
      StretchDIBits(dc, x, y, width, Pt(36), 0, 0, 256, 1, ramp->rows.get(), &info, DIB_RGB_COLORS, SRCCOPY);
    }
    y += Pt(60);
    if (auto photo = Photo(480, 320)) DrawFitted(dc, *photo, RECT{x, y, x + width, area.cy - Pt(36)});
  }

  // A picture with smooth shades and fine detail: a sky, a sun, hills and a field of stripes.
  static std::optional<Image> Photo(LONG width, LONG height) {
    auto image = Image::White(width, height);
    if (!image) return image;
    for (LONG y = 0; y < height; ++y)
      for (LONG x = 0; x < width; ++x) {
        double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
        double hill = 0.65 + 0.08 * std::sin(u * 9) + 0.05 * std::sin(u * 23 + 1);
        double r, g, b;
        double sun = std::hypot(u - 0.72, v - 0.25);
        if (sun < 0.09) {
          r = 255, g = 220, b = 120;
        } else if (v < hill) {
          r = 90 + 100 * v, g = 150 + 80 * v, b = 235 - 40 * v;
        } else {
          double stripe = 0.5 + 0.5 * std::sin((u * 80) + v * 40);
          r = 40 + 60 * stripe, g = 110 + 90 * stripe * (1 - v), b = 30 + 20 * stripe;
        }
        BYTE* p = image->Pixel(x, y);
        p[0] = static_cast<BYTE>(std::clamp(b, 0.0, 255.0));
        p[1] = static_cast<BYTE>(std::clamp(g, 0.0, 255.0));
        p[2] = static_cast<BYTE>(std::clamp(r, 0.0, 255.0));
      }
    return image;
  }

  int dpi_ = 72;
};

class ImagePage : public Document {
 public:
  explicit ImagePage(Image image) : image_(std::move(image)) {}
  int pages() const override { return 1; }
  bool DrawPage(HDC dc, int, SIZE area, int, std::string* error) override {
    if (DrawFitted(dc, image_, RECT{0, 0, area.cx, area.cy})) return true;
    *error = "the picture could not be drawn";
    return false;
  }

 private:
  Image image_;
};

// The header StretchDIBits takes for a grey page: 8 bits a pixel over the 256 greys, rows top first.
struct GreyDibHeader {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

// Rows of bare paper between inked ones that are drawn with them, so that a
// page of text goes to GDI a paragraph, not a line, at a time.
constexpr LONG kWhiteRowsBridged = 64;

// Draws the inked rows of a band one pixel for one, the band's top left
// corner at `at`: each run of them (bridging short gaps) as one rectangle
// across the columns their ink spans. The paper is left as it is: white on
// the printer's page.
bool DrawGrey(HDC dc, const PdfDocument::Band& band, POINT at) {
  GreyDibHeader dib{{sizeof(BITMAPINFOHEADER), band.width, 0, 1, 8, BI_RGB, 0, 0, 0, 0, 0}, {}};
  for (int i = 0; i < 256; ++i) dib.colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  auto inked = [&band](LONG y) { return band.ink[y].left < band.ink[y].right; };
  for (LONG y = 0; y < band.rows;) {
    if (!inked(y)) {
      ++y;
      continue;
    }
    const LONG top = y;
    LONG left = band.ink[y].left, right = band.ink[y].right, end = y + 1;
    for (LONG next = y + 1; next < band.rows && next - end < kWhiteRowsBridged; ++next) {
      if (!inked(next)) continue;
      left = std::min(left, band.ink[next].left);
      right = std::max(right, band.ink[next].right);
      end = next + 1;
    }
    y = end;
    const LONG rows = end - top, width = right - left;
    dib.header.biHeight = -rows;
    if (StretchDIBits(dc, at.x + left, at.y + top, width, rows, left, 0, width, rows,
                      band.pixels + static_cast<std::size_t>(top) * band.stride, reinterpret_cast<const BITMAPINFO*>(&dib),
                      DIB_RGB_COLORS, SRCCOPY) <= 0)
      return false;
  }
  return true;
}

// The pages of a PDF, each rendered in grey at the printer's resolution in its
// own size (shrunk to fit the printable area when larger, centred in it) and
// handed to GDI band by band, one pixel for one, as a printing application
// draws them. The driver compresses a page while the next one is rendered.
class PdfDocumentPages : public Document {
 public:
  explicit PdfDocumentPages(std::unique_ptr<PdfDocument> pdf) : pdf_(std::move(pdf)) {}
  int pages() const override { return pdf_->pages(); }
  bool DrawPage(HDC dc, int index, SIZE area, int dpi, std::string* error) override {
    const auto size = pdf_->Size(index, error);
    if (!size) return false;
    const double width = size->width * dpi / 72, height = size->height * dpi / 72;
    const double scale = std::min({1.0, area.cx / width, area.cy / height});
    // Centred in the page's own size, as far as the area holds it.
    const LONG boxWidth = std::min<LONG>(area.cx, std::lround(width)), boxHeight = std::min<LONG>(area.cy, std::lround(height));
    const LONG fittedWidth = std::lround(width * scale), fittedHeight = std::lround(height * scale);
    const POINT at{std::max<LONG>(0, (boxWidth - fittedWidth) / 2), std::max<LONG>(0, (boxHeight - fittedHeight) / 2)};
    return pdf_->Render(index, dpi * scale, kBandRows,
                        [&](const PdfDocument::Band& band) { return DrawGrey(dc, band, POINT{at.x, at.y + band.top}); }, error);
  }

 private:
  // Rows a band of the renderer's: its memory is twice a band's (grey and coverage).
  static constexpr int kBandRows = 1024;

  std::unique_ptr<PdfDocument> pdf_;
};

}  // namespace

std::unique_ptr<Document> TestDocument() { return std::make_unique<TestPages>(); }
std::unique_ptr<Document> ImageDocument(Image image) { return std::make_unique<ImagePage>(std::move(image)); }
std::unique_ptr<Document> PdfPages(std::unique_ptr<PdfDocument> pdf) { return std::make_unique<PdfDocumentPages>(std::move(pdf)); }

std::unique_ptr<Document> OpenDocument(const std::string& input, std::string* error) {
  if (input == "test") return TestDocument();
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    *error = std::filesystem::exists(input) ? "cannot be read" : "no such file";
    return nullptr;
  }
  char magic[4] = {};
  in.read(magic, sizeof magic);
  const std::string_view start(magic, static_cast<std::size_t>(in.gcount()));
  if (start == "%PDF") {
    auto pdf = PdfDocument::Open(input, error);
    return pdf ? PdfPages(std::move(pdf)) : nullptr;
  }
  if (start == "\x89PNG" || start.starts_with("\xFF\xD8")) {
    auto image = ReadImage(input, error);
    return image ? ImageDocument(std::move(*image)) : nullptr;
  }
  *error = "not a PDF, PNG or JPEG file";
  return nullptr;
}

std::u16string DocumentName(const std::string& input) {
  if (input == "test") return u"Printer test page";
  return text::Utf8ToUtf16(std::filesystem::path(input).filename().string());
}

}  // namespace korla::print
