// The install sequence's report as messages to the window that shows the
// installation: progress and the end are posted to it as
// WM_INSTALL_PROGRESS, and fatal messages are owned by it, read in the
// run's language's direction.
#pragma once

#include <string>
#include <utility>

#include "setup/program/install/steps/install_report.h"

// WM_INSTALL_PROGRESS's wParam.
inline constexpr WPARAM kInstallProgress = 1;  // lParam: percent
inline constexpr WPARAM kInstallFinished = 2;

class WindowInstallReport final : public InstallReport {
 public:
  WindowInstallReport(HWND window, std::u16string language) : window_(window), language_(std::move(language)) {}

  void PostProgress(int percent) override;
  void PostFinished() override;
  HWND MessageOwner() const override { return window_; }

 private:
  void ShowFatalMessage(LPCWSTR text, LPCWSTR caption, UINT type) override;

  HWND window_;
  std::u16string language_;
};
