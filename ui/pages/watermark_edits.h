// The editors' text edits: a name or text edit whose check wants 1..limit
// characters after trimming, and the path edit, taken as it is.
#pragma once

#include <string>

#include "ui/pages/dlg_controls.h"

namespace korla::ui {

class TextEdit : public DlgControl {
 public:
  explicit TextEdit(int limit = 64) : limit_(limit) {}
  void SetLimit(int limit) { limit_ = limit; }
  // 1 when the trimmed text has 1..limit characters; else the edit gets the
  // focus and the answer is -1.
  virtual int Check();
  // The window text (at most 260 characters), trimmed.
  virtual std::u16string GetText() const;
  void SetText(const std::u16string& text) const;

 private:
  int limit_;
};

class PlainEdit : public TextEdit {
 public:
  int Check() override { return 0; }
  // The window text untrimmed.
  std::u16string GetText() const override;
};

}  // namespace korla::ui
