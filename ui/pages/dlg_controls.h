// The small control classes of the driver's pages: a control of a dialog,
// numeric edits, radio groups, check buttons that enable other controls, and
// the spin that steps an integer edit.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace korla::ui {

class DlgControl {
 public:
  virtual ~DlgControl() = default;
  // Stores the dialog and identifier and answers the control's window.
  virtual HWND Attach(HWND dialog, UINT id);
  virtual void Enable(bool enable);
  UINT id() const { return id_; }
  HWND window() const { return window_; }
  HWND dialog() const { return dialog_; }

 private:
  UINT id_ = 0;
  HWND window_ = nullptr;
  HWND dialog_ = nullptr;
};

class EditControl : public DlgControl {
 public:
  // The edit's bounds, decimals allowed, maximum length and sign.
  void Configure(float minimum, float maximum, int decimals, int maxLength, bool isSigned);
  // Checked when the edit loses the focus: 1 accepted, -1 refused.
  virtual int CheckRange() { return 1; }
  float minimum() const { return minimum_; }
  float maximum() const { return maximum_; }

 protected:
  std::u16string Text() const;
  void SetText(const std::u16string& text) const;
  // Gives the edit the focus, with the pointer left where it is.
  void RefocusInPlace() const;
  // A text longer than the maximum length: the last valid text comes back
  // (an undo when there is none) and the answer is true.
  bool RefuseOverlong(const std::u16string& text) const;

  float maximum_ = 0;
  float minimum_ = 0;
  int decimals_ = 0;
  int maxLength_ = 0;
  std::u16string lastValid_;
  bool signed_ = false;
};

class IntegerEdit : public EditControl {
 public:
  int CheckRange() override;
  // The check on every change of the text: 1 accepted, -1 refused.
  int CheckTyping();
  // Reads a number from `text` (trimmed in place): 1, or -1 when it is not one.
  int ParseValue(int* value, std::u16string& text) const;
  void SetValue(int value) const;

 private:
  bool SyntaxFits(const std::u16string& text) const;
};

class CheckButton : public DlgControl {
 public:
  // Enables the dependents, then the button.
  void Enable(bool enable) override;
  // Checks the button when `value` is its identifier; enables the dependents
  // as the answer says.
  bool Select(UINT value);
  // Sets the check state when it differs, enabling the dependents with it.
  void SetChecked(bool checked);
  void AddDependent(DlgControl* control);

 private:
  std::vector<DlgControl*> dependents_;
};

class RadioGroup : public DlgControl {
 public:
  void Enable(bool enable) override;
  // Checks the member whose identifier is `value` and clears the others.
  void Select(UINT value);
  void Add(CheckButton* member);

 private:
  std::vector<CheckButton*> members_;
};

// A spin control stepping an integer edit by one within the edit's range.
class IntegerSpin : public DlgControl {
 public:
  // Binds the spin to the edit; the spin never speeds up.
  void Bind(IntegerEdit* edit);
  // Steps the edit up or down; false when it did not move.
  bool Step(bool up);

 private:
  IntegerEdit* edit_ = nullptr;
};

}  // namespace korla::ui
