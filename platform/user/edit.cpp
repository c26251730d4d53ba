// The "Edit" class: one line or several, with a text limit, a password
// character, read-only state, a selection, one level of undo, the clipboard
// and the EN_* notifications. A multi-line edit breaks its text at CR LF and,
// unless it scrolls horizontally, wraps words at its width; it scrolls by
// lines (see edit_view.h).
#include <algorithm>
#include <optional>
#include <string>

#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "platform/user/classes.h"
#include "platform/user/clipboard.h"
#include "platform/user/control_state.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/edit_view.h"
#include "platform/user/keyboard.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

// Implements the Edit window procedure. EditProc gets the window's EditState through ControlState
// and lets CommonControlMessage and EditLineMessage answer first. It then routes characters, keys,
// mouse input and EM_/WM_ messages to the helpers here. Every change to the text goes through
// ReplaceSelection or UndoLast: each builds a new string from EditText, keeps one undo record, and
// hands the result to SetChangedText, which stores it, sets the selection, scrolls and sends
// EN_UPDATE then EN_CHANGE. The selection is the anchor-caret pair; moving without Shift drags the
// anchor along with the caret.
constexpr std::size_t kSingleLineLimit = 0x7FFE;
constexpr std::size_t kMultiLineLimit = 0xFFFFFFFF;

// kForget drops the undo record, kRecord starts a new one, and kTyping starts a record or extends
// the run of typed characters.
enum class Undo { kForget, kRecord, kTyping };

// The high bit of GetKeyState marks a key that is held down.
bool IsDown(int key) { return GetKeyState(key) & 0x8000; }

void StoreText(HWND edit, std::u16string text) {
  // Replaces the stored text while holding the window table's lock; when the window is already
  // gone, nothing is written.
  std::lock_guard guard(TableLock());
  if (auto window = FindWindowLocked(edit)) window->text = std::move(text);
}

std::size_t Limit(HWND edit, const EditState& state) {
  // A limit of zero means none was set, so the single-line or multi-line default applies.
  if (state.limit) return state.limit;
  return IsMultiLine(edit) ? kMultiLineLimit : kSingleLineLimit;
}

// Puts a text changed by the person or the program in place with a new
// selection, brings the caret into view and tells the parent.
void SetChangedText(HWND edit, EditState& state, std::u16string text, std::size_t from, std::size_t to) {
  StoreText(edit, std::move(text));
  state.Select(from, to);
  state.modified = true;
  ScrollCaretIntoView(edit, state);
  // EN_UPDATE goes out before EN_CHANGE, and only after the text and the selection are in place.
  NotifyParent(edit, EN_UPDATE);
  NotifyParent(edit, EN_CHANGE);
}

// Replaces the selection as typing, pasting or EM_REPLACESEL does; false when
// the limit leaves no room.
bool ReplaceSelection(HWND edit, EditState& state, std::u16string_view insert, Undo undo) {
  std::u16string text = EditText(edit);
  // The selection is clamped to the text, in case the text changed underneath it.
  std::size_t start = std::min(state.SelStart(), text.size()), end = std::min(state.SelEnd(), text.size());
  std::u16string inserted(insert);
  DWORD style = EditStyle(edit);
  if (style & ES_UPPERCASE) inserted = text::ToUpper(inserted);
  if (style & ES_LOWERCASE)
    for (auto& c : inserted) c = text::ToLower(c);
  // The room is the limit minus what is left after removing the selection, with zero as the floor.
  // With limit 10, a text of 9 and a selection of 2, 10 - 7 = 3 characters fit.
  std::size_t room = Limit(edit, state) - std::min(Limit(edit, state), text.size() - (end - start));
  if (inserted.size() > room) {
    inserted.resize(room);
    NotifyParent(edit, EN_MAXTEXT);
    // Fails only when nothing fits and nothing is selected; a cut-down insert, or a selection to
    // delete, still goes through.
    if (inserted.empty() && start == end) return false;
  }
  auto& record = state.undo;
  // A typed character joins the running record when nothing is selected and the caret sits just
  // after that record's insertion. Typing "ab" at index 5 leaves one record at 5 with 2 inserted.
  bool joins = undo == Undo::kTyping && record && record->typing && start == end && record->at + record->inserted == start;
  if (joins)
    record->inserted += inserted.size();
  else if (undo == Undo::kForget)
    record.reset();
  else
    record = UndoRecord{start, inserted.size(), text.substr(start, end - start), undo == Undo::kTyping};
  text.replace(start, end - start, inserted);
  // The caret ends up collapsed just after the inserted text.
  SetChangedText(edit, state, std::move(text), start + inserted.size(), start + inserted.size());
  return true;
}

