/*
 * Implements the dialog control wrappers used by the driver's pages. Attach records the dialog,
 * the identifier and the window, and every later call uses them through window() and dialog().
 * EditControl and IntegerEdit check typed text against the bounds, length and sign given by
 * Configure, and keep the last accepted text in lastValid_ to fall back on. CheckButton and
 * RadioGroup pass enable and check states on to the controls added to them, and IntegerSpin reads
 * and rewrites its bound IntegerEdit. Attach must run before anything that touches the window, and
 * Configure before the checks, or the bounds stay zero.
 */
#include "ui/pages/dlg_controls.h"

#include <string>

#include "platform/kernel/text.h"
#include "ui/pages/name_text.h"

namespace korla::ui {
namespace {

// Size of the text buffers: GetWindowTextW keeps at most 259 characters plus the terminator.
constexpr int kTextChars = 260;

// Sets the mouse pointer where it already is, so that the pointer shows again
// after a refused keystroke.
void KeepPointer() {
  POINT point{};
  if (GetCursorPos(&point)) SetCursorPos(point.x, point.y);
}

// Truncates toward zero, so 399.9 gives 399. Callers add a small amount to a bound first, so a
// float stored just under a whole number still gives that number.
int Truncated(double value) { return static_cast<int>(value); }

}  // namespace

HWND DlgControl::Attach(HWND dialog, UINT id) {
  dialog_ = dialog;
  id_ = id;
  // GetDlgItem answers null for an identifier the dialog lacks; window() then stays null for every
  // later call.
  window_ = GetDlgItem(dialog, static_cast<int>(id));
  return window_;
}

void DlgControl::Enable(bool enable) { EnableWindow(window_, enable); }

void EditControl::Configure(float minimum, float maximum, int decimals, int maxLength, bool isSigned) {
  minimum_ = minimum;
  maximum_ = maximum;
  decimals_ = decimals;
  maxLength_ = maxLength;
  signed_ = isSigned;
}

std::u16string EditControl::Text() const {
  WCHAR buffer[kTextChars] = {};
  const int length = GetWindowTextW(window(), buffer, kTextChars);
  // A zero or failed read gives an empty string rather than a negative length.
  return std::u16string(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

void EditControl::SetText(const std::u16string& text) const { SetWindowTextW(window(), text.c_str()); }

void EditControl::RefocusInPlace() const {
  SetFocus(window());
  KeepPointer();
}

bool EditControl::RefuseOverlong(const std::u16string& text) const {
  // With maxLength_ 3, "100" passes and "1000" is refused.
  if (static_cast<int>(text.size()) <= maxLength_) return false;
  // With nothing accepted yet there is no text to restore, so EM_UNDO takes back the edit's last
  // change instead.
  if (lastValid_.empty())
    SendMessageW(window(), EM_UNDO, 0, 0);
  else
    SetText(lastValid_);
  RefocusInPlace();
  return true;
}

bool IntegerEdit::SyntaxFits(const std::u16string& text) const {
  return signed_ ? text != u"-" && IsSignedIntegerText(text) : IsDigitText(text);
}

// Runs when the edit loses the focus. Only an empty or overlong text, or a text of the wrong
// syntax, answers -1, and the focus goes back to the edit. A text of blanks alone gets lastValid_
// back, and a number outside the bounds is replaced by the nearer bound.
int IntegerEdit::CheckRange() {
  std::u16string text = Text();
  if (text.empty() || static_cast<int>(text.size()) > maxLength_) {
    SetFocus(window());
    SendMessageW(window(), EM_UNDO, 0, 0);
    return -1;
  }
  TrimBlanks(text);
  if (text.empty()) {
    SetText(lastValid_);
    return 1;
  }
  if (!SyntaxFits(text)) {
    SetFocus(window());
    return -1;
  }
  // With bounds 24.99999 and 400, "10" is below the minimum and becomes Truncated(25.00009) = 25,
  // while "500" becomes 400.
  const float value = static_cast<float>(std::stol(text::Utf16ToUtf8(text)));
  if (value < minimum_)
    SetValue(Truncated(minimum_ + 0.0001));
  else if (value > maximum_)
    SetValue(Truncated(maximum_));
  return 1;
}

// Runs on every change of the text. Empty, overlong, blank-only and badly formed texts answer -1.
// A lone minus sign on a signed edit is let through so that a negative number can be started. Only
// texts that end this check normally become lastValid_.
int IntegerEdit::CheckTyping() {
  std::u16string text = Text();
  if (text.empty()) return -1;
  if (RefuseOverlong(text)) return -1;
  TrimBlanks(text);
  if (text.empty()) return -1;
  if (signed_ && text == u"-") return 1;
  // Restores the last accepted text and selects all of it, so the next keystroke replaces it.
  if (!SyntaxFits(text)) {
    SetText(lastValid_);
    SetFocus(window());
    SendMessageW(window(), EM_SETSEL, 0, -1);
    KeepPointer();
    return -1;
  }
  // Digits only, at most the length: the number fits an int.
  const long value = std::stol(text::Utf16ToUtf8(text));
  const float number = static_cast<float>(value);
  // A value of 0 is left as typed even when it is below the minimum.
  if ((number < minimum_ || number > maximum_) && value != 0) {
    // widest is the digit count of the maximum: for 400 it is 3.
    const int widest = static_cast<int>(std::to_string(Truncated(maximum_ + 0.0001)).size());
    // With bounds 25 and 400, a typed "3" is kept, because it may still grow to "30", but it does
    // not become lastValid_. A three-digit "500" is clamped to 400.
    if (minimum_ > 0 && static_cast<int>(text.size()) < widest) return 1;  // leading digits of a number in range
    if (number >= maximum_)
      SetValue(Truncated(maximum_));
    else
      SetValue(Truncated(minimum_ > 0 ? minimum_ + 0.00001 : minimum_ - 0.00001));
  }
  // lastValid_ holds the trimmed text.
  lastValid_ = text;
  return 1;
}

// Also refuses inner spaces, a bare minus sign, more decimals than decimals_ and texts over ten
// characters. `value` is written only when the answer is 1.
int IntegerEdit::ParseValue(int* value, std::u16string& text) const {
  TrimBlanks(text);
  if (text.empty() || text.find(u' ') != std::u16string::npos || !SyntaxFits(text) || text == u"-" ||
      CountDecimals(text) > decimals_ || static_cast<int>(text.size()) > 10)
    return -1;
  *value = static_cast<int>(std::stol(text::Utf16ToUtf8(text)));
  return 1;
}

void IntegerEdit::SetValue(int value) const { SetText(text::Utf8ToUtf16(std::to_string(value))); }

void CheckButton::Enable(bool enable) {
  for (DlgControl* dependent : dependents_) dependent->Enable(enable);
  DlgControl::Enable(enable);
}

bool CheckButton::Select(UINT value) {
  // A value naming another button leaves this button's check alone but still disables its
  // dependents.
  const bool chosen = value == id();
  if (chosen) SetChecked(true);
  for (DlgControl* dependent : dependents_) dependent->Enable(chosen);
  return chosen;
}

void CheckButton::SetChecked(bool checked) {
  // Returns early when the state already matches, so the dependents switch only on a real change.
  if ((IsDlgButtonChecked(dialog(), static_cast<int>(id())) == BST_CHECKED) == checked) return;
  CheckDlgButton(dialog(), static_cast<int>(id()), checked ? BST_CHECKED : BST_UNCHECKED);
  for (DlgControl* dependent : dependents_) dependent->Enable(checked);
}

void CheckButton::AddDependent(DlgControl* control) {
  if (control) dependents_.push_back(control);
}

void RadioGroup::Enable(bool enable) {
  for (CheckButton* member : members_) member->Enable(enable);
}

void RadioGroup::Select(UINT value) {
  // Each member goes through SetChecked, so the members whose state changes also switch their
  // dependents.
  for (CheckButton* member : members_) member->SetChecked(member->id() == value);
}

void RadioGroup::Add(CheckButton* member) {
  if (member) members_.push_back(member);
}

void IntegerSpin::Bind(IntegerEdit* edit) {
  edit_ = edit;
  // The single acceleration entry is 200 seconds long with a step of 1, so holding an arrow never
  // steps faster.
  UDACCEL never{200, 1};
  SendMessageW(window(), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&never));
}

// Reads the edit's current text, not lastValid_. A text ParseValue refuses, or a step outside
// [minimum, maximum], answers false and leaves the edit alone. For example, 400 shown with a
// maximum of 400 cannot step up.
bool IntegerSpin::Step(bool up) {
  if (!edit_) return false;
  WCHAR buffer[kTextChars] = {};
  GetWindowTextW(edit_->window(), buffer, kTextChars);
  std::u16string text(buffer);
  int value = 0;
  if (edit_->ParseValue(&value, text) != 1) return false;
  const int next = up ? value + 1 : value - 1;
  if (static_cast<float>(next) < edit_->minimum() || static_cast<float>(next) > edit_->maximum()) return false;
  edit_->SetValue(next);
  // Puts the caret after the last character of the new number.
  SendMessageW(edit_->window(), EM_SETSEL, 0x7FFF, 0x7FFF);
  return true;
}

}  // namespace korla::ui
