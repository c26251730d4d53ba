// Arbitrary bytes as a driver INF, read as the printer class installer and
// the driver store read one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/devices/inf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korla::devices;
  const auto content = DecodeInf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!content) return 0;
  const auto inf = ParseInf(*content);
  if (!inf) return 0;
  InfClass(*inf);
  InfSourceFiles(*inf);
  for (const auto& model : InfModels(*inf)) {
    InfPrinterInstallOf(*inf, model);
    for (const auto& id : model.ids) InfModelFor(*inf, id);
  }
  return 0;
}
