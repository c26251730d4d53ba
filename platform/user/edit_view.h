// What an edit control keeps and shows: its selection and undo record, the
// lines its text is broken into, the first line in view and its vertical
// scroll bar, and its painting. The text itself is the window's text.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/edit_lines.h"
#include "platform/user/user_types.h"

namespace korla::user {

// What undo puts back: the text removed at `at` in place of the `inserted`
// characters there now.
struct UndoRecord {
  std::size_t at = 0;
  std::size_t inserted = 0;
  std::u16string removed;
  bool typing = false;  // characters typed next to it join it
};

// The lines of the text as last measured, with what they were measured for.
struct EditLayout {
  std::u16string text;  // as shown: a single-line password edit's is its password characters
  LONG width = -1;
  HFONT font = nullptr;
  bool wrap = false;
  std::vector<EditLine> lines;
};

struct EditState {
  std::size_t limit = 0;  // 0: not set yet
  WCHAR passwordChar = 0;
  std::size_t anchor = 0;  // where the selection was begun
  std::size_t caret = 0;   // where it ends
  bool modified = false;
  std::optional<UndoRecord> undo;
  HFONT font = nullptr;
  int firstLine = 0;  // of a multi-line edit
  EditLayout layout;

  std::size_t SelStart() const { return std::min(anchor, caret); }
  std::size_t SelEnd() const { return std::max(anchor, caret); }
  bool HasSelection() const { return anchor != caret; }
  void Select(std::size_t from, std::size_t to) {
    anchor = from;
    caret = to;
  }
};

DWORD EditStyle(HWND edit);
bool IsMultiLine(HWND edit);
std::u16string EditText(HWND edit);

// The lines as the edit shows them now: one for a single-line edit.
const std::vector<EditLine>& EditLines(HWND edit, EditState& state);
// Whole lines that fit in the client area, at least one.
int EditPage(HWND edit, const EditState& state);

// Keeps the first line where a page still fits and the scroll bar in step.
void UpdateEditView(HWND edit, EditState& state);
void ScrollEditTo(HWND edit, EditState& state, int firstLine);
void ScrollCaretIntoView(HWND edit, EditState& state);

void PaintEdit(HWND edit, EditState& state);

// The character boundary nearest to a point of the client area.
std::size_t CharFromPoint(HWND edit, EditState& state, POINT at);

// Answers the messages about lines and scrolling; nullopt for the others.
std::optional<LRESULT> EditLineMessage(HWND edit, EditState& state, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korla::user
