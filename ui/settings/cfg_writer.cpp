#include "ui/settings/cfg_writer.h"

namespace korla::ui {
namespace {

std::size_t Estimate(const CfgObject& object) {
  std::size_t size = 512;
  if (object.PayloadLength > 0) size += static_cast<std::size_t>(object.PayloadLength);
  for (const auto& child : object.Children) size += Estimate(*child);
  return size;
}

void Write(const CfgObject& object, std::string& out) {
  int children = static_cast<int>(object.Children.size());
  out += "<object:" + object.Name + ",type:" + object.Type + ",len:" + std::to_string(object.PayloadLength) +
         ",childobjs:" + std::to_string(children) + ">";
  if (object.PayloadLength <= 0) {
    out += '\n';
  } else {
    // An object read from a file may have both; the payload comes first,
    // right after its header, where the reader expects it.
    out.append(reinterpret_cast<const char*>(object.Payload.data()), static_cast<std::size_t>(object.PayloadLength));
  }
  for (const auto& child : object.Children) Write(*child, out);
  out += "<endobj>\n";
}

}  // namespace

std::size_t CfgBufferSize(const CfgObject& root) { return (Estimate(root) / 1024 + 1) * 1024; }

std::string SerializeCfgTree(const CfgObject& root) {
  std::string out;
  out.reserve(CfgBufferSize(root));
  Write(root, out);
  return out;
}

}  // namespace korla::ui
