// Arbitrary bytes as the file given to the print client: read as a PDF, PNG
// or JPEG document by its first bytes, as the client does, and a PDF's first
// pages rendered in bands at a low resolution.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tools/print-client/image.h"
#include "tools/print-client/pdf.h"

namespace {

std::filesystem::path input;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string file = (std::filesystem::temp_directory_path() / "korla-fuzz-document-XXXXXX").string();
  const int fd = ::mkstemp(file.data());
  if (fd < 0) std::abort();
  ::close(fd);
  input = file;
  std::atexit([] { std::filesystem::remove(input); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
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
