// The module's own activation context (from its manifest resource 2, which
// asks for the common controls version 6): every call of this DLL that
// initialises the common controls, loads a DLL, runs a modal dialog or
// creates a window runs inside it. When the context cannot be made or
// activated the call is not made and answers failure.
#pragma once

#include "platform/win32.h"

namespace korla::ui {

// Activates the module's context for its lifetime; the last error of the
// wrapped call survives the deactivation.
class ModuleContextScope {
 public:
  ModuleContextScope();
  ~ModuleContextScope();
  ModuleContextScope(const ModuleContextScope&) = delete;
  ModuleContextScope& operator=(const ModuleContextScope&) = delete;
  bool active() const { return active_; }

 private:
  bool active_ = false;
  ULONG_PTR cookie_ = 0;
};

BOOL InitCommonControlsInContext(DWORD classes);
HMODULE LoadLibraryInContext(LPCWSTR path);
HWND CreateWindowInContext(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                           int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

// Releases the module's context (process detach).
void ReleaseModuleContext();

}  // namespace korla::ui
