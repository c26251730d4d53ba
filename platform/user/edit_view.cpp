/*
 * Lays out, paints and scrolls the text of an edit control from the shared per-control EditState.
 * EditLines is the one way in to the lines: it keeps them in state.layout, keyed by the shown
 * text, the width, the font and the wrap flag, and rebuilds them through BreakLines with font
 * measurements only when one of these changed. Painting, hit testing and the line messages all
 * call it first and then read the text from state.layout.text, which it leaves set. Each scroll
 * goes through ScrollEditTo into UpdateEditView, which clamps the first line, updates the bar and
 * repaints. EditLineMessage answers the line and scroll messages and returns nullopt for any other
 * message, leaving that message to its caller.
 */
#include "platform/user/edit_view.h"

#include <algorithm>

#include "platform/user/control_state.h"
#include "platform/user/controls.h"
#include "platform/user/paint.h"
#include "platform/user/scrolling.h"
#include "platform/user/text_direction.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

// TextRect insets the left, top and right edges by this, but not the bottom.
constexpr LONG kMargin = 1;  // between the client edge and the text

// The text as shown: password characters in a single-line password edit.
std::u16string Shown(HWND edit, const EditState& state) {
  std::u16string text = EditText(edit);
  // Each UTF-16 unit becomes one password character, so the lengths and indices still match the
  // real text; a multi-line edit shows its real text even when it has a password character.
  if (state.passwordChar && !IsMultiLine(edit)) text.assign(text.size(), state.passwordChar);
  return text;
}

RECT TextRect(HWND edit) {
  RECT r{};
  GetClientRect(edit, &r);
  // The bottom keeps the client edge, so a last row that is only partly in view can still be
  // drawn.
  return RECT{r.left + kMargin, r.top + kMargin, r.right - kMargin, r.bottom};
}

int LineCount(HWND edit, EditState& state) { return static_cast<int>(EditLines(edit, state).size()); }

// Where a line of that width begins in the text area.
LONG LineLeft(const RECT& area, DWORD style, const TextDirection& direction, LONG width) {
  LONG room = area.right - area.left;
  // ES_CENTER is tested first, so it wins over right-to-left. With room 100 and width 40, a
  // centred line starts 30 in; a right-aligned or right-to-left line starts 60 in. The offset goes
  // negative when the line is wider than the room.
  return area.left + ((style & ES_CENTER) ? (room - width) / 2 : (style & ES_RIGHT) || direction.right ? room - width : 0);
}

}  // namespace

DWORD EditStyle(HWND edit) { return static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE)); }

bool IsMultiLine(HWND edit) { return EditStyle(edit) & ES_MULTILINE; }

std::u16string EditText(HWND edit) {
  // Read under the window table's lock; an unknown handle gives an empty string.
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(edit);
  return window ? window->text : std::u16string();
}

// Measured again when the text, the width or the font changed.
const std::vector<EditLine>& EditLines(HWND edit, EditState& state) {
  std::u16string text = Shown(edit, state);
  RECT r = TextRect(edit);
  DWORD style = EditStyle(edit);
  bool multi = style & ES_MULTILINE;
  bool wrap = multi && !(style & (ES_AUTOHSCROLL | WS_HSCROLL));
  EditLayout& layout = state.layout;
  // A built layout holds at least one line, so an empty list marks a layout that was never built,
  // and it cannot match by chance.
  if (layout.text == text && layout.width == r.right - r.left && layout.font == state.font && layout.wrap == wrap &&
      !layout.lines.empty())
    return layout.lines;
  // The key is stored before the lines are built, so the next call can compare against the new
  // inputs.
  layout = EditLayout{text, r.right - r.left, state.font, wrap, {}};
  if (!multi) {
    // A single-line edit is one line over the whole text, CR LF included, and needs no measuring.
    layout.lines.push_back(EditLine{0, text.size()});
    return layout.lines;
  }
  // Widths are measured on a memory DC with the control's font selected; the old font is restored
  // and the DC deleted afterwards.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  layout.lines = BreakLines(text, wrap, layout.width, [&](std::size_t start, std::size_t length) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str() + start, static_cast<int>(length), &size);
    return size.cx;
  });
  SelectObject(dc, old);
  DeleteDC(dc);
  return layout.lines;
}

