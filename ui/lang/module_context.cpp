#include "ui/lang/module_context.h"

#include <atomic>

#include "ui/lang/driver_module.h"

namespace korla::ui {
namespace {

// Made on the first call that needs it; a failure is tried again next time.
std::atomic<HANDLE> g_context{INVALID_HANDLE_VALUE};

HANDLE ModuleContext() {
  HANDLE context = g_context;
  if (context != INVALID_HANDLE_VALUE) return context;
  ACTCTXW request{sizeof(ACTCTXW), ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID, nullptr, 0, 0,
                  nullptr, MAKEINTRESOURCEW(ISOLATIONAWARE_MANIFEST_RESOURCE_ID), nullptr, DriverModuleHandle()};
  context = CreateActCtxW(&request);
  if (context == INVALID_HANDLE_VALUE) return context;
  HANDLE expected = INVALID_HANDLE_VALUE;
  if (!g_context.compare_exchange_strong(expected, context)) {
    ReleaseActCtx(context);  // another thread made it first
    return expected;
  }
  return context;
}

}  // namespace

ModuleContextScope::ModuleContextScope() {
  HANDLE context = ModuleContext();
  active_ = context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie_);
}

ModuleContextScope::~ModuleContextScope() {
  if (!active_) return;
  const DWORD error = GetLastError();
  DeactivateActCtx(0, cookie_);
  SetLastError(error);
}

BOOL InitCommonControlsInContext(DWORD classes) {
  ModuleContextScope scope;
  if (!scope.active()) return FALSE;
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), classes};
  return InitCommonControlsEx(&init);
}

HMODULE LoadLibraryInContext(LPCWSTR path) {
  ModuleContextScope scope;
  return scope.active() ? LoadLibraryW(path) : nullptr;
}

HWND CreateWindowInContext(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                           int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  ModuleContextScope scope;
  return scope.active() ? CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu,
                                          instance, param)
                        : nullptr;
}

void ReleaseModuleContext() {
  HANDLE context = g_context.exchange(INVALID_HANDLE_VALUE);
  if (context != INVALID_HANDLE_VALUE) ReleaseActCtx(context);
}

}  // namespace korla::ui
