// The window functions on windows of other processes, through their channels.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace korla::user::remote {

struct WindowInfo {
  HWND handle = nullptr;
  DWORD processId = 0;
  DWORD threadId = 0;
  std::u16string className;
  std::u16string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  bool visible = false;  // the window and all its parents
  bool enabled = false;
  RECT rect{};  // the window's rectangle on the screen
};

// The process that owns a window of another process, or 0 for windows of
// this process and handles nobody made.
DWORD OwnerOf(HWND window);

std::optional<WindowInfo> Info(HWND window);
// Top-level windows of the other processes.
std::vector<WindowInfo> TopLevelWindows();

// Each sets the last error as the local function would when it fails.
bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeout, LRESULT* result);
bool Post(DWORD processId, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL Show(HWND window, int command);
BOOL SetPosition(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL SetForeground(HWND window);
HANDLE GetProperty(HWND window, LPCWSTR name);

}  // namespace korla::user::remote
