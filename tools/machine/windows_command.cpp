#include "tools/machine/windows_command.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/gdi/png.h"
#include "platform/kernel/text.h"
#include "platform/shell/notify_icon.h"
#include "platform/user/automation.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window.h"

namespace korla::machine_tool {
namespace {

// args[0] is the command; what follows are its words.
using Args = std::vector<std::string>;

std::string Utf8(const std::u16string& text) { return text::Utf16ToUtf8(text); }
std::u16string Utf16(const std::string& text) { return text::Utf8ToUtf16(text); }

std::string Lower(std::string word) {
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

std::string HandleText(HWND window) {
  std::ostringstream out;
  out << "0x" << std::hex << reinterpret_cast<ULONG_PTR>(window);
  return out.str();
}

// A text in double quotes on one line: line breaks, tabs, quotes and backslashes escaped.
std::string Quoted(const std::u16string& text) {
  std::string out = "\"";
  for (char c : Utf8(text)) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

[[noreturn]] void Bad(const std::string& reason) { throw std::invalid_argument(reason); }
[[noreturn]] void Failed(const std::string& reason) { throw std::runtime_error(reason); }

std::optional<long long> Number(const std::string& word, int base = 10) {
  long long value = 0;
  if (word.starts_with("0x") || word.starts_with("0X")) base = 16;
  const char* first = word.data() + (base == 16 && word.size() > 1 && (word[1] == 'x' || word[1] == 'X') ? 2 : 0);
  auto [end, error] = std::from_chars(first, word.data() + word.size(), value, base);
  if (error != std::errc() || end != word.data() + word.size() || first == end) return std::nullopt;
  return value;
}

int Int(const std::string& word, const std::string& what) {
  auto value = Number(word);
  if (!value || *value < INT32_MIN || *value > INT32_MAX) Bad("\"" + word + "\" is not a number (" + what + ")");
  return static_cast<int>(*value);
}

// A window as the listings show it; hexadecimal, with or without 0x.
HWND WindowOf(const std::string& word) {
  auto value = Number(word, 16);
  if (!value || *value <= 0)
    Bad("\"" + word + "\" is not a window handle: give one as korla-machine windows lists it, such as 0x10002");
  HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(*value));
  if (!IsWindow(window)) Failed("no window " + HandleText(window) + ": korla-machine windows lists the windows there are");
  return window;
}

void WordCount(const Args& words, std::size_t count, const std::string& verb, const std::string& form) {
  if (words.size() != count) Bad(verb + " takes " + form);
}

POINT PointOf(const Args& w, std::size_t at) { return POINT{Int(w[at], "x"), Int(w[at + 1], "y")}; }

// The control a verb acts on, or a failure naming what the window lacks.
automation::Control ControlOf(HWND window, const std::string& word) {
  const int id = Int(word, "a control id");
  auto control = automation::ReadControl(window, id);
  if (!control)
    Failed("window " + HandleText(window) + " has no control " + word + ": korla-machine controls " + HandleText(window) +
           " lists its controls");
  return *control;
}

// Why an action on a control that exists did not happen.
[[noreturn]] void NotDone(const std::string& action, const automation::Control& control) {
  const std::string why = !control.enabled ? "the control is disabled"
                          : !control.visible ? "the control is hidden"
                                             : "the program did not answer in time";
  Failed(action + " on control " + std::to_string(control.id) + " did not happen: " + why);
}

const std::map<std::string, WORD>& KeyNames() {
  static const std::map<std::string, WORD> kNames = [] {
    std::map<std::string, WORD> names{
        {"enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"tab", VK_TAB},       {"space", VK_SPACE},
        {"back", VK_BACK},    {"delete", VK_DELETE}, {"insert", VK_INSERT}, {"home", VK_HOME},
        {"end", VK_END},      {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT}, {"left", VK_LEFT},
        {"right", VK_RIGHT},  {"up", VK_UP},         {"down", VK_DOWN}};
    for (int n = 1; n <= 12; ++n) names["f" + std::to_string(n)] = static_cast<WORD>(VK_F1 + n - 1);
    return names;
  }();
  return kNames;
}

// A key by its name in any case, or a letter or digit as itself.
WORD KeyOf(const std::string& word) {
  if (auto named = KeyNames().find(Lower(word)); named != KeyNames().end()) return named->second;
  if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0])))
    return static_cast<WORD>(std::toupper(static_cast<unsigned char>(word[0])));
  std::string names;
  for (const auto& [name, key] : KeyNames()) names += " " + name;
  Bad("no key \"" + word + "\": keys are a letter, a digit or one of" + names);
}

