// The `Language` value's data as the registry hands it over: any type, any
// bytes, terminated or not. The first four bytes choose the type.
#include <cstdint>
#include <cstring>

#include "Flipwise/language.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DWORD type = 0;
  if (size < sizeof type) return 0;
  std::memcpy(&type, data, sizeof type);
  flipwise::IndexOfLanguageData(type, data + sizeof type, static_cast<DWORD>(size - sizeof type));
  return 0;
}
