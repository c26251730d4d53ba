/*
 * Reads, checks and writes the decimal texts of the size edits and steps them with a spin.
 * ReadDecimalText is the one parser: it trims, refuses spaces, turns a decimal comma into a point,
 * checks the syntax and the count of decimals, then converts. DecimalEdit uses it while the user
 * types, on the way to a value and when the focus leaves; DecimalSpin reads its bound edit, adds
 * one unit of the last decimal and writes the value back through FormatDecimal.
 */
#include "ui/pages/decimal_edit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/kernel/text.h"
#include "ui/lang/language_table.h"
#include "ui/pages/name_text.h"

namespace korla::ui {
namespace {

// Added to every read number, so "2.5" reads as 2.50001f; a text equal to the minimum then does
// not fall below it in the range check.
constexpr float kReadMargin = 0.00001f;
// The value a spin steps from when its edit holds no readable number.
constexpr float kUnreadable = 0.001f;

bool HoldsSpace(const std::u16string& text) { return text.find(u' ') != std::u16string::npos; }

// Digits with at most one point, not beginning with one.
bool IsDecimalSyntax(const std::u16string& text) {
  // An empty text passes and later reads as 0.
  if (!text.empty() && text.front() == u'.') return false;
  int points = 0;
  for (char16_t c : text) {
    if (c == u'.')
      ++points;
    else if (c < u'0' || c > u'9')
      return false;
  }
  return points <= 1;
}

// Lets a decimal-comma text go through the point syntax check and strtod: "12,5" becomes "12.5".
std::u16string WithPoints(std::u16string text) {
  std::replace(text.begin(), text.end(), u',', u'.');
  return text;
}

// Characters after the language's first decimal separator, as typed.
int DecimalsTyped(const std::u16string& text, bool decimalComma) {
  // Counts on the text as typed, so in a comma language "12,345" gives 3; a separator in first
  // place counts as none.
  const auto separator = text.find(decimalComma ? u',' : u'.');
  if (separator == std::u16string::npos || separator == 0) return 0;
  return static_cast<int>(text.size() - separator - 1);
}

double NumberOf(const std::u16string& pointed) {
  return pointed.empty() ? 0.0 : std::strtod(text::Utf16ToUtf8(pointed).c_str(), nullptr);
}

}  // namespace

std::optional<float> ReadDecimalText(std::u16string text, int decimals, bool decimalComma) {
  TrimBlanks(text);
  if (HoldsSpace(text)) return std::nullopt;
  const std::u16string pointed = decimalComma ? WithPoints(text) : text;
  // The decimals are counted on the unconverted text, so in a comma language a point is not taken
  // as a separator here.
  if (!IsDecimalSyntax(pointed) || DecimalsTyped(text, decimalComma) > decimals) return std::nullopt;
  return static_cast<float>(NumberOf(pointed)) + kReadMargin;
}

std::optional<double> ReadDecimalNumber(std::u16string text) {
  TrimBlanks(text);
  if (HoldsSpace(text) || !IsDecimalSyntax(text)) return std::nullopt;
  return NumberOf(text);
}

std::u16string FormatDecimal(double value, int decimals, bool decimalComma) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::u16string text = text::Utf8ToUtf16(buffer);
  if (decimalComma) std::replace(text.begin(), text.end(), u'.', u',');
  return text;
}

void DecimalEdit::SetValue(double value) const { SetText(FormatDecimal(value, decimals_, UsesDecimalComma())); }

std::optional<float> DecimalEdit::GetValue() const {
  std::u16string text = Text();
  TrimBlanks(text);
  auto value = ReadDecimalText(text, decimals_, UsesDecimalComma());
  // Puts the caret back only for a wrong number; a text with an inner space is left without moving
  // the focus.
  if (!value && !HoldsSpace(text)) SetFocus(window());
  return value;
}

void DecimalEdit::Refuse() {
  SetText(lastValid_);
  SetFocus(window());
  SendMessageW(window(), EM_SETSEL, 0, -1);
}

int DecimalEdit::CheckTyping() {
  std::u16string text = Text();
  // Returns -1 for refused text and 1 for accepted text; the accepted text, trimmed, becomes what
  // a later refusal restores.
  if (RefuseOverlong(text)) return -1;
  TrimBlanks(text);
  const bool comma = UsesDecimalComma();
  // A comma language refuses a typed point, although ReadDecimalText alone would accept it as a
  // separator.
  if (HoldsSpace(text) || (comma && text.find(u'.') != std::u16string::npos) ||
      !ReadDecimalText(text, decimals_, comma)) {
    Refuse();
    return -1;
  }
  lastValid_ = text;
  return 1;
}

int DecimalEdit::CheckRange() {
  std::u16string text = Text();
  // An emptied edit is undone to its previous text rather than read as 0.
  if (text.empty()) {
    SendMessageW(window(), EM_UNDO, 0, 0);
    return 1;
  }
  TrimBlanks(text);
  const bool comma = UsesDecimalComma();
  const std::u16string pointed = comma ? WithPoints(text) : text;
  if (HoldsSpace(text) || !IsDecimalSyntax(pointed)) {
    SetFocus(window());
    SendMessageW(window(), EM_UNDO, 0, 0);
    return -1;
  }
  // Too many decimals keeps the text and only returns the focus, unlike bad syntax, which is also
  // undone.
  if (DecimalsTyped(text, comma) > decimals_) {
    SetFocus(window());
    return -1;
  }
  const float value = static_cast<float>(NumberOf(pointed)) + kReadMargin;
  // Out-of-range numbers are replaced by the limit itself, formatted with the edit's decimals.
  if (value > maximum_) SetValue(maximum_);
  if (value < minimum_) SetValue(minimum_);
  return 1;
}

void DecimalSpin::Bind(DecimalEdit* edit) {
  edit_ = edit;
  // A single acceleration entry with an increment of 1, so holding the arrow does not enlarge the
  // step.
  UDACCEL never{200, 1};
  SendMessageW(window(), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&never));
}

bool DecimalSpin::Step(bool up) {
  if (!edit_) return false;
  float step = 1.0f;
  // One unit of the last decimal: 2 decimals give 0.01.
  for (int i = 0; i < edit_->decimals(); ++i) step *= 0.1f;
  const float value = edit_->GetValue().value_or(kUnreadable);
  const float next = up ? value + step : value - step;
  // A step past a limit leaves the edit as it is.
  if (next < edit_->minimum() || next > edit_->maximum()) return false;
  edit_->SetValue(next);
  // Puts the caret after the new text.
  SendMessageW(edit_->window(), EM_SETSEL, 0x7FFF, 0x7FFF);
  return true;
}

}  // namespace korla::ui
