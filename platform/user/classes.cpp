/*
 * Keeps this process's table of window classes and answers registration, lookup, removal and
 * queries from it. Every class, whether a module registers it through RegisterClassExW or the
 * layer registers it through a SystemClass object, sits as a shared pointer in one vector guarded
 * by TableLock(). Lookup first tries a non-global class of the asking module, then falls back to
 * global and system classes, so a module's own class of the same name shadows a system one. Names
 * compare without case, or by atom when the name is an integer resource; new atoms count up from
 * 0xC000.
 */
#include "platform/user/classes.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/resources/resources.h"
#include "platform/user/mouse.h"
#include "platform/user/remote.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

// Allocated on first use and never deleted, so SystemClass objects built during static
// initialisation can reach it in any order, and it is not destroyed at exit.
std::vector<std::shared_ptr<WindowClass>>& Classes() {
  static auto* classes = new std::vector<std::shared_ptr<WindowClass>>;
  return *classes;
}

// Each call hands out the next number: 0xC000, then 0xC001, and so on.
ATOM NextAtom() {
  static ATOM next = 0xC000;
  return next++;
}

// An integer name is taken as an atom, e.g. MAKEINTATOM(0x8002) matches only the class whose atom
// is 0x8002; text is compared without case.
bool NameMatches(const WindowClass& windowClass, LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return windowClass.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
  return text::EqualsNoCase(windowClass.name, text::View(name));
}

// Under TableLock(): a class of this module, else a global or system one.
std::shared_ptr<WindowClass> FindClassLocked(HINSTANCE instance, LPCWSTR name, bool localOnly) {
  // First pass: local classes only; a null instance accepts a local class of any module, and the
  // first match in registration order wins.
  for (auto& windowClass : Classes())
    if (!windowClass->system && !(windowClass->style & CS_GLOBALCLASS) && NameMatches(*windowClass, name) &&
        (!instance || windowClass->instance == instance))
      return windowClass;
  if (localOnly) return nullptr;
  // Second pass: global or system classes, whatever their instance.
  for (auto& windowClass : Classes())
    if ((windowClass->system || (windowClass->style & CS_GLOBALCLASS)) && NameMatches(*windowClass, name))
      return windowClass;
  return nullptr;
}

}  // namespace

// Builds the class and appends it at construction; an atom of 0 takes the next free one. Marked
// system, it is seen by every module and UnregisterClassW never removes it.
SystemClass::SystemClass(LPCWSTR name, WNDPROC procedure, int windowExtra, ATOM atom, UINT style, LPCWSTR cursor) {
  auto windowClass = std::make_shared<WindowClass>();
  windowClass->name = text::View(name);
  windowClass->atom = atom ? atom : NextAtom();
  windowClass->procedure = procedure;
  windowClass->windowExtra = windowExtra;
  windowClass->style = style;
  windowClass->cursor = LoadCursorW(nullptr, cursor);
  windowClass->system = true;
  std::lock_guard guard(TableLock());
  Classes().push_back(std::move(windowClass));
}

std::shared_ptr<WindowClass> FindClass(HINSTANCE instance, LPCWSTR name) {
  std::shared_ptr<WindowClass> found;
  if (name) {
    std::lock_guard guard(TableLock());
    found = FindClassLocked(instance, name, false);
  }
  // A null name also ends here, without taking the lock.
  if (!found) SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
  return found;
}

std::u16string ClassNameText(LPCWSTR name) {
  // Text is returned as given, with no table lookup. An atom with no class becomes "#" and its
  // decimal value, e.g. 49152 gives "#49152".
  if (!IS_INTRESOURCE(name)) return std::u16string(text::View(name));
  std::lock_guard guard(TableLock());
  for (auto& windowClass : Classes())
    if (NameMatches(*windowClass, name)) return windowClass->name;
  return u"#" + text::Utf8ToUtf16(std::to_string(reinterpret_cast<ULONG_PTR>(name)));
}

}  // namespace korla::user