int EditPage(HWND edit, const EditState& state) {
  RECT r = TextRect(edit);
  return std::max<int>((r.bottom - r.top) / LineHeightOf(state.font), 1);
}

void UpdateEditView(HWND edit, EditState& state) {
  if (!IsMultiLine(edit)) return;
  int count = LineCount(edit, state), page = EditPage(edit, state);
  // Keeps the view within [0, count - page]: with 25 lines and a page of 6, the first line is at
  // most 19; with fewer lines than a page, it is 0.
  state.firstLine = std::clamp(state.firstLine, 0, std::max(count - page, 0));
  if (EditStyle(edit) & WS_VSCROLL) ShowLines(edit, SB_VERT, count, page, state.firstLine, true);
  InvalidateRect(edit, nullptr, TRUE);
}

// No range check is done here; UpdateEditView clamps the value, so callers may pass any line.
void ScrollEditTo(HWND edit, EditState& state, int firstLine) {
  state.firstLine = firstLine;
  UpdateEditView(edit, state);
}

void ScrollCaretIntoView(HWND edit, EditState& state) {
  if (!IsMultiLine(edit)) return;
  int line = static_cast<int>(LineOf(EditLines(edit, state), state.caret)), page = EditPage(edit, state);
  ScrollEditTo(edit, state, std::clamp(state.firstLine, line - page + 1, line));
}

// The lines in view, with the selection shown while the control has the
// focus (or always with ES_NOHIDESEL).
void PaintEdit(HWND edit, EditState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(edit, &paint);
  RECT r{};
  GetClientRect(edit, &r);
  DWORD style = EditStyle(edit);
  bool enabled = IsWindowEnabled(edit);
  // Read-only and disabled edits ask their parent for the static colours. Nothing is filled when
  // the parent gives no brush.
  HBRUSH background = ParentColors(edit, dc, (style & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  if (background) FillRect(dc, &r, background);
  const auto& lines = EditLines(edit, state);
  const std::u16string& text = state.layout.text;
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(state.font));
  SetBkMode(dc, TRANSPARENT);
  // The ink is read after ParentColors, so a colour the parent set on the DC is used.
  COLORREF ink = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  RECT area = TextRect(edit);
  TextDirection direction = TextDirectionOf(edit);
  UINT reading = direction.rtlReading ? DT_RTLREADING : 0;
  // Characters of right-to-left text do not stand in their order: no band is drawn there.
  bool showSelection = state.HasSelection() && (GetFocus() == edit || (style & ES_NOHIDESEL)) && !reading;
  auto extent = [&](std::size_t start, std::size_t length) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str() + start, static_cast<int>(length), &size);
    return size.cx;
  };
  for (std::size_t i = static_cast<std::size_t>(state.firstLine); i < lines.size(); ++i) {
    // Rows are spaced by the font's tmHeight, starting at firstLine; the loop stops at the first
    // row whose top reaches the client bottom.
    LONG top = area.top + static_cast<LONG>(i - static_cast<std::size_t>(state.firstLine)) * metrics.tmHeight;
    if (top >= r.bottom) break;
    const EditLine& line = lines[i];
    LONG left = LineLeft(area, style, direction, extent(line.start, line.length));
    RECT place{left, top, area.right, r.bottom};
    SetTextColor(dc, ink);
    DrawTextW(dc, text.c_str() + line.start, static_cast<int>(line.length), &place, DT_NOPREFIX | DT_SINGLELINE | DT_LEFT | reading);
    // Clips the selection to this line; when from >= to, nothing of it lies here.
    std::size_t from = std::max(state.SelStart(), line.start), to = std::min(state.SelEnd(), line.start + line.length);
    if (!showSelection || from >= to) continue;
    // The band begins after the width of the characters before the selection. The selected text is
    // then drawn again, in highlight colours, over the band.
    LONG x = left + extent(line.start, from - line.start);
    RECT band{x, top, x + extent(from, to - from), top + metrics.tmHeight};
    FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    DrawTextW(dc, text.c_str() + from, static_cast<int>(to - from), &band, DT_NOPREFIX | DT_SINGLELINE);
  }
  SelectObject(dc, oldFont);
  EndPaint(edit, &paint);
}

