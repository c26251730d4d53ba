// Feeds arbitrary bytes to the settings-file parser in blocks, then writes
// and reads back whatever tree it built.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ui/settings/cfg_parser.h"
#include "ui/settings/cfg_writer.h"

namespace {

void CheckTree(const korla::ui::CfgObject& object, std::size_t depth = 1) {
  if (depth > korla::ui::kCfgDepthMax) std::abort();
  if (object.PayloadLength > 0 && object.Payload.size() != static_cast<std::size_t>(object.PayloadLength) + 32) std::abort();
  if (object.Name.size() > 127 || object.Type.size() > 127) std::abort();
  for (const auto& child : object.Children) {
    if (child->Parent != &object) std::abort();
    CheckTree(*child, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto root = korla::ui::ParseCfgBytes({data, size});
  if (!root) return 0;
  CheckTree(*root);
  std::string written = korla::ui::SerializeCfgTree(*root);
  auto again = korla::ui::ParseCfgBytes({reinterpret_cast<const std::uint8_t*>(written.data()), written.size()});
  if (!again) std::abort();
  CheckTree(*again);
  return 0;
}
