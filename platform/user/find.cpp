// EnumWindows, EnumChildWindows, EnumThreadWindows, FindWindowW and
// FindWindowExW. Lists are taken before the callbacks run, so a callback may
// create or destroy windows.
#include <algorithm>

#include "platform/kernel/text.h"
#include "platform/resources/resources.h"
#include "platform/user/classes.h"
#include "platform/user/remote.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

std::vector<HWND> TopLevelSnapshot() {
  std::lock_guard guard(TableLock());
  std::vector<HWND> result;
  for (HWND handle : TopLevelWindowsLocked())
    if (auto window = FindWindowLocked(handle); window && !window->messageOnly) result.push_back(handle);
  return result;
}

// Under TableLock(): all descendants, each before its own children.
void DescendantsLocked(const Window& parent, std::vector<HWND>& out) {
  for (HWND child : parent.children) {
    out.push_back(child);
    if (auto window = FindWindowLocked(child)) DescendantsLocked(*window, out);
  }
}

bool Matches(HWND handle, LPCWSTR className, LPCWSTR windowName) {
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  if (!window) return false;
  if (className) {
    bool sameClass = IS_INTRESOURCE(className)
                         ? window->windowClass->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className))
                         : text::EqualsNoCase(window->windowClass->name, text::View(className));
    if (!sameClass) return false;
  }
  return !windowName || text::EqualsNoCase(window->text, text::View(windowName));
}

bool RemoteClassMatches(const remote::WindowInfo& window, LPCWSTR className) {
  if (!IS_INTRESOURCE(className)) return text::EqualsNoCase(window.className, text::View(className));
  return className == WC_DIALOG && window.className == u"#32770";
}

}  // namespace
}  // namespace korla::user

using namespace korla::user;

BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM param) {
  for (HWND handle : TopLevelSnapshot())
    if (!callback(handle, param)) return FALSE;
  for (const auto& window : remote::TopLevelWindows())
    if (!callback(window.handle, param)) return FALSE;
  return TRUE;
}

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param) {
  if (!parent) return EnumWindows(callback, param);
  std::vector<HWND> children;
  {
    std::lock_guard guard(TableLock());
    if (auto window = FindWindowLocked(parent)) DescendantsLocked(*window, children);
  }
  for (HWND child : children)
    if (IsWindow(child) && !callback(child, param)) return FALSE;
  return TRUE;
}

BOOL WINAPI EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM param) {
  std::vector<HWND> windows;
  {
    std::lock_guard guard(TableLock());
    for (HWND handle : TopLevelWindowsLocked())
      if (auto window = FindWindowLocked(handle); window && window->threadId == threadId) windows.push_back(handle);
  }
  for (HWND handle : windows)
    if (!callback(handle, param)) return FALSE;
  return TRUE;
}

HWND WINAPI FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  std::vector<HWND> candidates;
  std::vector<HWND> remoteMatches;  // already matched by their class and title
  if (parent == HWND_MESSAGE) {
    std::lock_guard guard(TableLock());
    for (HWND handle : TopLevelWindowsLocked())
      if (auto window = FindWindowLocked(handle); window && window->messageOnly) candidates.push_back(handle);
  } else if (parent) {
    auto window = WindowOrError(parent);
    if (!window) return nullptr;
    std::lock_guard guard(TableLock());
    candidates = window->children;
  } else {
    candidates = TopLevelSnapshot();
    for (const auto& window : remote::TopLevelWindows())
      if ((!className || RemoteClassMatches(window, className)) &&
          (!windowName || korla::text::EqualsNoCase(window.text, korla::text::View(windowName))))
        remoteMatches.push_back(window.handle);
    candidates.insert(candidates.end(), remoteMatches.begin(), remoteMatches.end());
  }
  auto it = candidates.begin();
  if (childAfter) {
    it = std::find(candidates.begin(), candidates.end(), childAfter);
    if (it == candidates.end()) return nullptr;
    ++it;
  }
  for (; it != candidates.end(); ++it)
    if (std::find(remoteMatches.begin(), remoteMatches.end(), *it) != remoteMatches.end() ||
        Matches(*it, className, windowName))
      return *it;
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}
