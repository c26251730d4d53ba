// Arbitrary bytes as a module's compiled resource image: every resource of an
// image that opens lies inside its bytes, its handle leads back to it, and
// finding by type, name and language gives only such resources.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/kernel/errors.h"
#include "platform/kernel/resource_image.h"

using namespace korla::resources;

namespace {

void Check(const Image& image, std::span<const std::byte> bytes, const Resource& resource) {
  if (resource.data.data() < bytes.data() || resource.data.size() > bytes.size() ||
      resource.data.data() - bytes.data() > static_cast<std::ptrdiff_t>(bytes.size() - resource.data.size()))
    std::abort();
  const auto again = image.FromHandle(resource.handle);
  if (!again || again->handle != resource.handle || again->data.data() != resource.data.data()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  const auto image = Image::Open(bytes);
  if (!image) return 0;
  for (std::size_t i = 0; i < image->size(); ++i) Check(*image, bytes, image->at(i));
  if (image->FromHandle(bytes.data() + sizeof(format::Header) + 1)) std::abort();  // not an entry's start
  const ResourceKey types[] = {{format::kDialog, {}}, {format::kMenu, {}}, {format::kString, {}}, {std::nullopt, u"GIF"}};
  const ResourceKey names[] = {{1, {}}, {111, {}}, {200, {}}, {std::nullopt, u"spinner"}};
  for (const auto& type : types)
    for (const auto& name : names)
      for (const bool exact : {false, true}) {
        DWORD error = 0;
        const auto found = image->Find(type, name, 0x0409, exact, &error);
        if (found) Check(*image, bytes, *found);
        else if (error != ERROR_RESOURCE_TYPE_NOT_FOUND && error != ERROR_RESOURCE_NAME_NOT_FOUND && error != ERROR_RESOURCE_LANG_NOT_FOUND)
          std::abort();
      }
  return 0;
}
