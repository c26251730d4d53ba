#include "platform/kernel/resource_image.h"

#include <cstring>

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"

namespace korla::resources {
namespace {

constexpr std::size_t kDirectoryStart = sizeof(format::Header);

template <class T>
T ReadAt(std::span<const std::byte> bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// A counted name at `offset`: its length when it lies wholly inside the image.
std::optional<std::uint16_t> NameLength(std::span<const std::byte> bytes, std::uint32_t offset) {
  if (offset % 2 != 0 || offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
  const auto length = ReadAt<std::uint16_t>(bytes, offset);
  if (length == 0 || (bytes.size() - offset - 2) / 2 < length) return std::nullopt;
  return length;
}

bool KeyIsSound(std::span<const std::byte> bytes, std::uint32_t key) {
  if (key & format::kNameFlag) return NameLength(bytes, key & ~format::kNameFlag).has_value();
  return key <= 0xFFFF;
}

}  // namespace

std::optional<ResourceKey> ResourceKey::FromWindows(const WCHAR* key) {
  const auto value = reinterpret_cast<ULONG_PTR>(key);
  if (value >> 16 == 0) return ResourceKey{static_cast<WORD>(value), {}};
  const std::u16string_view text = text::View(key);
  if (text.empty()) return std::nullopt;
  if (text[0] != u'#') return ResourceKey{std::nullopt, std::u16string(text)};
  if (text.size() == 1) return std::nullopt;
  std::uint32_t number = 0;
  for (char16_t c : text.substr(1)) {
    if (c < u'0' || c > u'9') return std::nullopt;
    number = number * 10 + (c - u'0');
    if (number > 0xFFFF) return std::nullopt;
  }
  return ResourceKey{static_cast<WORD>(number), {}};
}

std::optional<Image> Image::Open(std::span<const std::byte> bytes) {
  if (bytes.size() < kDirectoryStart) return std::nullopt;
  const auto header = ReadAt<format::Header>(bytes, 0);
  if (std::memcmp(header.magic, format::kMagic, sizeof header.magic) != 0) return std::nullopt;
  if (header.version != format::kVersion) return std::nullopt;
  if (header.count > (bytes.size() - kDirectoryStart) / sizeof(format::Entry)) return std::nullopt;
  Image image(bytes, header.count);
  for (std::size_t i = 0; i < header.count; ++i) {
    const format::Entry entry = image.EntryAt(i);
    if (!KeyIsSound(bytes, entry.type) || !KeyIsSound(bytes, entry.name)) return std::nullopt;
    if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset) return std::nullopt;
  }
  return image;
}

format::Entry Image::EntryAt(std::size_t index) const {
  return ReadAt<format::Entry>(bytes_, kDirectoryStart + index * sizeof(format::Entry));
}

Resource Image::at(std::size_t index) const {
  const format::Entry entry = EntryAt(index);
  return Resource{bytes_.data() + kDirectoryStart + index * sizeof(format::Entry), entry.language,
                  bytes_.subspan(entry.offset, entry.size)};
}

bool Image::Matches(std::uint32_t key, const ResourceKey& wanted) const {
  if (!(key & format::kNameFlag)) return wanted.id && *wanted.id == key;
  if (wanted.id) return false;
  const std::uint32_t offset = key & ~format::kNameFlag;
  const std::uint16_t length = ReadAt<std::uint16_t>(bytes_, offset);
  std::u16string name(length, u'\0');
  std::memcpy(name.data(), bytes_.data() + offset + 2, length * sizeof(char16_t));
  return text::EqualsNoCase(name, wanted.name);
}

std::optional<Resource> Image::Find(const ResourceKey& type, const ResourceKey& name, LANGID language, bool exact,
                                    DWORD* error) const {
  bool typeSeen = false, nameSeen = false;
  std::optional<std::size_t> neutral, wanted, first;
  for (std::size_t i = 0; i < count_; ++i) {
    const format::Entry entry = EntryAt(i);
    if (!Matches(entry.type, type)) continue;
    typeSeen = true;
    if (!Matches(entry.name, name)) continue;
    nameSeen = true;
    if (entry.language == language && !wanted) wanted = i;
    if (entry.language == 0 && !neutral) neutral = i;
    if (!first) first = i;
  }
  std::optional<std::size_t> chosen = exact ? wanted : neutral ? neutral : wanted ? wanted : first;
  if (chosen) return at(*chosen);
  *error = !typeSeen ? ERROR_RESOURCE_TYPE_NOT_FOUND : !nameSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_LANG_NOT_FOUND;
  return std::nullopt;
}

std::optional<Resource> Image::FromHandle(const void* handle) const {
  const auto p = reinterpret_cast<std::uintptr_t>(handle);
  const auto directory = reinterpret_cast<std::uintptr_t>(bytes_.data()) + kDirectoryStart;
  if (p < directory || p >= directory + count_ * sizeof(format::Entry)) return std::nullopt;
  const std::size_t distance = p - directory;
  if (distance % sizeof(format::Entry) != 0) return std::nullopt;
  return at(distance / sizeof(format::Entry));
}

}  // namespace korla::resources