// Puts back what the last change removed; undoing again redoes it.
bool UndoLast(HWND edit, EditState& state) {
  if (!state.undo) return false;
  UndoRecord record = *state.undo;
  std::u16string text = EditText(edit);
  // Both values are clamped to the present text, so a record left over from a longer text cannot
  // reach past its end.
  std::size_t at = std::min(record.at, text.size()), inserted = std::min(record.inserted, text.size() - at);
  // The new record holds what is about to be removed, so a second undo puts back the change just
  // undone; it is not marked as typing, so the next character starts a fresh record.
  state.undo = UndoRecord{at, record.removed.size(), text.substr(at, inserted), false};
  text.replace(at, inserted, record.removed);
  // The restored text is left selected.
  SetChangedText(edit, state, std::move(text), at, at + record.removed.size());
  return true;
}

void Copy(HWND edit, const EditState& state) {
  // A password edit never copies, and an empty selection copies nothing.
  if ((EditStyle(edit) & ES_PASSWORD) || !state.HasSelection()) return;
  std::u16string text = EditText(edit);
  std::u16string selected = text.substr(std::min(state.SelStart(), text.size()), state.SelEnd() - state.SelStart());
  if (!OpenClipboard(edit)) return;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (selected.size() + 1) * sizeof(char16_t));
  if (block) {
    auto* data = static_cast<char16_t*>(GlobalLock(block));
    std::copy(selected.begin(), selected.end(), data);
    data[selected.size()] = 0;
    GlobalUnlock(block);
    // When the clipboard does not take the block, the block is freed here; when it does, the
    // clipboard owns it.
    if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
  }
  CloseClipboard();
}

// The clipboard's text to paste; a single-line edit takes its first line only.
std::optional<std::u16string> PastedText(HWND edit) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::nullopt;
  std::optional<std::u16string> text = ClipboardText(edit);
  // Cuts the text at the first CR or LF; when there is none, find_first_of gives npos and min
  // keeps the whole text.
  if (text && !IsMultiLine(edit)) text->resize(std::min(text->find_first_of(u"\r\n"), text->size()));
  return text;
}

void SelectAll(HWND edit, EditState& state) {
  state.Select(0, EditText(edit).size());
  InvalidateRect(edit, nullptr, TRUE);
}