WORD ScrollCodeOf(const std::string& word) {
  static const std::map<std::string, WORD> kCodes{{"lineup", SB_LINEUP},       {"linedown", SB_LINEDOWN},
                                                  {"pageup", SB_PAGEUP},       {"pagedown", SB_PAGEDOWN},
                                                  {"thumb", SB_THUMBPOSITION}, {"top", SB_TOP},
                                                  {"bottom", SB_BOTTOM}};
  auto code = kCodes.find(Lower(word));
  if (code == kCodes.end()) Bad("no scroll code \"" + word + "\": " + kScrollCodes);
  return code->second;
}

void WriteControl(std::ostream& out, const automation::Control& control) {
  out << "id " << control.id << "  " << Utf8(control.className) << "  " << Quoted(control.text);
  if (control.check) out << "  checked " << control.check;
  if (control.selection >= 0) out << "  item " << control.selection;
  out << (control.visible ? "" : "  hidden") << (control.enabled ? "" : "  disabled") << (control.focused ? "  focused" : "");
  if (control.high > control.low) out << "  range " << control.low << ".." << control.high << " at " << control.position;
  out << "  at " << control.rect.left << "," << control.rect.top << " " << control.rect.right - control.rect.left << "x"
      << control.rect.bottom - control.rect.top << "\n";
  if (control.cells.empty()) {
    for (const auto& item : control.items) out << "      " << Quoted(item) << "\n";
    return;
  }
  // A list view's rows: selected ones marked *, check boxes [x] or [ ], then every cell.
  for (std::size_t row = 0; row < control.cells.size(); ++row) {
    bool selected = std::find(control.selected.begin(), control.selected.end(), static_cast<int>(row)) != control.selected.end();
    out << "    " << (selected ? "* " : "  ");
    if (row < control.checks.size()) out << (control.checks[row] == BST_CHECKED ? "[x] " : "[ ] ");
    for (std::size_t cell = 0; cell < control.cells[row].size(); ++cell) out << (cell ? "  " : "") << Quoted(control.cells[row][cell]);
    out << "\n";
  }
}

// The verbs of `act`: each takes the words after the verb and throws when it cannot act.
using Verb = void (*)(HWND window, const Args& words);

void Click(HWND window, const Args& w) {
  WordCount(w, 1, "click", "a control id");
  const auto control = ControlOf(window, w[0]);
  if (!automation::Click(window, control.id)) NotDone("a click", control);
}
void ClickAt(HWND window, const Args& w) {
  WordCount(w, 2, "click-at", "X Y");
  if (!automation::ClickAt(window, PointOf(w, 0))) Failed("the click at " + w[0] + "," + w[1] + " did not happen");
}
void DoubleClickAt(HWND window, const Args& w) {
  WordCount(w, 2, "double-click-at", "X Y");
  if (!automation::DoubleClickAt(window, PointOf(w, 0)))
    Failed("the double click at " + w[0] + "," + w[1] + " did not happen");
}
void Drag(HWND window, const Args& w) {
  WordCount(w, 4, "drag", "X1 Y1 X2 Y2");
  if (!automation::Drag(window, PointOf(w, 0), PointOf(w, 2))) Failed("the drag did not happen");
}
void Check(HWND window, const Args& w) {
  WordCount(w, 2, "check", "a control id and a state: 0 (clear), 1 (checked) or 2 (indeterminate)");
  const auto state = Number(w[1]);
  if (!state || *state < 0 || *state > 2)
    Bad("no check state \"" + w[1] + "\": 0 (clear), 1 (checked) or 2 (indeterminate)");
  const auto control = ControlOf(window, w[0]);
  if (!automation::Check(window, control.id, static_cast<UINT>(*state))) NotDone("checking", control);
}
void SetText(HWND window, const Args& w) {
  WordCount(w, 2, "set-text", "a control id and a text");
  const auto control = ControlOf(window, w[0]);
  if (!automation::SetText(window, control.id, Utf16(w[1]))) NotDone("setting the text", control);
}
void Choose(HWND window, const Args& w) {
  WordCount(w, 2, "choose", "a control id and an item's text");
  const auto control = ControlOf(window, w[0]);
  if (automation::ChooseItem(window, control.id, Utf16(w[1]))) return;
  bool listed = false;
  std::string items;
  for (const auto& item : control.items) {
    listed = listed || Utf8(item) == w[1];
    items += (items.empty() ? "" : ", ") + Quoted(item);
  }
  if (listed) NotDone("choosing", control);
  Failed("control " + w[0] + " has no item \"" + w[1] + "\"" + (items.empty() ? ": it has no items" : ": its items are " + items));
}

