// The size edits of the custom paper dialog: numbers with a fixed count of
// decimals within limits, read and shown with the language's decimal comma,
// and the spin that steps them by their last decimal.
#pragma once

#include <optional>
#include <string>

#include "platform/win32.h"
#include "ui/pages/dlg_controls.h"

namespace korla::ui {

// A decimal text as typed: digits with at most one point, not first; at most
// `decimals` decimals (counted after the language's separator); empty reads
// 0. The number plus 0.00001 in single precision, or nullopt.
std::optional<float> ReadDecimalText(std::u16string text, int decimals, bool decimalComma);
// A decimal text's number (after TrimBlanks), whatever its decimals.
std::optional<double> ReadDecimalNumber(std::u16string text);
// `value` with `decimals` decimals, the point a comma when the language
// uses the decimal comma.
std::u16string FormatDecimal(double value, int decimals, bool decimalComma);

class DecimalEdit : public EditControl {
 public:
  void SetValue(double value) const;
  // The edit's number; nullopt when the text is no number of the edit.
  std::optional<float> GetValue() const;
  // The check on every change: a refused text gives back the last valid one.
  int CheckTyping();
  // When the edit loses the focus: a number beyond a limit becomes the limit.
  int CheckRange() override;
  int decimals() const { return decimals_; }

 private:
  void Refuse();
};

class DecimalSpin : public DlgControl {
 public:
  // Binds the spin to the edit; the spin never speeds up.
  void Bind(DecimalEdit* edit);
  // Steps the edit by its last decimal; false when the step would leave the
  // limits.
  bool Step(bool up);

 private:
  DecimalEdit* edit_ = nullptr;
};

}  // namespace korla::ui
