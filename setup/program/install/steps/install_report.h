// How the install sequence reports to the page that runs it: the progress it
// reached, its end, and a fatal failure that ends the installation. The page
// implements it; the sequence knows no page.
#pragma once

#include "platform/win32.h"

class InstallReport {
 public:
  // A percentage the sequence reached.
  virtual void PostProgress(int percent) = 0;
  // The sequence ran to its end.
  virtual void PostFinished() = 0;
  // A fatal message owned by the page's window; the process then ends with
  // exit code 1.
  [[noreturn]] void ExitWithMessage(LPCWSTR text, LPCWSTR caption, UINT type) {
    ShowFatalMessage(text, caption, type);
    ExitProcess(1);
  }
  // The window that owns a step's own fatal messages (the folder copy's).
  virtual HWND MessageOwner() const = 0;

 protected:
  ~InstallReport() = default;
  // Shows a fatal message and returns once the person has closed it.
  virtual void ShowFatalMessage(LPCWSTR text, LPCWSTR caption, UINT type) = 0;
};
