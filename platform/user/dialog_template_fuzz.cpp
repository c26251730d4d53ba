// Arbitrary bytes as a dialog template (DLGTEMPLATE or DLGTEMPLATEEX): what
// the reader accepts reads the same again once written back as a
// DLGTEMPLATEEX.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/user/dialog_template.h"

using namespace korla::user;

namespace {

// Feeds arbitrary bytes to ParseDialogTemplate. When the reader accepts them, Writer writes the
// result back out as a DLGTEMPLATEEX, the bytes are parsed again, and the run aborts unless the
// second read is marked extended and matches the first. Same compares the fields that both forms
// carry. It compares help ids, weight, italic and charset only when the first read was itself
// extended. An accepted template with a negative width or height also aborts the run.
constexpr DWORD kSetFont = 0x40;

class Writer {
 public:
  void Word(WORD value) { Raw(&value, 2); }
  void Dword(DWORD value) { Raw(&value, 4); }
  // Pads with zero bytes up to the next multiple of four, e.g. 13 bytes become 16; each item is
  // written starting on such a boundary.
  void Align() { bytes.resize((bytes.size() + 3) & ~std::size_t{3}); }
  void Text(const std::u16string& text) {
    for (char16_t c : text) Word(c);
    Word(0);
  }
  void Name(const NameOrOrdinal& name) {
    // An ordinal is written as 0xFFFF followed by its value only when there is no name; when both
    // are set, the name is written.
    if (name.hasOrdinal && name.name.empty()) {
      Word(0xFFFF);
      Word(name.ordinal);
    } else {
      Text(name.name);
    }
  }
  void Dialog(const DialogTemplate& d) {
    // Version 1 and signature 0xFFFF mark the extended form; the dialog's help id is written as
    // zero because DialogTemplate keeps none.
    Word(1);
    Word(0xFFFF);
    Dword(0);  // help id
    Dword(d.exStyle);
    Dword(d.style);
    Word(static_cast<WORD>(d.items.size()));
    for (short v : {d.x, d.y, d.cx, d.cy}) Word(static_cast<WORD>(v));
    Name(d.menu);
    Name(d.windowClass);
    Text(d.title);
    // The font block goes out only when the style carries kSetFont, whatever hasFont says.
    if (d.style & kSetFont) {
      Word(d.pointSize);
      Word(d.weight);
      bytes.push_back(std::byte{d.italic});
      bytes.push_back(std::byte{d.charset});
      Text(d.face);
    }
    for (const auto& item : d.items) {
      Align();
      Dword(item.helpId);
      Dword(item.exStyle);
      Dword(item.style);
      for (short v : {item.x, item.y, item.cx, item.cy}) Word(static_cast<WORD>(v));
      Dword(item.id);
      Name(item.windowClass);
      Name(item.title);
      // Creation data is written as a 16-bit byte count followed by the bytes themselves.
      Word(static_cast<WORD>(item.creationData.size()));
      Raw(item.creationData.data(), item.creationData.size());
    }
  }
  std::vector<std::byte> bytes;

 private:
  void Raw(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::byte*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
};

bool Same(const NameOrOrdinal& a, const NameOrOrdinal& b) {
  return a.name == b.name && a.hasOrdinal == b.hasOrdinal && a.ordinal == b.ordinal;
}

bool Same(const DialogItemTemplate& a, const DialogItemTemplate& b, bool helpIds) {
  return (!helpIds || a.helpId == b.helpId) && a.style == b.style && a.exStyle == b.exStyle && a.x == b.x && a.y == b.y &&
         a.cx == b.cx && a.cy == b.cy && a.id == b.id && Same(a.windowClass, b.windowClass) && Same(a.title, b.title) &&
         a.creationData == b.creationData;
}

// The extended form keeps what the plain one has; help ids, weight, italic
// and character set only the extended one.
bool Same(const DialogTemplate& plain, const DialogTemplate& extended) {
  if (plain.style != extended.style || plain.exStyle != extended.exStyle || plain.x != extended.x || plain.y != extended.y ||
      plain.cx != extended.cx || plain.cy != extended.cy || !Same(plain.menu, extended.menu) ||
      !Same(plain.windowClass, extended.windowClass) || plain.title != extended.title || plain.hasFont != extended.hasFont ||
      plain.pointSize != extended.pointSize || plain.face != extended.face || plain.items.size() != extended.items.size())
    return false;
  // Weight, italic and charset are filled only from an extended template, so they are compared
  // only when the first read was extended.
  if (plain.extended && (plain.weight != extended.weight || plain.italic != extended.italic || plain.charset != extended.charset))
    return false;
  for (std::size_t i = 0; i < plain.items.size(); ++i)
    if (!Same(plain.items[i], extended.items[i], plain.extended)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto dialog = ParseDialogTemplate({reinterpret_cast<const std::byte*>(data), size});
  if (!dialog) return 0;
  if (dialog->cx < 0 || dialog->cy < 0) std::abort();
  Writer out;
  out.Dialog(*dialog);
  const auto again = ParseDialogTemplate(out.bytes);
  // The rewritten bytes must parse, must be read as extended and must match the first read field
  // for field.
  if (!again || !again->extended || !Same(*dialog, *again)) std::abort();
  return 0;
}
