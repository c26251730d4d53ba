// Arbitrary bytes as a PDF file the print client prints, at a printer's
// resolution: the input's first byte tells it (150 to 600 dpi), the rest is
// the file. Its first two pages are drawn as the client draws them, rendered
// in the client's bands and handed to GDI, on a page of 2 x 3 inches (so that
// a run stays short), to which a larger page is shrunk.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/print-client/document.h"

namespace {

std::filesystem::path input;

// The printable area, in inches.
constexpr int kAreaWidth = 1, kAreaHeight = 2;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string file = (std::filesystem::temp_directory_path() / "korla-fuzz-pdf-page-XXXXXX").string();
  const int fd = ::mkstemp(file.data());
  if (fd < 0) std::abort();
  ::close(fd);
  input = file;
  std::atexit([] { std::filesystem::remove(input); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int dpi = 150 + data[0] % 10 * 50;
  std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  std::string error;
  auto pdf = korla::print::PdfDocument::Open(input, &error);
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
