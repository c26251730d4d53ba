// PDF files rendered page by page with poppler.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tools/print-client/image.h"

namespace poppler {
class document;
}

namespace korla::print {

class PdfDocument {
 public:
  // nullptr with the reason in *error for a file poppler cannot read or that is locked.
  static std::unique_ptr<PdfDocument> Open(const std::filesystem::path& path, std::string* error);
  ~PdfDocument();

  int pages() const;
  // Page `index` (from 0) at the resolution; nullopt with the reason for a page that cannot be rendered.
  std::optional<Image> Render(int index, double dpi, std::string* error) const;

 private:
  explicit PdfDocument(poppler::document* document);
  std::unique_ptr<poppler::document> document_;
};

}  // namespace korla::print
