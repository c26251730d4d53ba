/*
 * Reads an edit's window text as a UTF-16 string of at most 260 characters. TextEdit trims it and
 * checks its length against its limit; PlainEdit returns it untrimmed and its check always answers
 * 0.
 */
#include "ui/pages/watermark_edits.h"

#include "ui/pages/name_text.h"

namespace korla::ui {
namespace {

constexpr int kTextChars = 260;

std::u16string WindowText(HWND window) {
  WCHAR buffer[kTextChars + 1] = {};
  const int length = GetWindowTextW(window, buffer, kTextChars + 1);
  // GetWindowTextW returns 0 for an empty window or a failure, which gives an empty string.
  return std::u16string(buffer, static_cast<std::size_t>(length > 0 ? std::min(length, kTextChars) : 0));
}

}  // namespace

int TextEdit::Check() {
  const std::u16string text = GetText();
  // E.g. with a limit of 16, a trimmed text of 17 characters or an empty one moves the focus to
  // the edit and answers -1.
  if (!text.empty() && static_cast<int>(text.size()) <= limit_) return 1;
  SetFocus(window());
  return -1;
}

std::u16string TextEdit::GetText() const {
  std::u16string text = WindowText(window());
  TrimBlanks(text);
  return text;
}

void TextEdit::SetText(const std::u16string& text) const { SetWindowTextW(window(), text.c_str()); }

std::u16string PlainEdit::GetText() const { return WindowText(window()); }

}  // namespace korla::ui
