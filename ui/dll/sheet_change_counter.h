// Counts the PSM_CHANGED and PSM_UNCHANGED messages the pages send to their
// sheet, by subclassing the sheet window as a program would; the sheet's own
// procedure still handles each one.
#pragma once

#include <atomic>

#include "platform/win32.h"

namespace korla::ui::testing {

class SheetChangeCounter {
 public:
  explicit SheetChangeCounter(HWND sheet) : sheet_(sheet) {
    changed_ = unchanged_ = 0;
    original_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Counting)));
  }
  ~SheetChangeCounter() {
    if (IsWindow(sheet_)) SetWindowLongPtrW(sheet_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_.load()));
  }
  SheetChangeCounter(const SheetChangeCounter&) = delete;
  SheetChangeCounter& operator=(const SheetChangeCounter&) = delete;

  int changed() const { return changed_; }
  int unchanged() const { return unchanged_; }

 private:
  static LRESULT CALLBACK Counting(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PSM_CHANGED) ++changed_;
    if (message == PSM_UNCHANGED) ++unchanged_;
    return CallWindowProcW(original_, window, message, wParam, lParam);
  }

  HWND sheet_;
  // One sheet is counted at a time.
  static inline std::atomic<int> changed_{0}, unchanged_{0};
  static inline std::atomic<WNDPROC> original_{nullptr};
};

}  // namespace korla::ui::testing
