// Feeds arbitrary bytes to the icon file reader; every entry it decodes must
// have the size its image says and scale to another.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto entries = korla::gdi::ReadIconDirectory({data, size});
  if (!entries) return 0;
  korla::gdi::ChooseIconEntry(*entries, 32, 32);
  for (const korla::gdi::IconEntry& entry : *entries) {
    auto image = korla::gdi::DecodeIconEntry(entry.image);
    if (!image) continue;
    if (image->mask->width() != image->width() || image->mask->height() != image->height()) std::abort();
    auto scaled = korla::gdi::ScaleIconImage(*image, 7, 5);
    if (!scaled || scaled->width() != 7 || scaled->height() != 5) std::abort();
  }
  return 0;
}