// Types into the focused control; an edit that took fewer characters than typed (its limit) is a failure.
void Type(HWND window, const Args& w) {
  WordCount(w, 1, "type", "one text (quote it when it has spaces)");
  const std::u16string typed = Utf16(w[0]);
  std::optional<automation::Control> edit;
  for (auto& control : automation::ReadControls(window))
    if (control.focused && text::EqualsNoCase(control.className, u"Edit")) edit = control;
  LRESULT limit = 0, selection = 0;
  if (edit) {
    limit = SendMessageW(edit->handle, EM_GETLIMITTEXT, 0, 0);
    selection = SendMessageW(edit->handle, EM_GETSEL, 0, 0);
  }
  if (!automation::Type(window, typed)) Failed("typing into " + HandleText(window) + " did not happen");
  if (!edit) return;
  const auto after = automation::ReadControl(window, edit->id);
  const std::size_t selected = static_cast<std::size_t>(HIWORD(selection) - LOWORD(selection));
  const std::size_t expected = edit->text.size() - std::min(selected, edit->text.size()) + typed.size();
  if (after && after->text.size() < expected)
    Failed("the edit " + std::to_string(edit->id) + " took " + std::to_string(after->text.size() + typed.size() - expected) +
           " of the " + std::to_string(typed.size()) + " characters typed: it holds at most " + std::to_string(limit));
}
// The keys held that the words from w[from] name: ctrl, shift.
UINT HeldKeys(const Args& w, std::size_t from) {
  UINT held = 0;
  for (std::size_t i = from; i < w.size(); ++i) {
    const std::string word = Lower(w[i]);
    if (word == "ctrl") held |= automation::kControl;
    else if (word == "shift") held |= automation::kShift;
    else Bad("\"" + w[i] + "\" is not a key held: ctrl or shift");
  }
  return held;
}
void Key(HWND window, const Args& w) {
  if (w.empty()) Bad("key takes a key's name and, after it, ctrl or shift");
  const WORD key = KeyOf(w[0]);
  if (!automation::PressKey(window, key, HeldKeys(w, 1))) Failed("the key " + w[0] + " did not reach " + HandleText(window));
}
void Scroll(HWND window, const Args& w) {
  if (w.size() < 3 || w.size() > 4) Bad("scroll takes a control id, vert or horz, a code and for thumb a position");
  const std::string bar = Lower(w[1]);
  if (bar != "vert" && bar != "horz") Bad("no scroll bar \"" + w[1] + "\": vert or horz");
  const WORD code = ScrollCodeOf(w[2]);
  const int position = w.size() == 4 ? Int(w[3], "a position") : 0;
  const auto control = ControlOf(window, w[0]);
  if (!automation::Scroll(window, control.id, bar == "vert" ? SB_VERT : SB_HORZ, code, position))
    NotDone("scrolling", control);
}
void Menu(HWND window, const Args& w) {
  if (w.empty()) Bad("menu takes the items' texts from the menu bar down");
  std::vector<std::u16string> path;
  std::string shown;
  for (const auto& item : w) {
    path.push_back(Utf16(item));
    shown += (shown.empty() ? "\"" : " > \"") + item + "\"";
  }
  if (!automation::ChooseMenuPath(window, path))
    Failed("the menu of " + HandleText(window) + " has no enabled item " + shown +
           ": korla-machine windows --controls shows the open windows");
}
void ChooseRows(HWND window, const Args& w) {
  if (w.size() < 2) Bad("choose-rows takes a list view's id and the texts of the rows to select");
  const auto control = ControlOf(window, w[0]);
  std::vector<std::u16string> rows;
  for (std::size_t i = 1; i < w.size(); ++i) rows.push_back(Utf16(w[i]));
  if (!automation::ChooseItems(window, control.id, rows)) NotDone("choosing the rows", control);
}
void ClickRow(HWND window, const Args& w) {
  if (w.size() < 2) Bad("click-row takes a list view's id, a row's text and, after them, ctrl or shift");
  const auto control = ControlOf(window, w[0]);
  if (!automation::ClickItem(window, control.id, Utf16(w[1]), HeldKeys(w, 2))) NotDone("clicking the row", control);
}
void Close(HWND window, const Args& w) {
  WordCount(w, 0, "close", "nothing");
  if (!automation::ClickCloseBox(window))
    Failed(HandleText(window) + " has no close box to click, or it is grayed: korla-machine sysmenu shows its state");
}
void Tray(HWND window, const Args& w) {
  static const std::map<std::string, shell::TrayClick> kClicks{
      {"left", shell::TrayClick::kLeft}, {"right", shell::TrayClick::kRight}, {"double", shell::TrayClick::kDouble}};
  WordCount(w, 2, "tray", "an icon id and left, right or double");
  const int id = Int(w[0], "an icon id");
  const auto click = kClicks.find(Lower(w[1]));
  if (click == kClicks.end()) Bad("no click \"" + w[1] + "\": left, right or double");
  if (!shell::ClickTrayIcon(window, static_cast<UINT>(id), click->second))
    Failed(HandleText(window) + " has no tray icon " + w[0] + ": korla-machine tray lists the icons");
}
void Answer(HWND window, const Args& w) {
  WordCount(w, 1, "answer", "a button id (1 OK, 2 Cancel, 6 Yes, 7 No...)");
  const int button = Int(w[0], "a button id");
  if (!automation::ReadMessageBox(window)) Failed(HandleText(window) + " is not a message box");
  if (!automation::AnswerMessageBox(window, button)) Failed("the message box has no button " + w[0]);
}

