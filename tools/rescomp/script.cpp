// The script reader: one statement per line, a small strict subset of the
// familiar resource-script syntax (see README.md).
#include "tools/rescomp/script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/kernel/text.h"
#include "platform/kernel/resource_format.h"
#include "tools/rescomp/constants.h"
#include "tools/rescomp/templates.h"

namespace korla::rescomp {
namespace {

namespace format = korla::resources::format;

enum class Kind { Word, Number, String, Comma, Bar };

struct Token {
  Kind kind;
  std::string text;  // a word, or a string's UTF-8 content
  std::int64_t number = 0;
};

struct Line {
  int number;
  std::vector<Token> tokens;
};

std::u16string ToUtf16(std::string_view utf8, int line) {
  std::u16string out = text::Utf8ToUtf16(utf8);
  const auto replaced = std::count(out.begin(), out.end(), u'\uFFFD');
  std::size_t written = 0;
  for (std::size_t at = utf8.find("\xEF\xBF\xBD"); at != std::string_view::npos; at = utf8.find("\xEF\xBF\xBD", at + 3))
    ++written;
  if (static_cast<std::size_t>(replaced) != written) throw ScriptError(line, "text is not valid UTF-8");
  return out;
}

std::vector<Token> Tokenize(std::string_view s, int line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (s.substr(i, 2) == "//") {
      break;
    } else if (c == ',') {
      tokens.push_back({Kind::Comma, ","});
      ++i;
    } else if (c == '|') {
      tokens.push_back({Kind::Bar, "|"});
      ++i;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t end = i;
      while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_')) ++end;
      tokens.push_back({Kind::Word, std::string(s.substr(i, end - i))});
      i = end;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
      std::size_t end = i + 1;
      while (end < s.size() && std::isalnum(static_cast<unsigned char>(s[end]))) ++end;
      const std::string_view word = s.substr(i, end - i);
      const bool negative = word[0] == '-';
      std::string_view digits = word.substr(negative ? 1 : 0);
      int base = 10;
      if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
      }
      std::int64_t value = 0;
      const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
      if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() || value > 0xFFFFFFFFll)
        throw ScriptError(line, "bad number '" + std::string(word) + "'");
      tokens.push_back({Kind::Number, std::string(word), negative ? -value : value});
      i = end;
    } else if (c == '"') {
      std::string text;
      ++i;
      for (;;) {
        if (i >= s.size()) throw ScriptError(line, "unterminated string");
        const char d = s[i++];
        if (d == '"') break;
        if (d != '\\') {
          text += d;
          continue;
        }
        if (i >= s.size()) throw ScriptError(line, "unterminated string");
        switch (s[i++]) {
          case '\\': text += '\\'; break;
          case '"': text += '"'; break;
          case 'n': text += '\n'; break;
          case 'r': text += '\r'; break;
          case 't': text += '\t'; break;
          default: throw ScriptError(line, std::string("unknown escape '\\") + s[i - 1] + "'");
        }
      }
      tokens.push_back({Kind::String, std::move(text)});
    } else {
      throw ScriptError(line, std::string("unexpected character '") + c + "'");
    }
  }
  return tokens;
}

bool IsWord(const Token& t, std::string_view word) { return t.kind == Kind::Word && t.text == word; }

// Reads the tokens of one line from left to right.
class Cursor {
 public:
  explicit Cursor(const Line& line) : line_(line) {}

