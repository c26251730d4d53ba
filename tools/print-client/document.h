// What the print client prints: pages drawn through GDI on a DC, as an
// application draws them.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/gdi.h"
#include "tools/print-client/image.h"
#include "tools/print-client/pdf.h"

namespace korla::print {

class Document {
 public:
  virtual ~Document() = default;
  virtual int pages() const = 0;
  // Draws page `index` (from 0) into the printable area (pixels at dpi, from
  // the DC's origin); false with the reason in *error.
  virtual bool DrawPage(HDC dc, int index, SIZE area, int dpi, std::string* error) = 0;
};

// The built-in test document: text in several fonts and sizes, lines,
// shapes, hatch and pattern brushes (page 1); a grey ramp and a photo-like picture (page 2).
std::unique_ptr<Document> TestDocument();
// One picture, fitted to the page.
std::unique_ptr<Document> ImageDocument(Image image);
// The pages of a PDF file, each rendered at the printer's resolution in its own size (shrunk to
// fit when larger than the printable area) from the area's top left corner.
std::unique_ptr<Document> PdfPages(std::unique_ptr<PdfDocument> pdf);

// "test" or a PDF, PNG or JPEG file (told by its first bytes); nullptr with the reason in *error.
std::unique_ptr<Document> OpenDocument(const std::string& input, std::string* error);
// The name of the document's job: the file's name, or the test page's title.
std::u16string DocumentName(const std::string& input);

// Draws an image as large as fits the box, keeping its proportions, centred.
bool DrawFitted(HDC dc, const Image& image, const RECT& box);

}  // namespace korla::print
