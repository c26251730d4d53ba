// Dialog, menu and string-table resources in the byte layouts Windows uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/rescomp/script.h"

namespace korla::rescomp {

struct Control {
  Name cls;   // a predefined class as its ordinal (0x80 BUTTON ... 0x85 COMBOBOX), others by name
  Name text;  // a text, or a number (a resource id, e.g. a static control's icon)
  std::uint32_t id = 0, style = 0, exStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct Font {
  std::uint16_t size = 0, weight = 0;
  std::uint8_t italic = 0, charset = 1;
  std::u16string face;
};

struct Dialog {
  bool extended = true;  // DLGTEMPLATEEX, else DLGTEMPLATE
  std::uint32_t style = 0, exStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::u16string caption;
  std::u16string className;  // empty: the standard dialog class
  std::optional<Font> font;
  std::vector<Control> controls;
};

struct MenuItem {
  std::u16string text;
  std::uint32_t id = 0, type = 0, state = 0;
  bool popup = false;
  std::vector<MenuItem> items;
};

// DLGTEMPLATE(EX) followed by its DLGITEMTEMPLATE(EX)s, each DWORD-aligned.
std::vector<std::byte> DialogBytes(const Dialog& dialog);
// A MENUEX template: header, then the items, a popup followed by its items.
std::vector<std::byte> MenuBytes(const std::vector<MenuItem>& items);
// One string-table block: 16 counted strings, empty for unused ids.
std::vector<std::byte> StringBlockBytes(const std::array<std::u16string, 16>& strings);

// Writes little-endian values into a growing byte vector.
class ByteWriter {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(static_cast<std::byte>(v)); }
  void U16(std::uint16_t v);
  void U32(std::uint32_t v);
  void Units(std::u16string_view text);  // UTF-16 units, no terminator
  void Text(std::u16string_view text);   // zero-terminated
  void NameOrOrdinal(const Name& name);  // 0xFFFF and the number, or the zero-terminated text
  void Align(std::size_t alignment);
  void Append(const std::vector<std::byte>& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  void PatchU32(std::size_t offset, std::uint32_t v);
  std::size_t size() const { return bytes_.size(); }
  std::vector<std::byte> Take() { return std::move(bytes_); }

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace korla::rescomp
