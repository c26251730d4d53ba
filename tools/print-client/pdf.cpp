#include "tools/print-client/pdf.h"

#include <bit>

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
  // The renderer's own rows become the image's, uncopied: 32 bits a pixel,
  // 0xAARRGGBB in the machine's order, which is a 32-bit DIB's blue, green,
  // red and unused byte. The temporary the renderer returns is gone once
  // `rendered` holds the rows alone, so data() does not copy them.
  static_assert(std::endian::native == std::endian::little);
  auto rendered = std::make_shared<poppler::image>(renderer.render_page(page.get(), dpi, dpi));
  if (!rendered->is_valid() || rendered->format() != poppler::image::format_argb32 || rendered->bytes_per_row() != rendered->width() * 4) {
    *error = "page " + std::to_string(index + 1) + " cannot be rendered";
    return std::nullopt;
  }
  if (rendered->width() > kMaxSide || rendered->height() > kMaxSide || int64_t{rendered->width()} * rendered->height() > kMaxPixels) {
    *error = "page " + std::to_string(index + 1) + " is too large";
    return std::nullopt;
  }
  Image image;
  image.width = rendered->width();
  image.height = rendered->height();
  image.bitCount = 32;
  image.rows = std::shared_ptr<BYTE[]>(rendered, reinterpret_cast<BYTE*>(rendered->data()));
  return image;
}

}  // namespace korla::print