  int line() const { return line_.number; }
  [[noreturn]] void Fail(const std::string& message) const { throw ScriptError(line_.number, message); }
  bool AtEnd() const { return pos_ == line_.tokens.size(); }
  const Token& Peek() const {
    if (AtEnd()) Fail("unexpected end of line");
    return line_.tokens[pos_];
  }
  const Token& Next() {
    const Token& t = Peek();
    ++pos_;
    return t;
  }
  void End() const {
    if (!AtEnd()) Fail("unexpected '" + line_.tokens[pos_].text + "'");
  }
  bool TakeComma() {
    if (AtEnd() || Peek().kind != Kind::Comma) return false;
    ++pos_;
    return true;
  }
  void Comma() {
    if (!TakeComma()) Fail("expected ','");
  }
  std::int64_t Number(std::int64_t min, std::int64_t max) {
    const Token& t = Next();
    if (t.kind != Kind::Number) Fail("expected a number, found '" + t.text + "'");
    if (t.number < min || t.number > max) Fail("number " + t.text + " out of range");
    return t.number;
  }
  std::int16_t Coordinate() { return static_cast<std::int16_t>(Number(-32768, 32767)); }
  std::u16string String() {
    const Token& t = Next();
    if (t.kind != Kind::String) Fail("expected a quoted text, found '" + t.text + "'");
    return ToUtf16(t.text, line());
  }
  // Constant names and numbers joined by '|'.
  std::uint32_t Flags() {
    std::uint32_t value = 0;
    do {
      const Token& t = Next();
      if (t.kind == Kind::Number) {
        if (t.number < 0) Fail("negative style " + t.text);
        value |= static_cast<std::uint32_t>(t.number);
      } else if (t.kind == Kind::Word) {
        const auto constant = ConstantValue(t.text);
        if (!constant) Fail("unknown constant '" + t.text + "'");
        value |= *constant;
      } else {
        Fail("expected a style, found '" + t.text + "'");
      }
    } while (!AtEnd() && Peek().kind == Kind::Bar && (++pos_, true));
    return value;
  }
  // A resource name: a number, a word, or a quoted text ("#12" is number 12).
  Name ResourceName() {
    const Token& t = Next();
    if (t.kind == Kind::Number) {
      if (t.number < 0 || t.number > 0xFFFF) Fail("resource number " + t.text + " out of range");
      return Name{static_cast<std::uint16_t>(t.number), {}};
    }
    if (t.kind != Kind::Word && t.kind != Kind::String) Fail("expected a resource name, found '" + t.text + "'");
    std::u16string text = ToUtf16(t.text, line());
    if (text.empty()) Fail("empty resource name");
    if (text[0] == u'#') {
      std::uint32_t number = 0;
      if (text.size() == 1) Fail("bad resource number '" + t.text + "'");
      for (char16_t c : text.substr(1)) {
        if (c < u'0' || c > u'9' || (number = number * 10 + (c - u'0')) > 0xFFFF)
          Fail("bad resource number '" + t.text + "'");
      }
      return Name{static_cast<std::uint16_t>(number), {}};
    }
    return Name{std::nullopt, std::move(text)};
  }

 private:
  const Line& line_;
  std::size_t pos_ = 0;
};

std::optional<std::uint16_t> PredefinedClass(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kClasses = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
  for (std::size_t i = 0; i < kClasses.size(); ++i) {
    if (name.size() == kClasses[i].size() &&
        std::equal(name.begin(), name.end(), kClasses[i].begin(), [](char a, char b) { return std::toupper(a) == b; }))
      return static_cast<std::uint16_t>(0x80 + i);
  }
  return std::nullopt;
}

