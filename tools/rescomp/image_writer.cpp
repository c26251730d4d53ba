#include "tools/rescomp/image_writer.h"

#include <map>

#include "platform/kernel/resource_format.h"
#include "tools/rescomp/templates.h"

namespace korla::rescomp {

namespace format = korla::resources::format;

std::vector<std::byte> WriteImage(const std::vector<Resource>& resources) {
  // Names first, each once, right after the directory.
  const std::size_t namesStart = sizeof(format::Header) + resources.size() * sizeof(format::Entry);
  ByteWriter names;
  std::map<std::u16string, std::uint32_t> nameOffsets;
  auto key = [&](const Name& name) -> std::uint32_t {
    if (name.id) return *name.id;
    auto [it, added] = nameOffsets.try_emplace(name.text, static_cast<std::uint32_t>(namesStart + names.size()));
    if (added) {
      names.U16(static_cast<std::uint16_t>(name.text.size()));
      names.Units(name.text);
    }
    return it->second | format::kNameFlag;
  };
  std::vector<format::Entry> entries;
  for (const Resource& r : resources) entries.push_back({key(r.type), key(r.name), r.language, 0, 0, 0});

  ByteWriter data;
  std::size_t offset = namesStart + names.size();
  for (std::size_t i = 0; i < resources.size(); ++i) {
    while ((offset + data.size()) % format::kDataAlignment) data.U8(0);
    entries[i].offset = static_cast<std::uint32_t>(offset + data.size());
    entries[i].size = static_cast<std::uint32_t>(resources[i].data.size());
    data.Append(resources[i].data);
  }

  ByteWriter out;
  for (char c : format::kMagic) out.U8(static_cast<std::uint8_t>(c));
  out.U32(format::kVersion);
  out.U32(static_cast<std::uint32_t>(entries.size()));
  out.U32(0);
  for (const format::Entry& e : entries) {
    out.U32(e.type);
    out.U32(e.name);
    out.U16(e.language);
    out.U16(0);
    out.U32(e.offset);
    out.U32(e.size);
  }
  out.Append(names.Take());
  out.Append(data.Take());
  return out.Take();
}

}  // namespace korla::rescomp
