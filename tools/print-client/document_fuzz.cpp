// Arbitrary bytes as the file given to the print client: read as a PDF, PNG
// or JPEG document by its first bytes, as the client does, and a PDF's first
// pages rendered in bands at a low resolution.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/print-client/fuzz_input.h"
#include "tools/print-client/image.h"
#include "tools/print-client/pdf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& input = korla::print::FuzzInputFile(data, size);
  std::string error;
  if (std::string_view(reinterpret_cast<const char*>(data), size).starts_with("%PDF")) {
    auto pdf = korla::print::PdfDocument::Open(input, &error);
    for (int page = 0; pdf && page < std::min(pdf->pages(), 2); ++page)
      pdf->Render(page, 20, 16, [](const korla::print::PdfDocument::Band&) { return true; }, &error);
    return 0;
  }
  (void)korla::print::ReadImage(input, &error);
  return 0;
}
