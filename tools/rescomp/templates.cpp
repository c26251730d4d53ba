#include "tools/rescomp/templates.h"

namespace korla::rescomp {

void ByteWriter::U16(std::uint16_t v) {
  U8(v & 0xFF);
  U8(v >> 8);
}

void ByteWriter::U32(std::uint32_t v) {
  U16(v & 0xFFFF);
  U16(v >> 16);
}

void ByteWriter::Units(std::u16string_view text) {
  for (char16_t c : text) U16(c);
}

void ByteWriter::Text(std::u16string_view text) {
  Units(text);
  U16(0);
}

void ByteWriter::NameOrOrdinal(const Name& name) {
  if (name.id) {
    U16(0xFFFF);
    U16(*name.id);
  } else {
    Text(name.text);
  }
}

void ByteWriter::Align(std::size_t alignment) {
  while (bytes_.size() % alignment) U8(0);
}

void ByteWriter::PatchU32(std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
}

namespace {
constexpr std::uint32_t kSetFont = 0x40;  // DS_SETFONT
constexpr std::uint16_t kLastItem = 0x80;
constexpr std::uint16_t kPopupItem = 0x01;

void WriteMenuItems(ByteWriter& out, const std::vector<MenuItem>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    out.Align(4);
    out.U32(item.type);
    out.U32(item.state);
    out.U32(item.id);
    out.U16((i + 1 == items.size() ? kLastItem : 0) | (item.popup ? kPopupItem : 0));
    out.Text(item.text);
    if (item.popup) {
      out.Align(4);
      out.U32(0);  // help id of the popup
      WriteMenuItems(out, item.items);
    }
  }
}
}  // namespace

std::vector<std::byte> DialogBytes(const Dialog& dialog) {
  ByteWriter out;
  const std::uint32_t style = dialog.style | (dialog.font ? kSetFont : 0);
  if (dialog.extended) {
    out.U16(1);       // dlgVer
    out.U16(0xFFFF);  // signature
    out.U32(0);       // helpID
    out.U32(dialog.exStyle);
    out.U32(style);
  } else {
    out.U32(style);
    out.U32(dialog.exStyle);
  }
  out.U16(static_cast<std::uint16_t>(dialog.controls.size()));
  for (std::int16_t v : {dialog.x, dialog.y, dialog.cx, dialog.cy}) out.U16(static_cast<std::uint16_t>(v));
  out.U16(0);  // no menu
  if (dialog.className.empty()) {
    out.U16(0);  // the standard dialog class
  } else {
    out.Text(dialog.className);
  }
  out.Text(dialog.caption);
  if (dialog.font) {
    out.U16(dialog.font->size);
    if (dialog.extended) {
      out.U16(dialog.font->weight);
      out.U8(dialog.font->italic);
      out.U8(dialog.font->charset);
    }
    out.Text(dialog.font->face);
  }
  for (const Control& control : dialog.controls) {
    out.Align(4);
    if (dialog.extended) {
      out.U32(0);  // helpID
      out.U32(control.exStyle);
      out.U32(control.style);
    } else {
      out.U32(control.style);
      out.U32(control.exStyle);
    }
    for (std::int16_t v : {control.x, control.y, control.cx, control.cy}) out.U16(static_cast<std::uint16_t>(v));
    if (dialog.extended) {
      out.U32(control.id);
    } else {
      out.U16(static_cast<std::uint16_t>(control.id));
    }
    out.NameOrOrdinal(control.cls);
    out.NameOrOrdinal(control.text);
    out.U16(0);  // no creation data
  }
  return out.Take();
}

std::vector<std::byte> MenuBytes(const std::vector<MenuItem>& items) {
  ByteWriter out;
  out.U16(1);  // wVersion: extended template
  out.U16(4);  // wOffset: the items follow dwHelpId
  out.U32(0);  // dwHelpId
  WriteMenuItems(out, items);
  return out.Take();
}

std::vector<std::byte> StringBlockBytes(const std::array<std::u16string, 16>& strings) {
  ByteWriter out;
  for (const std::u16string& s : strings) {
    out.U16(static_cast<std::uint16_t>(s.size()));
    out.Units(s);
  }
  return out.Take();
}

}  // namespace korla::rescomp