class Compiler {
 public:
  Compiler(std::string_view text, const std::filesystem::path& folder) : folder_(folder) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte order mark
    int number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      ++number;
      auto tokens = Tokenize(text.substr(start, end - start), number);
      if (!tokens.empty()) lines_.push_back({number, std::move(tokens)});
      start = end + 1;
    }
  }

  Script Run() {
    while (next_ < lines_.size()) Statement();
    AddStringTables();
    return std::move(script_);
  }

 private:
  Cursor NextLine() {
    if (next_ == lines_.size()) throw ScriptError(lines_.empty() ? 1 : lines_.back().number, "missing END");
    return Cursor(lines_[next_++]);
  }
  void Keyword(std::string_view word) {
    Cursor c = NextLine();
    if (!IsWord(c.Peek(), word)) c.Fail("expected " + std::string(word));
    c.Next();
    c.End();
  }
  // True, having consumed it, when the next line is END.
  bool TakeEnd() {
    if (next_ == lines_.size()) throw ScriptError(lines_.back().number, "missing END");
    Cursor c(lines_[next_]);
    if (!IsWord(c.Peek(), "END")) return false;
    c.Next();
    c.End();
    ++next_;
    return true;
  }

  void Statement() {
    Cursor c = NextLine();
    const Token& first = c.Peek();
    if (IsWord(first, "LANGUAGE")) {
      c.Next();
      const auto primary = c.Flags();
      c.Comma();
      const auto sub = c.Flags();
      c.End();
      if (primary > 0x3FF || sub > 0x3F) c.Fail("language out of range");
      language_ = static_cast<std::uint16_t>(sub << 10 | primary);
      return;
    }
    if (IsWord(first, "STRINGTABLE")) {
      c.Next();
      c.End();
      StringTable();
      return;
    }
    const int line = c.line();
    Name name = c.ResourceName();
    const Token& kind = c.Next();
    if (IsWord(kind, "DIALOG") || IsWord(kind, "DIALOGEX")) {
      Add(line, Name{format::kDialog, {}}, std::move(name), DialogBytes(Dialog(c, kind.text == "DIALOGEX")));
    } else if (IsWord(kind, "MENU")) {
      c.End();
      Add(line, Name{format::kMenu, {}}, std::move(name), MenuBytes(MenuBlock()));
    } else if (IsWord(kind, "BITMAP")) {
      Add(line, Name{format::kBitmap, {}}, std::move(name), Bitmap(c));
    } else if (IsWord(kind, "ICON")) {
      Add(line, Name{format::kGroupIcon, {}}, std::move(name), Icon(c));
    } else if (IsWord(kind, "RCDATA")) {
      Add(line, Name{format::kRcData, {}}, std::move(name), FileOf(c));
    } else if (kind.kind == Kind::Word || kind.kind == Kind::String || kind.kind == Kind::Number) {
      const Line typeLine{line, {kind}};
      Cursor typeCursor(typeLine);
      Name type = typeCursor.ResourceName();
      Add(line, std::move(type), std::move(name), FileOf(c));
    } else {
      c.Fail("expected a resource type, found '" + kind.text + "'");
    }
  }

  void Add(int line, Name type, Name name, std::vector<std::byte> data) {
    for (const Resource& r : script_.resources)
      if (r.type == type && r.name == name && r.language == language_) throw ScriptError(line, "duplicate resource");
    script_.resources.push_back({std::move(type), std::move(name), language_, std::move(data)});
  }

  void StringTable() {
    Keyword("BEGIN");
    auto& table = strings_[language_];
    while (!TakeEnd()) {
      Cursor c = NextLine();
      const auto id = static_cast<std::uint16_t>(c.Number(0, 0xFFFF));
      c.TakeComma();
      std::u16string text = c.String();
      c.End();
      if (text.empty()) c.Fail("empty string");
      if (text.size() > 0xFFFF) c.Fail("string too long");
      if (!table.emplace(id, std::move(text)).second) c.Fail("duplicate string id " + std::to_string(id));
    }
  }

  void AddStringTables() {
    for (const auto& [language, table] : strings_) {
      std::map<std::uint16_t, std::array<std::u16string, 16>> blocks;
      for (const auto& [id, text] : table) blocks[static_cast<std::uint16_t>((id >> 4) + 1)][id & 15] = text;
      for (const auto& [block, strings] : blocks)
        script_.resources.push_back({Name{format::kString, {}}, Name{block, {}}, language, StringBlockBytes(strings)});
    }
  }

  korla::rescomp::Dialog Dialog(Cursor& c, bool extended) {
    korla::rescomp::Dialog d;
    d.extended = extended;
    d.x = c.Coordinate();
    c.Comma();
    d.y = c.Coordinate();
    c.Comma();
    d.cx = c.Coordinate();
    c.Comma();
    d.cy = c.Coordinate();
    c.End();
    for (;;) {
      Cursor s = NextLine();
      const Token& word = s.Next();
      if (IsWord(word, "BEGIN")) {
        s.End();
        break;
      }
      if (IsWord(word, "STYLE")) {
        d.style = s.Flags();
      } else if (IsWord(word, "EXSTYLE")) {
        d.exStyle = s.Flags();
      } else if (IsWord(word, "CAPTION")) {
        d.caption = s.String();
      } else if (IsWord(word, "CLASS")) {
        d.className = s.String();
        if (d.className.empty()) s.Fail("empty dialog class");
      } else if (IsWord(word, "FONT")) {
        Font font;
        font.size = static_cast<std::uint16_t>(s.Number(1, 0xFFFF));
        s.Comma();
        font.face = s.String();
        if (extended && s.TakeComma()) {
          font.weight = static_cast<std::uint16_t>(s.Number(0, 1000));
          s.Comma();
          font.italic = static_cast<std::uint8_t>(s.Number(0, 1));
          s.Comma();
          font.charset = static_cast<std::uint8_t>(s.Number(0, 255));
        }
        d.font = std::move(font);
      } else {
        s.Fail("unknown dialog statement '" + word.text + "'");
      }
      s.End();
    }
    while (!TakeEnd()) d.controls.push_back(ControlLine(extended));
    if ((d.style & 0x40) && !d.font) throw ScriptError(lines_[next_ - 1].number, "DS_SETFONT without FONT");
    if (d.controls.size() > 0xFFFF) throw ScriptError(lines_[next_ - 1].number, "too many controls");
    return d;
  }

  Control ControlLine(bool extended) {
    Cursor c = NextLine();
    if (!IsWord(c.Next(), "CONTROL")) c.Fail("expected CONTROL or END");
    Control control;
    if (c.Peek().kind == Kind::Number) {
      control.text = Name{static_cast<std::uint16_t>(c.Number(0, 0xFFFF)), {}};
    } else {
      control.text = Name{std::nullopt, c.String()};
    }
    c.Comma();
    control.id = static_cast<std::uint32_t>(extended ? c.Number(-1, 0xFFFFFFFF) : c.Number(-1, 0xFFFF)) &
                 (extended ? 0xFFFFFFFFu : 0xFFFFu);
    c.Comma();
    const Token& cls = c.Next();
    if (cls.kind != Kind::Word && cls.kind != Kind::String) c.Fail("expected a control class, found '" + cls.text + "'");
    if (cls.text.empty()) c.Fail("empty control class");
    const auto ordinal = PredefinedClass(cls.text);
    control.cls = ordinal ? Name{*ordinal, {}} : Name{std::nullopt, ToUtf16(cls.text, c.line())};
    c.Comma();
    control.style = c.Flags();
    for (std::int16_t* v : {&control.x, &control.y, &control.cx, &control.cy}) {
      c.Comma();
      *v = c.Coordinate();
    }
    if (c.TakeComma()) control.exStyle = c.Flags();
    c.End();
    return control;
  }

  std::vector<MenuItem> MenuBlock() {
    Keyword("BEGIN");
    std::vector<MenuItem> items;
    while (!TakeEnd()) {
      Cursor c = NextLine();
      const Token& word = c.Next();
      MenuItem item;
      if (IsWord(word, "MENUITEM") && IsWord(c.Peek(), "SEPARATOR")) {
        c.Next();
        item.type = 0x800;  // MFT_SEPARATOR
      } else if (IsWord(word, "MENUITEM") || IsWord(word, "POPUP")) {
        item.popup = word.text == "POPUP";
        item.text = c.String();
        if (!item.popup) {
          c.Comma();
          item.id = static_cast<std::uint32_t>(c.Number(0, 0xFFFF));
        }
        while (c.TakeComma()) item.state |= MenuState(c);
      } else {
        c.Fail("expected MENUITEM, POPUP or END");
      }
      c.End();
      if (item.popup) item.items = MenuBlock();
      items.push_back(std::move(item));
    }
    return items;
  }

  static std::uint32_t MenuState(Cursor& c) {
    const Token& t = c.Next();
    if (IsWord(t, "CHECKED")) return 0x8;    // MFS_CHECKED
    if (IsWord(t, "GRAYED")) return 0x3;     // MFS_GRAYED
    if (IsWord(t, "DEFAULT")) return 0x1000;  // MFS_DEFAULT
    c.Fail("unknown menu flag '" + t.text + "'");
  }

  std::vector<std::byte> FileOf(Cursor& c) {
    const Token& t = c.Next();
    if (t.kind != Kind::String) c.Fail("expected a quoted file name, found '" + t.text + "'");
    c.End();
    const std::filesystem::path path = folder_ / t.text;
    std::ifstream in(path, std::ios::binary);
    if (!in) c.Fail("cannot read '" + t.text + "'");
    std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (chars.size() > 0x7FFFFFFF) c.Fail("'" + t.text + "' is too large");
    script_.files.push_back(path);
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
  }

  // A BMP file less its 14-byte file header: the packed DIB Windows stores.
  std::vector<std::byte> Bitmap(Cursor& c) {
    std::vector<std::byte> bytes = FileOf(c);
    constexpr std::size_t kFileHeader = 14, kInfoHeader = 12;
    if (bytes.size() < kFileHeader + kInfoHeader || bytes[0] != std::byte{'B'} || bytes[1] != std::byte{'M'})
      c.Fail("not a BMP file");
    bytes.erase(bytes.begin(), bytes.begin() + kFileHeader);
    return bytes;
  }

  std::vector<std::byte> Icon(Cursor& c) {
    std::vector<std::byte> bytes = FileOf(c);
    constexpr std::byte kIconHeader[] = {std::byte{0}, std::byte{0}, std::byte{1}, std::byte{0}};
    if (bytes.size() < 6 || !std::equal(std::begin(kIconHeader), std::end(kIconHeader), bytes.begin()))
      c.Fail("not an icon file");
    return bytes;
  }

  std::filesystem::path folder_;
  std::vector<Line> lines_;
  std::size_t next_ = 0;
  std::uint16_t language_ = 0;
  std::map<std::uint16_t, std::map<std::uint16_t, std::u16string>> strings_;
  Script script_;
};

}  // namespace

Script CompileScript(std::string_view text, const std::filesystem::path& folder) { return Compiler(text, folder).Run(); }

}  // namespace korla::rescomp
