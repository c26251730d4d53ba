#include "tools/machine/windows_command.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <optional>

#include "platform/kernel/text.h"
#include "platform/user/automation.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window.h"

namespace korla::machine_tool {
namespace {

// args[0] is the command; what follows are its words.
using Args = std::vector<std::string>;

std::string Utf8(const std::u16string& text) { return text::Utf16ToUtf8(text); }
std::u16string Utf16(const std::string& text) { return text::Utf8ToUtf16(text); }

std::ostream& Handle(std::ostream& out, HWND window) {
  return out << "0x" << std::hex << reinterpret_cast<ULONG_PTR>(window) << std::dec;
}

std::optional<long long> Number(const std::string& word) {
  long long value = 0;
  int base = word.starts_with("0x") ? 16 : 10;
  const char* first = word.data() + (base == 16 ? 2 : 0);
  auto [end, error] = std::from_chars(first, word.data() + word.size(), value, base);
  if (error != std::errc() || end != word.data() + word.size() || first == end) return std::nullopt;
  return value;
}

std::optional<HWND> WindowOf(const std::string& word) {
  auto value = Number(word);
  if (!value) return std::nullopt;
  return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(*value));
}

std::optional<int> Int(const std::string& word) {
  auto value = Number(word);
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<POINT> PointOf(const Args& args, std::size_t at) {
  if (args.size() < at + 2) return std::nullopt;
  auto x = Int(args[at]), y = Int(args[at + 1]);
  if (!x || !y) return std::nullopt;
  return POINT{*x, *y};
}

// A key by its name, or a letter or digit as itself.
std::optional<WORD> KeyOf(const std::string& word) {
  static const std::map<std::string, WORD> kNames{
      {"enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"tab", VK_TAB},     {"space", VK_SPACE},
      {"back", VK_BACK},    {"delete", VK_DELETE}, {"insert", VK_INSERT}, {"home", VK_HOME},
      {"end", VK_END},      {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT}, {"left", VK_LEFT},
      {"right", VK_RIGHT},  {"up", VK_UP},         {"down", VK_DOWN},    {"f1", VK_F1}};
  if (auto named = kNames.find(word); named != kNames.end()) return named->second;
  if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0])))
    return static_cast<WORD>(std::toupper(static_cast<unsigned char>(word[0])));
  return std::nullopt;
}

std::optional<WORD> ScrollCodeOf(const std::string& word) {
  static const std::map<std::string, WORD> kCodes{{"lineup", SB_LINEUP},     {"linedown", SB_LINEDOWN},
                                                  {"pageup", SB_PAGEUP},     {"pagedown", SB_PAGEDOWN},
                                                  {"thumb", SB_THUMBPOSITION}, {"top", SB_TOP},
                                                  {"bottom", SB_BOTTOM}};
  auto code = kCodes.find(word);
  return code == kCodes.end() ? std::nullopt : std::optional<WORD>(code->second);
}

void WriteControl(std::ostream& out, const automation::Control& control) {
  out << "id " << control.id << "  " << Utf8(control.className) << "  \"" << Utf8(control.text) << "\"";
  if (control.check) out << "  checked " << control.check;
  if (control.selection >= 0) out << "  item " << control.selection;
  out << (control.visible ? "" : "  hidden") << (control.enabled ? "" : "  disabled") << (control.focused ? "  focused" : "");
  out << "  at " << control.rect.left << "," << control.rect.top << " " << control.rect.right - control.rect.left << "x"
      << control.rect.bottom - control.rect.top << "\n";
  for (const auto& item : control.items) out << "      \"" << Utf8(item) << "\"\n";
}

// The verbs of `act`: each takes the words after the verb.
using Verb = std::optional<bool> (*)(HWND window, const Args& words);

