// Dialog templates made in memory (DLGTEMPLATEEX), for the dialogs the
// window system builds itself: message boxes and property sheets.
#pragma once

#include <string_view>
#include <vector>

#include "platform/user/dialog.h"

namespace korla::user {

// Writes a DLGTEMPLATEEX in memory.
class TemplateWriter {
 public:
  void Word(WORD value) { Raw(&value, sizeof value); }
  void Dword(DWORD value) { Raw(&value, sizeof value); }
  void Text(std::u16string_view text) {
    for (char16_t c : text) Word(c);
    Word(0);
  }
  void Align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  void Header(DWORD style, DWORD exStyle, WORD count, short cx, short cy, std::u16string_view caption) {
    Word(1);
    Word(0xFFFF);
    Dword(0);
    Dword(exStyle);
    Dword(style | DS_SETFONT);
    Word(count);
    for (short v : {short{0}, short{0}, cx, cy}) Word(static_cast<WORD>(v));
    Word(0);  // no menu
    Word(0);  // the dialog class
    Text(caption);
    Word(8);
    Word(400);
    Word(0);  // not italic, default character set
    Text(u"MS Shell Dlg");
  }
  // A control of a predefined class (0x80 button, 0x82 static ...).
  void Item(DWORD style, short x, short y, short cx, short cy, DWORD id, WORD classOrdinal, std::u16string_view text,
            DWORD exStyle = 0) {
    ItemStart(style, x, y, cx, cy, id, exStyle);
    Word(0xFFFF);
    Word(classOrdinal);
    Text(text);
    Word(0);
  }
  // A control of a class named by text.
  void Item(DWORD style, short x, short y, short cx, short cy, DWORD id, std::u16string_view className,
            std::u16string_view text) {
    ItemStart(style, x, y, cx, cy, id);
    Text(className);
    Text(text);
    Word(0);
  }
  const std::vector<BYTE>& bytes() const { return bytes_; }

 private:
  void ItemStart(DWORD style, short x, short y, short cx, short cy, DWORD id, DWORD exStyle = 0) {
    Align();
    Dword(0);
    Dword(exStyle);
    Dword(style | WS_CHILD | WS_VISIBLE);
    for (short v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
    Dword(id);
  }
  void Raw(const void* data, std::size_t size) {
    auto* p = static_cast<const BYTE*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  std::vector<BYTE> bytes_;
};

}  // namespace korla::user
