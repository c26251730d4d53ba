// Arbitrary bytes as a driver file's version resource: a version is read
// only from a record whose lengths hold its key and its VS_FIXEDFILEINFO
// within the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/spooler/driver_version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ULONGLONG version = korla::spooler::FileVersionOfRecord({reinterpret_cast<const std::byte*>(data), size});
  if (version == 0) return 0;
  std::uint16_t length, valueLength;
  std::uint32_t signature, high, low;
  if (size < 92) std::abort();
  std::memcpy(&length, data, 2);
  std::memcpy(&valueLength, data + 2, 2);
  std::memcpy(&signature, data + 40, 4);
  std::memcpy(&high, data + 48, 4);
  std::memcpy(&low, data + 52, 4);
  if (length > size || valueLength < 52 || 40u + valueLength > length || signature != 0xFEEF04BD ||
      version != (ULONGLONG{high} << 32 | low))
    std::abort();
  return 0;
}
