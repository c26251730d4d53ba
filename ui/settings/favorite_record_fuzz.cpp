// Arbitrary favorite records through the check, the repair and the output
// DEVMODE written from them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ui/devmode/devmode_merge.h"
#include "ui/settings/favorite_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korla::ui::StoredSettings stored{};
  std::memcpy(&stored, data, std::min(size, sizeof stored));
  DriverDevmode record{};
  if (!korla::ui::TakeFavoriteRecord(stored, &record)) return 0;
  std::vector<std::byte> output(sizeof(DriverDevmode));
  WriteOutputDevmode(&record, &record.Public, reinterpret_cast<DEVMODEW*>(output.data()));
  return 0;
}
