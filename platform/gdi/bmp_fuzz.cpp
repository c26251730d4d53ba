// Feeds arbitrary bytes to the BMP reader; whatever it accepts must write
// and read back to the same colours.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto image = korla::gdi::ReadBmp({data, size});
  if (!image) return 0;
  std::vector<BYTE> written = korla::gdi::WriteBmp(*image);
  auto again = korla::gdi::ReadBmp(written);
  if (!again || again->width() != image->width() || again->height() != image->height()) std::abort();
  for (LONG y = 0; y < image->height(); ++y)
    for (LONG x = 0; x < image->width(); ++x)
      if (again->ColorOf(again->GetRaw(x, y)) != image->ColorOf(image->GetRaw(x, y))) std::abort();
  return 0;
}