const std::map<std::string, Verb> kVerbs{
    {"click", Click}, {"click-at", ClickAt}, {"double-click-at", DoubleClickAt}, {"drag", Drag},
    {"check", Check}, {"set-text", SetText}, {"choose", Choose},                 {"choose-rows", ChooseRows},
    {"click-row", ClickRow},
    {"type", Type},   {"key", Key},          {"scroll", Scroll},                 {"menu", Menu},
    {"close", Close}, {"tray", Tray},        {"answer", Answer}};

}  // namespace

void ListWindows(const Args& args, std::ostream& out) {
  const bool controls = args.size() == 2 && args[1] == "--controls";
  if (args.size() > 2 || (args.size() == 2 && !controls)) Bad("windows takes nothing, or --controls");
  // The windows a person sees come first, in their order; the hidden ones after them.
  auto windows = automation::ListWindows();
  std::stable_partition(windows.begin(), windows.end(), [](const automation::Window& window) { return window.visible; });
  for (const auto& window : windows) {
    out << HandleText(window.handle) << "  pid " << window.processId << "  " << Utf8(window.className) << "  "
        << Quoted(window.text) << (window.visible ? "" : "  hidden") << (window.enabled ? "" : "  disabled") << "\n";
    if (!controls) continue;
    for (const auto& control : automation::ReadControls(window.handle)) WriteControl(out << "    ", control);
  }
}

void ShowControls(const Args& args, std::ostream& out) {
  if (args.size() != 2) Bad("controls takes one window handle");
  for (const auto& control : automation::ReadControls(WindowOf(args[1]))) WriteControl(out, control);
}