std::optional<bool> Click(HWND window, const Args& w) {
  auto id = w.size() == 1 ? Int(w[0]) : std::nullopt;
  return id ? std::optional(automation::Click(window, *id)) : std::nullopt;
}
std::optional<bool> ClickAt(HWND window, const Args& w) {
  auto point = w.size() == 2 ? PointOf(w, 0) : std::nullopt;
  return point ? std::optional(automation::ClickAt(window, *point)) : std::nullopt;
}
std::optional<bool> DoubleClickAt(HWND window, const Args& w) {
  auto point = w.size() == 2 ? PointOf(w, 0) : std::nullopt;
  return point ? std::optional(automation::DoubleClickAt(window, *point)) : std::nullopt;
}
std::optional<bool> Drag(HWND window, const Args& w) {
  auto from = w.size() == 4 ? PointOf(w, 0) : std::nullopt, to = w.size() == 4 ? PointOf(w, 2) : std::nullopt;
  return from && to ? std::optional(automation::Drag(window, *from, *to)) : std::nullopt;
}
std::optional<bool> Check(HWND window, const Args& w) {
  auto id = w.size() == 2 ? Int(w[0]) : std::nullopt, state = w.size() == 2 ? Int(w[1]) : std::nullopt;
  if (!id || !state || *state < 0 || *state > 2) return std::nullopt;
  return automation::Check(window, *id, static_cast<UINT>(*state));
}
std::optional<bool> SetText(HWND window, const Args& w) {
  auto id = w.size() == 2 ? Int(w[0]) : std::nullopt;
  return id ? std::optional(automation::SetText(window, *id, Utf16(w[1]))) : std::nullopt;
}
std::optional<bool> Choose(HWND window, const Args& w) {
  auto id = w.size() == 2 ? Int(w[0]) : std::nullopt;
  return id ? std::optional(automation::ChooseItem(window, *id, Utf16(w[1]))) : std::nullopt;
}
std::optional<bool> Type(HWND window, const Args& w) {
  return w.size() == 1 ? std::optional(automation::Type(window, Utf16(w[0]))) : std::nullopt;
}
std::optional<bool> Key(HWND window, const Args& w) {
  auto key = !w.empty() ? KeyOf(w[0]) : std::nullopt;
  if (!key) return std::nullopt;
  UINT held = 0;
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (w[i] == "ctrl") held |= automation::kControl;
    else if (w[i] == "shift") held |= automation::kShift;
    else return std::nullopt;
  }
  return automation::PressKey(window, *key, held);
}
std::optional<bool> Scroll(HWND window, const Args& w) {
  if (w.size() < 3 || w.size() > 4 || (w[1] != "vert" && w[1] != "horz")) return std::nullopt;
  auto id = Int(w[0]);
  auto code = ScrollCodeOf(w[2]);
  auto position = w.size() == 4 ? Int(w[3]) : std::optional<int>(0);
  if (!id || !code || !position) return std::nullopt;
  return automation::Scroll(window, *id, w[1] == "vert" ? SB_VERT : SB_HORZ, *code, *position);
}
std::optional<bool> Menu(HWND window, const Args& w) {
  if (w.empty()) return std::nullopt;
  std::vector<std::u16string> path;
  for (const auto& item : w) path.push_back(Utf16(item));
  return automation::ChooseMenuPath(window, path);
}
std::optional<bool> Answer(HWND window, const Args& w) {
  auto button = w.size() == 1 ? Int(w[0]) : std::nullopt;
  return button ? std::optional(automation::AnswerMessageBox(window, *button)) : std::nullopt;
}

const std::map<std::string, Verb> kVerbs{
    {"click", Click}, {"click-at", ClickAt}, {"double-click-at", DoubleClickAt}, {"drag", Drag},
    {"check", Check}, {"set-text", SetText}, {"choose", Choose},                 {"type", Type},
    {"key", Key},     {"scroll", Scroll},    {"menu", Menu},                     {"answer", Answer}};

}  // namespace

int ListWindows(const Args& args, std::ostream& out) {
  bool controls = args.size() == 2 && args[1] == "--controls";
  if (args.size() > 2 || (args.size() == 2 && !controls)) return 2;
  for (const auto& window : automation::ListWindows()) {
    Handle(out, window.handle) << "  pid " << window.processId << "  " << Utf8(window.className) << "  \""
                               << Utf8(window.text) << "\"" << (window.visible ? "" : "  hidden")
                               << (window.enabled ? "" : "  disabled") << "\n";
    if (!controls) continue;
    for (const auto& control : automation::ReadControls(window.handle)) WriteControl(out << "    ", control);
  }
  return 0;
}

int ShowControls(const Args& args, std::ostream& out) {
  auto window = args.size() == 2 ? WindowOf(args[1]) : std::nullopt;
  if (!window) return 2;
  if (!IsWindow(*window)) return 1;
  for (const auto& control : automation::ReadControls(*window)) WriteControl(out, control);
  return 0;
}

int SavePicture(const Args& args, std::ostream& out) {
  auto window = args.size() == 3 ? WindowOf(args[1]) : std::nullopt;
  if (!window) return 2;
  return automation::SavePicture(*window, args[2]) ? 0 : 1;
}

int WaitForWindow(const Args& args, std::ostream& out) {
  if (args.size() < 3 || args.size() > 4) return 2;
  auto timeout = args.size() == 4 ? Int(args[3]) : std::optional<int>(automation::kDefaultTimeout);
  if (!timeout || *timeout < 0) return 2;
  std::u16string className = Utf16(args[1]), title = Utf16(args[2]);
  HWND window = automation::WaitForWindow(args[1] == "-" ? nullptr : className.c_str(), args[2] == "-" ? nullptr : title.c_str(),
                                          static_cast<DWORD>(*timeout));
  if (!window) return 1;
  Handle(out, window) << "\n";
  return 0;
}

int ShowMessageBox(const Args& args, std::ostream& out) {
  auto window = args.size() == 2 ? WindowOf(args[1]) : std::nullopt;
  if (!window) return 2;
  auto box = automation::ReadMessageBox(*window);
  if (!box) return 1;
  out << "caption \"" << Utf8(box->caption) << "\"\ntext \"" << Utf8(box->text) << "\"\nflags 0x" << std::hex << box->flags
      << std::dec << "\n";
  return 0;
}

int Act(const Args& args, std::ostream& out) {
  auto window = args.size() >= 3 ? WindowOf(args[1]) : std::nullopt;
  auto verb = args.size() >= 3 ? kVerbs.find(args[2]) : kVerbs.end();
  if (!window || verb == kVerbs.end()) return 2;
  bool shown = IsWindowVisible(*window);
  auto done = verb->second(*window, Args(args.begin() + 3, args.end()));
  if (!done) return 2;
  if (!*done) return 1;
  // An OK or a Close takes the window away (a dialog is hidden at once and
  // destroyed after), perhaps with its whole program.
  if (shown && !IsWindowVisible(*window)) out << "the window closed\n";
  return 0;
}

}  // namespace korla::machine_tool
