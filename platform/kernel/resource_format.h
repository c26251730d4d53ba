// Layout of a compiled resource image, shared by the compiler and the loaders.
//
//   header     "KRES", u32 version, u32 entry count, u32 reserved (0)
//   directory  entry count x Entry
//   names      counted UTF-16 names {u16 length, length units}, at even offsets
//   data       the bytes of each resource, each starting at a multiple of 8
//
// An Entry's type and name are numeric ids (below 0x10000) or, with kNameFlag
// set, the offset of a counted name in the image. All integers are
// little-endian. Resource data is kept as Windows keeps it: string tables in
// blocks of 16 counted UTF-16 strings, dialogs as DLGTEMPLATE(EX) bytes, menus
// as MENUEX templates, bitmaps as packed DIBs (the BMP file without its file
// header), icons (RT_GROUP_ICON) and other files as given.
#pragma once

#include <bit>
#include <cstdint>

namespace korla::resources::format {

inline constexpr char kMagic[4] = {'K', 'R', 'E', 'S'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kNameFlag = 0x80000000u;
inline constexpr std::uint32_t kDataAlignment = 8;

struct Header {
  char magic[4];
  std::uint32_t version;
  std::uint32_t count;
  std::uint32_t reserved;
};

struct Entry {
  std::uint32_t type;
  std::uint32_t name;
  std::uint16_t language;
  std::uint16_t reserved;
  std::uint32_t offset;
  std::uint32_t size;
};

static_assert(sizeof(Header) == 16 && sizeof(Entry) == 20);
static_assert(std::endian::native == std::endian::little);

// Numeric resource types, as Windows numbers them.
inline constexpr std::uint16_t kBitmap = 2;
inline constexpr std::uint16_t kMenu = 4;
inline constexpr std::uint16_t kDialog = 5;
inline constexpr std::uint16_t kString = 6;
inline constexpr std::uint16_t kRcData = 10;
inline constexpr std::uint16_t kGroupIcon = 14;

}  // namespace korla::resources::format
