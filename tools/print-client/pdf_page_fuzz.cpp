// Arbitrary bytes as a PDF file the print client prints, at a printer's
// resolution: the input's first byte tells it (150 to 600 dpi), the rest is
// the file. Its first two pages are drawn as the client draws them, rendered
// in the client's bands and handed to GDI, on a page of 1 x 2 inches (so that
// a run stays short), to which a larger page is shrunk.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/print-client/document.h"
#include "tools/print-client/fuzz_input.h"

namespace {

// The printable area, in inches.
constexpr int kAreaWidth = 1, kAreaHeight = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int dpi = 150 + data[0] % 10 * 50;
  std::string error;
  auto pdf = korla::print::PdfDocument::Open(korla::print::FuzzInputFile(data + 1, size - 1), &error);
  if (!pdf) return 0;
  auto document = korla::print::PdfPages(std::move(pdf));
  const SIZE area{kAreaWidth * dpi, kAreaHeight * dpi};
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), area.cx, -area.cy, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP page = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, page);
  for (int index = 0; index < std::min(document->pages(), 2); ++index) document->DrawPage(dc, index, area, dpi, &error);
  SelectObject(dc, old);
  DeleteObject(page);
  DeleteDC(dc);
  return 0;
}