void Type(HWND edit, EditState& state, WCHAR c) {
  DWORD style = EditStyle(edit);
  switch (c) {
    case 1: SelectAll(edit, state); return;                // Ctrl+A
    case 3: SendMessageW(edit, WM_COPY, 0, 0); return;     // Ctrl+C
    case 22: SendMessageW(edit, WM_PASTE, 0, 0); return;   // Ctrl+V
    case 24: SendMessageW(edit, WM_CUT, 0, 0); return;     // Ctrl+X
    case 26:                                               // Ctrl+Z
      if (!(style & ES_READONLY)) SendMessageW(edit, WM_UNDO, 0, 0);
      return;
  }
  // Copying is allowed on a read-only edit, but from here on, anything that changes the text is
  // not.
  if (style & ES_READONLY) return;
  if (c == VK_BACK) {
    // With nothing selected, the anchor steps back one, so that the character before the caret
    // becomes the selection that is replaced with nothing.
    if (!state.HasSelection() && state.caret > 0) --state.anchor;
    ReplaceSelection(edit, state, u"", Undo::kRecord);
    return;
  }
  if (c == '\r') {
    // Enter inserts CR LF only when the edit has both ES_MULTILINE and ES_WANTRETURN.
    if ((style & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
      ReplaceSelection(edit, state, u"\r\n", Undo::kRecord);
    return;
  }
  if (c < 0x20 || c == 0x7F) return;  // other control characters, and Ctrl+Backspace
  if ((style & ES_NUMBER) && (c < '0' || c > '9')) return;
  // Recorded as typing, so that a run of characters is undone in one step.
  ReplaceSelection(edit, state, std::u16string_view(&c, 1), Undo::kTyping);
}

// The caret moved by `lines` lines, at the same place in its line as far as it goes.
std::size_t CaretLinesAway(HWND edit, EditState& state, int lines) {
  const auto& all = EditLines(edit, state);
  std::size_t line = LineOf(all, state.caret);
  std::size_t column = state.caret - all[line].start;
  auto target = static_cast<std::size_t>(std::clamp<long long>(static_cast<long long>(line) + lines, 0,
                                                               static_cast<long long>(all.size()) - 1));
  // On a shorter target line, the caret stops at that line's end.
  return all[target].start + std::min(column, all[target].length);
}

void Key(HWND edit, EditState& state, WPARAM key) {
  bool control = IsDown(VK_CONTROL), shift = IsDown(VK_SHIFT), multi = IsMultiLine(edit);
  std::size_t length = EditText(edit).size();
  std::size_t caret = state.caret;
  const auto& lines = EditLines(edit, state);
  EditLine line = lines[LineOf(lines, caret)];
  switch (key) {
    case VK_LEFT: caret = caret > 0 ? caret - 1 : 0; break;
    case VK_RIGHT: caret = std::min(caret + 1, length); break;
    case VK_UP:
    case VK_DOWN:
      if (multi)
        caret = CaretLinesAway(edit, state, key == VK_UP ? -1 : 1);
      else
        caret = key == VK_UP ? (caret > 0 ? caret - 1 : 0) : std::min(caret + 1, length);
      break;
    case VK_PRIOR:
    case VK_NEXT: {  // the view and the caret move by a page
      if (!multi) return;
      int page = key == VK_PRIOR ? -EditPage(edit, state) : EditPage(edit, state);
      caret = CaretLinesAway(edit, state, page);
      state.firstLine += page;
      break;
    }
    // Home and End go to the ends of the current line in a multi-line edit without Ctrl, and to
    // the ends of the whole text otherwise.
    case VK_HOME: caret = multi && !control ? line.start : 0; break;
    case VK_END: caret = multi && !control ? line.start + line.length : length; break;
    case VK_INSERT:
      if (shift) SendMessageW(edit, WM_PASTE, 0, 0);
      else if (control) SendMessageW(edit, WM_COPY, 0, 0);
      return;
    case VK_DELETE:
      if (shift) {
        SendMessageW(edit, WM_CUT, 0, 0);
        return;
      }
      if (EditStyle(edit) & ES_READONLY) return;
      // With nothing selected, the caret moves one step forward, so that the character after it
      // becomes the selection that is deleted.
      if (!state.HasSelection()) state.caret = std::min(state.caret + 1, length);
      ReplaceSelection(edit, state, u"", Undo::kRecord);
      return;
    default: return;
  }
  state.caret = caret;
  // Without Shift, the anchor follows the caret and the selection collapses.
  if (!shift) state.anchor = caret;
  ScrollCaretIntoView(edit, state);
  InvalidateRect(edit, nullptr, TRUE);
}

// The coordinates are sign-extended from 16 bits, so that a pointer left of or above the edit
// gives negative values.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))}; }

// A press puts the caret at the character boundary nearest to it (Shift
// stretches the selection there) and takes the mouse, so that dragging
// selects; a double click selects the word.
void Press(HWND edit, EditState& state, POINT at) {
  SetFocus(edit);
  std::size_t index = CharFromPoint(edit, state, at);
  state.caret = index;
  if (!IsDown(VK_SHIFT)) state.anchor = index;
  // Capturing the mouse keeps WM_MOUSEMOVE coming while dragging, even outside the edit, until
  // WM_LBUTTONUP releases it.
  SetCapture(edit);
  ScrollCaretIntoView(edit, state);
  InvalidateRect(edit, nullptr, TRUE);
}

void Drag(HWND edit, EditState& state, POINT at) {
  if (GetCapture() != edit) return;
  std::size_t index = CharFromPoint(edit, state, at);
  // Skips the scroll and the repaint when the caret lands where it already is.
  if (index == state.caret) return;
  state.caret = index;
  ScrollCaretIntoView(edit, state);
  InvalidateRect(edit, nullptr, TRUE);
}

void SelectWord(HWND edit, EditState& state, POINT at) {
  std::u16string text = EditText(edit);
  std::size_t index = CharFromPoint(edit, state, at), from = index, to = index;
  // Anything but a space, tab, CR or LF counts as part of a word. In "ab cd", a double click at
  // index 4 selects from 3 to 5.
  auto inWord = [&](std::size_t i) { return text[i] != u' ' && text[i] != u'\t' && text[i] != u'\r' && text[i] != u'\n'; };
  while (from > 0 && inWord(from - 1)) --from;
  while (to < text.size() && inWord(to)) ++to;
  state.Select(from, to);
  InvalidateRect(edit, nullptr, TRUE);
}

LRESULT DialogCode(HWND edit, LPARAM lParam) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  auto* message = reinterpret_cast<const MSG*>(lParam);
  // Enter is asked for only by a multi-line ES_WANTRETURN edit, so that the dialog does not take
  // it as its default button.
  if ((EditStyle(edit) & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN) && message &&
      message->message == WM_KEYDOWN && message->wParam == VK_RETURN)
    code |= DLGC_WANTALLKEYS;
  return code;
}

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<EditState>(edit, message);
  if (!state) return DefWindowProcW(edit, message, wParam, lParam);
  if (auto answer = CommonControlMessage(state->font, message, wParam)) {
    // A new font changes the layout of the lines, so the view is rebuilt.
    if (message == WM_SETFONT) UpdateEditView(edit, *state);
    return *answer;
  }
  if (auto answer = EditLineMessage(edit, *state, message, wParam, lParam)) return *answer;
  switch (message) {
    case WM_NCCREATE:
      if (EditStyle(edit) & ES_PASSWORD) state->passwordChar = '*';
      return DefWindowProcW(edit, message, wParam, lParam);
    case WM_SETTEXT: {
      // DefWindowProcW stores the text; then the selection, the modified flag, the undo record and
      // the scroll position are reset.
      DefWindowProcW(edit, message, wParam, lParam);
      state->Select(0, 0);
      state->modified = false;
      state->undo.reset();
      state->firstLine = 0;
      UpdateEditView(edit, *state);
      // Only a single-line edit sends notifications here; a multi-line edit gets a new text
      // without EN_UPDATE or EN_CHANGE.
      if (!IsMultiLine(edit)) {
        NotifyParent(edit, EN_UPDATE);
        NotifyParent(edit, EN_CHANGE);
      }
      return TRUE;
    }
    case WM_SIZE:
      UpdateEditView(edit, *state);
      return 0;
    case WM_GETDLGCODE:
      return DialogCode(edit, lParam);
    case WM_CHAR:
      Type(edit, *state, static_cast<WCHAR>(wParam));
      return 0;
    case WM_KEYDOWN:
      Key(edit, *state, wParam);
      return 0;
    case WM_LBUTTONDOWN:
      Press(edit, *state, PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      Drag(edit, *state, PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == edit) ReleaseCapture();
      return 0;
    case WM_LBUTTONDBLCLK:
      SelectWord(edit, *state, PointOf(lParam));
      return 0;
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(state->SelStart());
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(state->SelEnd());
      // The optional pointers get the full values, while the return value packs both clamped to 16
      // bits.
      return MAKELONG(std::min<std::size_t>(state->SelStart(), 0xFFFF), std::min<std::size_t>(state->SelEnd(), 0xFFFF));
    case EM_SETSEL: {
      std::size_t length = EditText(edit).size();
      auto start = static_cast<INT>(wParam), end = static_cast<INT>(lParam);
      // A start of -1 removes the selection and keeps the caret where it is.
      if (start == -1) {
        state->anchor = state->caret;
        return 0;
      }
      std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(std::max(start, 0)), length);
      // A negative end means the end of the text, so 0 and -1 select everything.
      std::size_t to = end < 0 ? length : std::min<std::size_t>(static_cast<std::size_t>(end), length);
      state->Select(from, to);
      InvalidateRect(edit, nullptr, TRUE);
      return 0;
    }
    case EM_REPLACESEL:
      // A nonzero wParam makes the replacement undoable; zero drops the undo record.
      ReplaceSelection(edit, *state, text::View(reinterpret_cast<LPCWSTR>(lParam)), wParam ? Undo::kRecord : Undo::kForget);
      return 0;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit: 0xFFFFFFFF for a multi-line edit and 0x7FFFFFFE for a
      // single-line one.
      state->limit = wParam ? static_cast<std::size_t>(wParam) : IsMultiLine(edit) ? kMultiLineLimit : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(Limit(edit, *state));
    case EM_SETPASSWORDCHAR: {
      state->passwordChar = static_cast<WCHAR>(wParam);
      DWORD style = EditStyle(edit);
      // A password character of zero also removes the ES_PASSWORD style, and any other value sets
      // it.
      SetWindowLongW(edit, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_PASSWORD : style & ~ES_PASSWORD));
      InvalidateRect(edit, nullptr, TRUE);
      return 0;
    }
    case EM_GETPASSWORDCHAR:
      return state->passwordChar;
    case EM_SETREADONLY: {
      DWORD style = EditStyle(edit);
      SetWindowLongW(edit, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
      return TRUE;
    }
    case EM_GETMODIFY:
      return state->modified;
    case EM_SETMODIFY:
      state->modified = wParam != 0;
      return 0;
    case EM_CANUNDO:
      return state->undo.has_value();
    case EM_UNDO:
    case WM_UNDO:
      // Undoing twice in a row puts the change back, because UndoLast swaps the record.
      return UndoLast(edit, *state);
    case EM_EMPTYUNDOBUFFER:
      state->undo.reset();
      return 0;
    case WM_COPY:
      Copy(edit, *state);
      return 0;
    case WM_CUT:
      // Cutting is refused in password and read-only edits, and copying is skipped there too.
      if (EditStyle(edit) & (ES_PASSWORD | ES_READONLY)) return 0;
      Copy(edit, *state);
      if (state->HasSelection()) ReplaceSelection(edit, *state, u"", Undo::kRecord);
      return 0;
    case WM_PASTE:
      if (EditStyle(edit) & ES_READONLY) return 0;
      if (auto text = PastedText(edit)) ReplaceSelection(edit, *state, *text, Undo::kRecord);
      return 0;
    case WM_CLEAR:
      if (!(EditStyle(edit) & ES_READONLY) && state->HasSelection()) ReplaceSelection(edit, *state, u"", Undo::kRecord);
      return 0;
    case WM_SETFOCUS:
      InvalidateRect(edit, nullptr, TRUE);
      NotifyParent(edit, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(edit, nullptr, TRUE);
      NotifyParent(edit, EN_KILLFOCUS);
      return 0;
    case WM_PAINT:
      PaintEdit(edit, *state);
      return 0;
    case WM_NCDESTROY:
      // The state is freed only at WM_NCDESTROY, the last message the window receives.
      DeleteControlState<EditState>(edit);
      return 0;
    default:
      return DefWindowProcW(edit, message, wParam, lParam);
  }
}

// CS_DBLCLKS makes double clicks arrive as WM_LBUTTONDBLCLK for SelectWord; the cursor is the
// I-beam.
const SystemClass kEditClass(u"Edit", EditProc, kControlExtra, 0, CS_DBLCLKS, IDC_IBEAM);

}  // namespace
}  // namespace korla::user