std::size_t CharFromPoint(HWND edit, EditState& state, POINT at) {
  const auto& lines = EditLines(edit, state);
  const std::u16string& text = state.layout.text;
  RECT area = TextRect(edit);
  // The row comes from y, counted from the text top and offset by firstLine. It is clamped, so a
  // point above or below the text hits the first or the last line.
  int row = state.firstLine + static_cast<int>((at.y - area.top) / LineHeightOf(state.font));
  const EditLine& line = lines[static_cast<std::size_t>(std::clamp(row, 0, static_cast<int>(lines.size()) - 1))];
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  auto extent = [&](std::size_t length) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str() + line.start, static_cast<int>(length), &size);
    return size.cx;
  };
  // x is made relative to where the line starts, aligned the same way as in painting.
  LONG x = at.x - LineLeft(area, EditStyle(edit), TextDirectionOf(edit), extent(line.length));
  // The boundary nearest to the point: past a character's middle is after it.
  std::size_t count = 0;
  // With widths of 8 per character and x = 5, the first middle is 4, so count moves to 1; the next
  // middle is 12 and the loop stops, giving start + 1. A point past the end gives the line's
  // length.
  for (LONG before = 0; count < line.length; ++count) {
    LONG after = extent(count + 1);
    if (x < (before + after) / 2) break;
    before = after;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return line.start + count;
}

std::optional<LRESULT> EditLineMessage(HWND edit, EditState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  bool multi = IsMultiLine(edit);
  // A negative index stands for the caret or the selection start.
  auto index = static_cast<INT>(wParam);
  switch (message) {
    case EM_GETLINECOUNT: return LineCount(edit, state);
    case EM_LINEFROMCHAR:
      return static_cast<LRESULT>(LineOf(EditLines(edit, state), index < 0 ? state.SelStart() : static_cast<std::size_t>(index)));
    case EM_LINEINDEX: {
      const auto& lines = EditLines(edit, state);
      std::size_t line = index < 0 ? LineOf(lines, state.caret) : static_cast<std::size_t>(index);
      // A line number past the last line gives -1.
      return line < lines.size() ? static_cast<LRESULT>(lines[line].start) : -1;
    }
    case EM_LINELENGTH: {
      const auto& lines = EditLines(edit, state);
      std::size_t at = index < 0 ? state.caret : static_cast<std::size_t>(index);
      // Here the index is a character index. One past the end of the text gives 0.
      return at > state.layout.text.size() ? 0 : static_cast<LRESULT>(lines[LineOf(lines, at)].length);
    }
    // A single-line edit always reports 0.
    case EM_GETFIRSTVISIBLELINE: return multi ? state.firstLine : 0;
    case EM_LINESCROLL:
      if (!multi) return FALSE;
      // lParam lines are added to the current first line; the clamp in UpdateEditView keeps the
      // result in range, and wParam is unused.
      ScrollEditTo(edit, state, state.firstLine + static_cast<int>(lParam));
      return TRUE;
    case EM_SCROLL: {
      // Only the codes from SB_LINEUP to SB_PAGEDOWN (0 to 3) are taken. The low word of the
      // result holds the lines moved, cast to WORD, and the high word holds TRUE.
      if (!multi || wParam > SB_PAGEDOWN) return FALSE;
      int before = state.firstLine;
      ScrollEditTo(edit, state, *LineScrollTarget(static_cast<WORD>(wParam), 0, before, LineCount(edit, state), EditPage(edit, state)));
      return MAKELONG(static_cast<WORD>(state.firstLine - before), TRUE);
    }
    case EM_SCROLLCARET:
      ScrollCaretIntoView(edit, state);
      return TRUE;
    case WM_VSCROLL: {
      if (!multi) return 0;
      // The thumb position comes in the high word. When there is no target, the parent gets no
      // EN_VSCROLL and nothing scrolls; when there is one, the parent hears EN_VSCROLL before the
      // view moves.
      auto target = LineScrollTarget(LOWORD(wParam), HIWORD(wParam), state.firstLine, LineCount(edit, state), EditPage(edit, state));
      if (!target) return 0;
      NotifyParent(edit, EN_VSCROLL);
      ScrollEditTo(edit, state, *target);
      return 0;
    }
    default: return std::nullopt;
  }
}

}  // namespace korla::user
