// A checked view of a compiled resource image: the module loader refuses a
// resource-only module whose image does not open, and the resource loaders
// find resources through it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "platform/kernel/resource_format.h"
#include "platform/kernel/types.h"

namespace korla::resources {

// A resource type or name as callers give it: a number (MAKEINTRESOURCE or
// "#123") or a text, compared without regard to case.
struct KORLA_EXPORT ResourceKey {
  std::optional<WORD> id;
  std::u16string name;

  // nullopt for an empty text or a "#" number that does not fit 16 bits.
  static std::optional<ResourceKey> FromWindows(const WCHAR* key);
};

// One resource of an image: its directory entry and its bytes.
struct Resource {
  const std::byte* handle;  // the directory entry, the value behind HRSRC
  LANGID language;
  std::span<const std::byte> data;
};

class KORLA_EXPORT Image {
 public:
  // Checks the header, every directory entry, every name and every data
  // range against the bytes; nullopt when anything lies outside them.
  static std::optional<Image> Open(std::span<const std::byte> bytes);

  // The resource of a type and name. With `exact`, only `language` matches;
  // otherwise a neutral resource is preferred, then `language`, then the
  // first one listed. On failure *error is ERROR_RESOURCE_TYPE_NOT_FOUND,
  // ERROR_RESOURCE_NAME_NOT_FOUND or ERROR_RESOURCE_LANG_NOT_FOUND.
  std::optional<Resource> Find(const ResourceKey& type, const ResourceKey& name, LANGID language, bool exact,
                               DWORD* error) const;
  // The resource whose handle this is, when it is one of this image's.
  std::optional<Resource> FromHandle(const void* handle) const;

  std::size_t size() const { return count_; }
  Resource at(std::size_t index) const;

 private:
  explicit Image(std::span<const std::byte> bytes, std::uint32_t count) : bytes_(bytes), count_(count) {}
  format::Entry EntryAt(std::size_t index) const;
  bool Matches(std::uint32_t key, const ResourceKey& wanted) const;

  std::span<const std::byte> bytes_;
  std::uint32_t count_;
};

}  // namespace korla::resources
