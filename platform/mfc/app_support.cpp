#include "platform/mfc/app_support.h"

#include "platform/shell/shell_link.h"

BOOL AfxRegisterClass(const WNDCLASSW* windowClass) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(windowClass->hInstance, windowClass->lpszClassName, &existing)) return TRUE;
  return RegisterClassW(windowClass) != 0;
}

BOOL AfxSocketInit(WSADATA* data) {
  WSADATA local{};
  return WSAStartup(MAKEWORD(1, 1), data ? data : &local) == 0;
}

BOOL AfxOleInit() { return SUCCEEDED(CoInitialize(nullptr)); }
