/*
 * Turns the install sequence's reports into messages posted to the installing window, and shows
 * fatal messages as message boxes owned by it.
 */
#include "setup/program/install/window_install_report.h"

#include "setup/program/shared/language_list.h"
#include "setup/program/shared/window_messages.h"

void WindowInstallReport::PostProgress(int percent) {
  WCHAR text[32];
  // The 32-character buffer is large enough for the longest expected text, "install progress 100",
  // which has 20 characters.
  wsprintfW(text, u"install progress %d", percent);
  OutputDebugStringW(text);
  ::PostMessageW(window_, WM_INSTALL_PROGRESS, kInstallProgress, percent);
}

void WindowInstallReport::PostFinished() { ::PostMessageW(window_, WM_INSTALL_PROGRESS, kInstallFinished, 0); }

void WindowInstallReport::ShowFatalMessage(LPCWSTR text, LPCWSTR caption, UINT type) {
  ::MessageBoxW(window_, text, caption, type | MessageBoxReadingFlags(language_));
}
