#include "tools/print-client/pdf.h"

#include <cstring>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

namespace korla::print {

std::unique_ptr<PdfDocument> PdfDocument::Open(const std::filesystem::path& path, std::string* error) {
  // Damaged files are reported by what Open and Render return; poppler's own complaints stay quiet.
  poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
  poppler::document* document = poppler::document::load_from_file(path.string());
  if (!document) {
    *error = "not a readable PDF file";
    return nullptr;
  }
  std::unique_ptr<PdfDocument> pdf(new PdfDocument(document));
  if (document->is_locked()) {
    *error = "the PDF file is locked with a password";
    return nullptr;
  }
  if (document->pages() <= 0) {
    *error = "the PDF file has no pages";
    return nullptr;
  }
  return pdf;
}

PdfDocument::PdfDocument(poppler::document* document) : document_(document) {}

PdfDocument::~PdfDocument() = default;

int PdfDocument::pages() const { return document_->pages(); }

std::optional<Image> PdfDocument::Render(int index, double dpi, std::string* error) const {
  std::unique_ptr<poppler::page> page(document_->create_page(index));
  if (!page) {
    *error = "page " + std::to_string(index + 1) + " cannot be read";
    return std::nullopt;
  }
  poppler::rectf box = page->page_rect();
  if (box.width() * dpi / 72 > kMaxSide || box.height() * dpi / 72 > kMaxSide ||
      box.width() * dpi / 72 * (box.height() * dpi / 72) > static_cast<double>(kMaxPixels)) {
    *error = "page " + std::to_string(index + 1) + " is too large";
    return std::nullopt;
  }
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_argb32);
  poppler::image rendered = renderer.render_page(page.get(), dpi, dpi);
  if (!rendered.is_valid() || rendered.format() != poppler::image::format_argb32 || rendered.bytes_per_row() < rendered.width() * 4) {
    *error = "page " + std::to_string(index + 1) + " cannot be rendered";
    return std::nullopt;
  }
  auto image = Image::White(rendered.width(), rendered.height());
  if (!image) {
    *error = "page " + std::to_string(index + 1) + " is too large";
    return std::nullopt;
  }
  // 32 bits a pixel, 0xAARRGGBB in the machine's order, on white paper.
  for (LONG y = 0; y < image->height; ++y) {
    const char* row = rendered.const_data() + static_cast<std::ptrdiff_t>(y) * rendered.bytes_per_row();
    for (LONG x = 0; x < image->width; ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, row + x * 4, 4);
      BYTE* out = image->Pixel(x, y);
      out[0] = static_cast<BYTE>(pixel);
      out[1] = static_cast<BYTE>(pixel >> 8);
      out[2] = static_cast<BYTE>(pixel >> 16);
    }
  }
  return image;
}

}  // namespace korla::print
