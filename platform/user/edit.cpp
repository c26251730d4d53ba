// The "Edit" class: one line or several, with a text limit, a password
// character, read-only state, a selection, one level of undo and the EN_*
// notifications. The text itself is the window's text.
#include <algorithm>
#include <string>

#include "platform/kernel/text.h"
#include "platform/user/classes.h"
#include "platform/user/control_state.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/paint.h"
#include "platform/user/keyboard.h"
#include "platform/user/text_direction.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

constexpr std::size_t kSingleLineLimit = 0x7FFE;
constexpr std::size_t kMultiLineLimit = 0xFFFFFFFF;

struct EditState {
  std::size_t limit = 0;  // 0: not set yet
  WCHAR passwordChar = 0;
  std::size_t selStart = 0;
  std::size_t selEnd = 0;
  bool modified = false;
  bool canUndo = false;
  std::u16string undoText;
  HFONT font = nullptr;
};

DWORD Style(HWND edit) { return static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE)); }

std::u16string Text(HWND edit) {
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(edit);
  return window ? window->text : std::u16string();
}

void StoreText(HWND edit, std::u16string text) {
  std::lock_guard guard(TableLock());
  if (auto window = FindWindowLocked(edit)) window->text = std::move(text);
}

std::size_t Limit(HWND edit, const EditState& state) {
  if (state.limit) return state.limit;
  return (Style(edit) & ES_MULTILINE) ? kMultiLineLimit : kSingleLineLimit;
}

// Replaces the selection as typing or EM_REPLACESEL does; false when the
// limit leaves no room.
bool ReplaceSelection(HWND edit, EditState& state, std::u16string_view insert, bool undoable) {
  std::u16string text = Text(edit);
  std::size_t start = std::min(state.selStart, text.size()), end = std::min(state.selEnd, text.size());
  std::u16string inserted(insert);
  DWORD style = Style(edit);
  if (style & ES_UPPERCASE) inserted = text::ToUpper(inserted);
  if (style & ES_LOWERCASE)
    for (auto& c : inserted) c = text::ToLower(c);
  std::size_t room = Limit(edit, state) - std::min(Limit(edit, state), text.size() - (end - start));
  if (inserted.size() > room) {
    inserted.resize(room);
    NotifyParent(edit, EN_MAXTEXT);
    if (inserted.empty() && start == end) return false;
  }
  if (undoable) {
    state.undoText = text;
    state.canUndo = true;
  }
  text.replace(start, end - start, inserted);
  StoreText(edit, std::move(text));
  state.selStart = state.selEnd = start + inserted.size();
  state.modified = true;
  NotifyParent(edit, EN_UPDATE);
  NotifyParent(edit, EN_CHANGE);
  return true;
}