using namespace korla::user;

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* info) {
  // Integer-resource names are refused here, so every registered class has a text name.
  if (!info || info->cbSize != sizeof(WNDCLASSEXW) || !info->lpszClassName || !info->lpfnWndProc ||
      info->cbWndExtra < 0 || info->cbClsExtra < 0 || (IS_INTRESOURCE(info->lpszClassName))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::unique_lock lock(TableLock());
  bool global = info->style & CS_GLOBALCLASS;
  for (auto& existing : Classes()) {
    // A global class collides with any global class of that name; a local one only with a local
    // class of the same module. System classes without CS_GLOBALCLASS collide with neither.
    bool sameScope = global ? (existing->style & CS_GLOBALCLASS) != 0
                            : !existing->system && !(existing->style & CS_GLOBALCLASS) && existing->instance == info->hInstance;
    if (sameScope && NameMatches(*existing, info->lpszClassName)) {
      lock.unlock();
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto windowClass = std::make_shared<WindowClass>();
  windowClass->name = korla::text::View(info->lpszClassName);
  windowClass->atom = NextAtom();
  windowClass->style = info->style;
  windowClass->procedure = info->lpfnWndProc;
  windowClass->classExtra = info->cbClsExtra;
  windowClass->windowExtra = info->cbWndExtra;
  windowClass->instance = info->hInstance;
  windowClass->icon = info->hIcon;
  windowClass->smallIcon = info->hIconSm;
  windowClass->cursor = info->hCursor;
  windowClass->background = info->hbrBackground;
  windowClass->menuName = info->lpszMenuName;
  Classes().push_back(windowClass);
  return windowClass->atom;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), info->style, info->lpfnWndProc, info->cbClsExtra, info->cbWndExtra,
                 info->hInstance, info->hIcon, info->hCursor, info->hbrBackground, info->lpszMenuName,
                 info->lpszClassName, nullptr};
  // Goes through the extended form with no small icon.
  return RegisterClassExW(&ex);
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  std::unique_lock lock(TableLock());
  auto& classes = Classes();
  auto it = std::find_if(classes.begin(), classes.end(), [&](const auto& c) {
    // A global class is removed whatever instance is passed; only the first match is considered.
    return !c->system && NameMatches(*c, className) && ((c->style & CS_GLOBALCLASS) || c->instance == instance);
  });
  // A class still counted in windows by any window is kept; erasing only drops the table's
  // reference, so holders of the shared pointer keep the object.
  DWORD error = it == classes.end() ? ERROR_CLASS_DOES_NOT_EXIST : (*it)->windows ? ERROR_CLASS_HAS_WINDOWS : 0;
  if (error) {
    lock.unlock();
    SetLastError(error);
    return FALSE;
  }
  classes.erase(it);
  return TRUE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* info) {
  if (!info || !className) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto windowClass = FindClass(instance, className);
  if (!windowClass) {
    // Replaces the ERROR_CANNOT_FIND_WND_CLASS that FindClass set.
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *info = WNDCLASSEXW{sizeof(WNDCLASSEXW), windowClass->style, windowClass->procedure, windowClass->classExtra,
                      windowClass->windowExtra, windowClass->instance, windowClass->icon, windowClass->cursor,
                      windowClass->background, windowClass->menuName, className, windowClass->smallIcon};
  // The atom is returned as the BOOL, and lpszClassName above is the caller's pointer, not the
  // stored name.
  return windowClass->atom;
}

BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WNDCLASSEXW ex{};
  BOOL found = GetClassInfoExW(instance, className, &ex);
  if (found)
    *info = WNDCLASSW{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance, ex.hIcon, ex.hCursor,
                      ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return found;
}

int WINAPI GetClassNameW(HWND window, LPWSTR name, int maxCount) {
  std::u16string text;
  // A window of another process is answered from its remote info rather than the local table.
  if (korla::user::remote::OwnerOf(window)) {
    auto info = korla::user::remote::Info(window);
    if (!info) return 0;
    text = info->className;
  } else {
    auto found = WindowOrError(window);
    if (!found) return 0;
    text = found->windowClass->name;
  }
  // The class is still looked up first, so a bad window reports its own error even with no buffer.
  if (!name || maxCount <= 0) return 0;
  // The copy is cut to leave room for the zero: "KorlaPeer" with maxCount 5 gives "Korl" and
  // returns 4.
  int count = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
  std::copy_n(text.begin(), count, name);
  name[count] = 0;
  return count;
}

ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index) {
  auto found = WindowOrError(window);
  if (!found) return 0;
  const auto& windowClass = *found->windowClass;
  switch (index) {
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(windowClass.procedure);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(windowClass.icon);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(windowClass.cursor);
    case GCL_STYLE: return windowClass.style;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(windowClass.windowExtra);
    // Only five indexes are read; 0 is also a valid value, so callers must check the last error to
    // tell the two apart.
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
}

ULONG_PTR WINAPI SetClassLongPtrW(HWND window, int index, LONG_PTR value) {
  std::unique_lock lock(TableLock());
  auto found = FindWindowLockedOrError(window);
  if (!found) return 0;
  auto& windowClass = *found->windowClass;
  // Only the cursor can be set; it changes the class shared by all its windows, and the previous
  // cursor is returned.
  switch (index) {
    case GCLP_HCURSOR:
      return reinterpret_cast<ULONG_PTR>(std::exchange(windowClass.cursor, reinterpret_cast<HCURSOR>(value)));
    default:
      lock.unlock();
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}
