/*
 * Filters what is typed into the name and key edits. Printable ASCII and DEL go straight to the
 * default handler. Ctrl+C, Ctrl+V and Ctrl+X run the clipboard commands, after which the whole
 * text is checked with IsShownText. A text holding a character from U+00A0 up is restored, with
 * the caret at its end. Backspace passes only when the text passes, and any other character is
 * dropped.
 */
#include "Aerobind/filtered_edit.h"

#include "Aerobind/my_list_ctrl.h"

namespace aerobind {
namespace {

constexpr UINT kCtrlC = 3, kCtrlV = 22, kCtrlX = 24, kBackspace = 8;

CString TextOf(const CEdit& edit) {
  CString text;
  edit.GetWindowText(text);
  return text;
}

}  // namespace

void FilterEditChar(CEdit& edit, UINT c) {
  const CString before = TextOf(edit);
  // The typed range 0x20 to 0x7F skips the text check, since it can never bring in a character
  // from U+00A0 up.
  if (c >= 0x20 && c <= 0x7F) {
    edit.DefWindowProc(WM_CHAR, c, 0);
    return;
  }
  if (c == kCtrlC) edit.Copy();
  if (c == kCtrlV) edit.Paste();
  if (c == kCtrlX) edit.Cut();
  if (!IsShownText(static_cast<LPCWSTR>(TextOf(edit)))) {
    edit.SetWindowText(before);
    const int end = before.GetLength();
    edit.SetSel(end, end);
    return;
  }
  if (c == kBackspace) edit.DefWindowProc(WM_CHAR, c, 0);
}

BEGIN_MESSAGE_MAP(MySSIDEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

void MySSIDEdit::OnChar(UINT c, UINT, UINT) { FilterEditChar(*this, c); }

BEGIN_MESSAGE_MAP(MyPasswordEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

void MyPasswordEdit::OnChar(UINT c, UINT, UINT) { FilterEditChar(*this, c); }

}  // namespace aerobind
