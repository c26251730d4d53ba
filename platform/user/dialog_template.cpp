#include "platform/user/dialog_template.h"

#include <cstring>

namespace korla::user {
namespace {

class Reader {
 public:
  explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }

  template <typename T>
  T Read() {
    T value{};
    if (offset_ + sizeof(T) > bytes_.size()) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, bytes_.data() + offset_, sizeof(T));
    offset_ += sizeof(T);
    return value;
  }

  std::u16string String() {
    std::u16string text;
    for (;;) {
      auto c = Read<char16_t>();
      if (!ok_ || c == 0) return text;
      text.push_back(c);
    }
  }

  NameOrOrdinal NameOrOrdinalValue() {
    NameOrOrdinal value;
    auto first = Read<WORD>();
    if (first == 0 || !ok_) return value;
    if (first == 0xFFFF) {
      value.ordinal = Read<WORD>();
      value.hasOrdinal = true;
      return value;
    }
    value.name.push_back(static_cast<char16_t>(first));
    value.name += String();
    return value;
  }

  void Align4() { offset_ = (offset_ + 3) & ~std::size_t{3}; }

  std::vector<BYTE> Bytes(std::size_t count) {
    if (offset_ + count > bytes_.size()) {
      ok_ = false;
      return {};
    }
    auto begin = reinterpret_cast<const BYTE*>(bytes_.data()) + offset_;
    offset_ += count;
    return std::vector<BYTE>(begin, begin + count);
  }

 private:
  std::span<const std::byte> bytes_;
  std::size_t offset_ = 0;
  bool ok_ = true;
};

constexpr DWORD kSetFont = 0x40;  // DS_SETFONT; DS_SHELLFONT includes it

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::byte> bytes) {
  Reader in(bytes);
  DialogTemplate dialog;
  WORD count = 0;
  auto version = in.Read<WORD>();
  auto signature = in.Read<WORD>();
  dialog.extended = version == 1 && signature == 0xFFFF;
  if (dialog.extended) {
    in.Read<DWORD>();  // help id
    dialog.exStyle = in.Read<DWORD>();
    dialog.style = in.Read<DWORD>();
  } else {
    in = Reader(bytes);
    dialog.style = in.Read<DWORD>();
    dialog.exStyle = in.Read<DWORD>();
  }
  count = in.Read<WORD>();
  dialog.x = in.Read<short>();
  dialog.y = in.Read<short>();
  dialog.cx = in.Read<short>();
  dialog.cy = in.Read<short>();
  dialog.menu = in.NameOrOrdinalValue();
  dialog.windowClass = in.NameOrOrdinalValue();
  dialog.title = in.String();
  if (dialog.style & kSetFont) {
    dialog.hasFont = true;
    dialog.pointSize = in.Read<WORD>();
    if (dialog.extended) {
      dialog.weight = in.Read<WORD>();
      dialog.italic = in.Read<BYTE>() != 0;
      dialog.charset = in.Read<BYTE>();
    }
    dialog.face = in.String();
  }
  for (WORD i = 0; i < count && in.ok(); ++i) {
    in.Align4();
    DialogItemTemplate item;
    if (dialog.extended) {
      item.helpId = in.Read<DWORD>();
      item.exStyle = in.Read<DWORD>();
      item.style = in.Read<DWORD>();
    } else {
      item.style = in.Read<DWORD>();
      item.exStyle = in.Read<DWORD>();
    }
    item.x = in.Read<short>();
    item.y = in.Read<short>();
    item.cx = in.Read<short>();
    item.cy = in.Read<short>();
    item.id = dialog.extended ? in.Read<DWORD>() : in.Read<WORD>();
    item.windowClass = in.NameOrOrdinalValue();
    item.title = in.NameOrOrdinalValue();
    auto extra = in.Read<WORD>();
    item.creationData = in.Bytes(extra);
    dialog.items.push_back(std::move(item));
  }
  if (!in.ok() || dialog.cx < 0 || dialog.cy < 0) return std::nullopt;
  return dialog;
}

std::u16string ControlClassName(const NameOrOrdinal& windowClass) {
  if (!windowClass.hasOrdinal) return windowClass.name;
  switch (windowClass.ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return u"";
  }
}

}  // namespace korla::user