void Type(HWND edit, EditState& state, WCHAR c) {
  DWORD style = Style(edit);
  if (style & ES_READONLY) return;
  if (c == VK_BACK) {
    if (state.selStart == state.selEnd && state.selStart > 0) --state.selStart;
    ReplaceSelection(edit, state, u"", true);
    return;
  }
  if (c == '\r') {
    if ((style & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
      ReplaceSelection(edit, state, u"\r\n", true);
    return;
  }
  if (c < 0x20) return;
  if ((style & ES_NUMBER) && (c < '0' || c > '9')) return;
  ReplaceSelection(edit, state, std::u16string_view(&c, 1), true);
}

void Key(HWND edit, EditState& state, WPARAM key) {
  std::size_t length = Text(edit).size();
  std::size_t caret = state.selEnd;
  switch (key) {
    case VK_LEFT: caret = caret > 0 ? caret - 1 : 0; break;
    case VK_RIGHT: caret = std::min(caret + 1, length); break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = length; break;
    case VK_DELETE:
      if (Style(edit) & ES_READONLY) return;
      if (state.selStart == state.selEnd) state.selEnd = std::min(state.selEnd + 1, length);
      ReplaceSelection(edit, state, u"", true);
      return;
    default: return;
  }
  state.selEnd = caret;
  if (!(GetKeyState(VK_SHIFT) & 0x8000)) state.selStart = caret;
}

LRESULT DialogCode(HWND edit, LPARAM lParam) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  auto* message = reinterpret_cast<const MSG*>(lParam);
  if ((Style(edit) & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN) && message &&
      message->message == WM_KEYDOWN && message->wParam == VK_RETURN)
    code |= DLGC_WANTALLKEYS;
  return code;
}

// One line of text with the selection shown while the control has the focus.
void Paint(HWND edit, const EditState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(edit, &paint);
  RECT r{};
  GetClientRect(edit, &r);
  DWORD style = Style(edit);
  bool enabled = IsWindowEnabled(edit);
  HBRUSH background = ParentColors(edit, dc, (style & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  if (background) FillRect(dc, &r, background);
  std::u16string text = Text(edit);
  if (state.passwordChar) text.assign(text.size(), state.passwordChar);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(state.font));
  SetBkMode(dc, TRANSPARENT);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  RECT textRect{r.left + 1, r.top + 1, r.right - 1, r.bottom};
  TextDirection direction = TextDirectionOf(edit);
  UINT format = DT_NOPREFIX | ((style & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE) |
                ((style & ES_CENTER) ? DT_CENTER : (style & ES_RIGHT) || direction.right ? DT_RIGHT : DT_LEFT) |
                (direction.rtlReading ? DT_RTLREADING : 0);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, format);
  bool showSelection = state.selStart < state.selEnd && (GetFocus() == edit || (style & ES_NOHIDESEL)) &&
                       !(style & ES_MULTILINE) && !(format & (DT_CENTER | DT_RIGHT));
  if (showSelection) {
    SIZE before{}, selected{};
    std::size_t end = std::min(state.selEnd, text.size());
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(state.selStart), &before);
    GetTextExtentPoint32W(dc, text.c_str() + state.selStart, static_cast<int>(end - state.selStart), &selected);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT band{textRect.left + before.cx, textRect.top, textRect.left + before.cx + selected.cx, textRect.top + metrics.tmHeight};
    FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    DrawTextW(dc, text.c_str() + state.selStart, static_cast<int>(end - state.selStart), &band, DT_NOPREFIX | DT_SINGLELINE);
  }
  SelectObject(dc, oldFont);
  EndPaint(edit, &paint);
}

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<EditState>(edit, message);
  if (!state) return DefWindowProcW(edit, message, wParam, lParam);
  if (auto answer = CommonControlMessage(state->font, message, wParam)) return *answer;
  switch (message) {
    case WM_NCCREATE:
      if (Style(edit) & ES_PASSWORD) state->passwordChar = '*';
      return DefWindowProcW(edit, message, wParam, lParam);
    case WM_SETTEXT: {
      DefWindowProcW(edit, message, wParam, lParam);
      state->selStart = state->selEnd = 0;
      state->modified = false;
      state->canUndo = false;
      if (!(Style(edit) & ES_MULTILINE)) {
        NotifyParent(edit, EN_UPDATE);
        NotifyParent(edit, EN_CHANGE);
      }
      return TRUE;
    }
    case WM_GETDLGCODE:
      return DialogCode(edit, lParam);
    case WM_CHAR:
      Type(edit, *state, static_cast<WCHAR>(wParam));
      return 0;
    case WM_KEYDOWN:
      Key(edit, *state, wParam);
      return 0;
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(state->selStart);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(state->selEnd);
      return MAKELONG(std::min<std::size_t>(state->selStart, 0xFFFF), std::min<std::size_t>(state->selEnd, 0xFFFF));
    case EM_SETSEL: {
      std::size_t length = Text(edit).size();
      auto start = static_cast<INT>(wParam), end = static_cast<INT>(lParam);
      if (start == -1) {
        state->selStart = state->selEnd;
        return 0;
      }
      std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(std::max(start, 0)), length);
      std::size_t to = end < 0 ? length : std::min<std::size_t>(static_cast<std::size_t>(end), length);
      state->selStart = std::min(from, to);
      state->selEnd = std::max(from, to);
      return 0;
    }
    case EM_REPLACESEL:
      ReplaceSelection(edit, *state, text::View(reinterpret_cast<LPCWSTR>(lParam)), wParam != 0);
      return 0;
    case EM_LIMITTEXT:
      state->limit = wParam ? static_cast<std::size_t>(wParam)
                            : (Style(edit) & ES_MULTILINE) ? kMultiLineLimit : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(Limit(edit, *state));
    case EM_SETPASSWORDCHAR: {
      state->passwordChar = static_cast<WCHAR>(wParam);
      DWORD style = Style(edit);
      SetWindowLongW(edit, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_PASSWORD : style & ~ES_PASSWORD));
      return 0;
    }
    case EM_GETPASSWORDCHAR:
      return state->passwordChar;
    case EM_SETREADONLY: {
      DWORD style = Style(edit);
      SetWindowLongW(edit, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
      return TRUE;
    }
    case EM_GETMODIFY:
      return state->modified;
    case EM_SETMODIFY:
      state->modified = wParam != 0;
      return 0;
    case EM_CANUNDO:
      return state->canUndo;
    case EM_UNDO:
    case WM_UNDO: {
      if (!state->canUndo) return FALSE;
      std::u16string previous = std::exchange(state->undoText, Text(edit));
      StoreText(edit, previous);
      state->selStart = 0;
      state->selEnd = previous.size();
      NotifyParent(edit, EN_UPDATE);
      NotifyParent(edit, EN_CHANGE);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      state->canUndo = false;
      state->undoText.clear();
      return 0;
    case EM_GETLINECOUNT: {
      std::u16string text = Text(edit);
      if (!(Style(edit) & ES_MULTILINE)) return 1;
      return static_cast<LRESULT>(std::count(text.begin(), text.end(), u'\n')) + 1;
    }
    case WM_CLEAR:
      if (!(Style(edit) & ES_READONLY) && state->selStart != state->selEnd) ReplaceSelection(edit, *state, u"", true);
      return 0;
    case WM_SETFOCUS:
      NotifyParent(edit, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      NotifyParent(edit, EN_KILLFOCUS);
      return 0;
    case WM_PAINT:
      Paint(edit, *state);
      return 0;
    case WM_NCDESTROY:
      DeleteControlState<EditState>(edit);
      return 0;
    default:
      return DefWindowProcW(edit, message, wParam, lParam);
  }
}

const SystemClass kEditClass(u"Edit", EditProc, kControlExtra, 0, CS_DBLCLKS, IDC_IBEAM);

}  // namespace
}  // namespace korla::user