void SavePicture(const Args& args, std::ostream&) {
  if (args.size() != 3) Bad("picture takes a window handle (or tray, the notification area) and a file name");
  std::vector<std::uint8_t> png;
  if (args[1] == "tray") {
    auto tray = shell::PictureOfTray();
    if (tray) png = gdi::EncodePng(*tray);
    if (png.empty()) Failed("the notification area could not be drawn");
  } else {
    const HWND window = WindowOf(args[1]);
    if (!automation::Seen(window)) {
      const auto icons = shell::TrayIcons();
      const bool inTray = std::any_of(icons.begin(), icons.end(), [&](const shell::TrayIcon& icon) { return icon.window == window; });
      Failed("window " + args[1] + (IsWindowVisible(window) ? " has no size" : " is hidden") +
             ", so there is nothing to picture: korla-machine wait waits for it to show" +
             (inTray ? "; korla-machine picture tray FILE.png pictures its icon in the notification area" : ""));
    }
    auto picture = automation::TakePicture(window);
    if (picture.outcome == automation::PictureOutcome::kNoSize)
      Failed("window " + args[1] + " has no size, so there is nothing to picture: korla-machine wait waits for it to show");
    if (picture.outcome != automation::PictureOutcome::kTaken) Failed("window " + args[1] + " gave no picture: its program did not answer");
    png = std::move(picture.png);
  }
  std::ofstream file(args[2], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!file.flush()) Failed("the picture could not be written to " + args[2]);
}

void WaitForWindow(const Args& args, std::ostream& out) {
  if (args.size() < 3 || args.size() > 4) Bad("wait takes a class (or -), a title (or -) and a time limit in ms");
  const auto timeout = args.size() == 4 ? Number(args[3]) : std::optional<long long>(automation::kDefaultTimeout);
  if (!timeout || *timeout < 0 || *timeout > INT32_MAX) Bad("\"" + args[3] + "\" is not a time limit in milliseconds");
  std::u16string className = Utf16(args[1]), title = Utf16(args[2]);
  HWND window = automation::WaitForWindow(args[1] == "-" ? nullptr : className.c_str(), args[2] == "-" ? nullptr : title.c_str(),
                                          static_cast<DWORD>(*timeout));
  if (!window)
    Failed("no visible window of class " + args[1] + " titled " + args[2] + " within " + std::to_string(*timeout) +
           " ms: korla-machine windows lists the windows there are");
  out << HandleText(window) << "\n";
}

void ShowSystemMenu(const Args& args, std::ostream& out) {
  if (args.size() != 2) Bad("sysmenu takes one window handle");
  const HWND window = WindowOf(args[1]);
  for (const auto& entry : automation::ReadSystemMenu(window)) {
    if (entry.separator) {
      out << "-\n";
      continue;
    }
    out << "0x" << std::hex << entry.id << std::dec << "  " << Quoted(entry.text) << (entry.enabled ? "" : "  grayed")
        << (entry.isDefault ? "  default" : "") << "\n";
  }
}

void ShowTray(const Args& args, std::ostream& out) {
  if (args.size() != 1) Bad("tray takes nothing");
  for (const auto& icon : shell::TrayIcons())
    out << HandleText(icon.window) << "  id " << icon.id << "  " << Quoted(icon.tip) << (icon.hidden ? "  hidden" : "") << "\n";
}

void ShowMessageBox(const Args& args, std::ostream& out) {
  if (args.size() != 2) Bad("box takes one window handle");
  const HWND window = WindowOf(args[1]);
  auto box = automation::ReadMessageBox(window);
  if (!box) Failed("window " + args[1] + " is not a message box");
  out << "caption " << Quoted(box->caption) << "\ntext " << Quoted(box->text) << "\nflags 0x" << std::hex << box->flags
      << std::dec << "\n";
}

void Act(const Args& args, std::ostream& out) {
  if (args.size() < 3) Bad("act takes a window handle, a verb and its words");
  auto verb = kVerbs.find(args[2]);
  if (verb == kVerbs.end()) {
    std::string verbs;
    for (const auto& [name, run] : kVerbs) verbs += " " + name;
    Bad("no verb \"" + args[2] + "\": the verbs are" + verbs);
  }
  const HWND window = WindowOf(args[1]);
  const bool shown = IsWindowVisible(window);
  verb->second(window, Args(args.begin() + 3, args.end()));
  // An OK or a Close takes the window away (a dialog is hidden at once and
  // destroyed after), perhaps with its whole program.
  if (shown && !IsWindowVisible(window)) out << "the window closed\n";
}

}  // namespace korla::machine_tool
