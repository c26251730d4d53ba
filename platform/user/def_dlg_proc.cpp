// DefDlgProcW, the window procedure of the dialog class: it calls the
// dialog procedure and does the dialog manager's part for what that leaves.
#include <mutex>
#include <unordered_map>

#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_create.h"
#include "platform/user/dialog_state.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

std::mutex& StatesLock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<HWND, std::shared_ptr<DialogState>>& States() {
  static auto* states = new std::unordered_map<HWND, std::shared_ptr<DialogState>>;
  return *states;
}

// Messages whose answer is the dialog procedure's return value itself, not
// DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
         message == WM_COMPAREITEM || message == WM_VKEYTOITEM || message == WM_CHARTOITEM || message == 0x0037;
}

bool IsPushButton(HWND window) {
  WCHAR name[16];
  if (!GetClassNameW(window, name, 16) || std::u16string_view(name) != u"Button") return false;
  auto type = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

void SetDefaultId(HWND dialog, WORD id) {
  auto state = DialogStateOf(dialog);
  if (!state) return;
  HWND old = state->defaultId ? GetDlgItem(dialog, state->defaultId) : nullptr;
  if (old && IsPushButton(old)) SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  state->defaultId = id;
  HWND now = id ? GetDlgItem(dialog, id) : nullptr;
  if (now && IsPushButton(now)) SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void FocusControl(HWND control) {
  SetFocus(control);
  if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
}

LRESULT DefaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageW(dialog, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_ACTIVATE:
      if (auto state = DialogStateOf(dialog)) {
        if (LOWORD(wParam) == WA_INACTIVE) {
          HWND focus = GetFocus();
          if (focus && IsChild(dialog, focus)) state->savedFocus = focus;
        } else if (HWND target = FocusTarget(dialog)) {
          FocusControl(target);
        }
      }
      return 0;
    case WM_SETFOCUS:
      if (HWND target = FocusTarget(dialog)) FocusControl(target);
      return 0;
    case DM_GETDEFID: {
      auto state = DialogStateOf(dialog);
      return state && state->defaultId ? MAKELONG(state->defaultId, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
      SetDefaultId(dialog, static_cast<WORD>(wParam));
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      if (target) FocusControl(target);
      return 0;
    }
    case WM_ERASEBKGND: {
      if (DefWindowProcW(dialog, message, wParam, lParam)) return 1;
      RECT client{};
      GetClientRect(dialog, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_GETFONT: {
      auto state = DialogStateOf(dialog);
      return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    }
    case WM_NCDESTROY:
      DropDialogState(dialog);
      return DefWindowProcW(dialog, message, wParam, lParam);
    default:
      return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

}  // namespace

std::shared_ptr<DialogState> DialogStateOf(HWND dialog) {
  std::lock_guard guard(StatesLock());
  auto it = States().find(dialog);
  return it == States().end() ? nullptr : it->second;
}

void SetDialogState(HWND dialog, std::shared_ptr<DialogState> state) {
  std::lock_guard guard(StatesLock());
  States()[dialog] = std::move(state);
}

void DropDialogState(HWND dialog) {
  std::shared_ptr<DialogState> state;
  {
    std::lock_guard guard(StatesLock());
    auto it = States().find(dialog);
    if (it == States().end()) return;
    state = it->second;
    States().erase(it);
  }
  if (state->ownsFont) DeleteObject(state->font);
}

HWND FocusTarget(HWND dialog) {
  auto state = DialogStateOf(dialog);
  if (state && state->savedFocus && IsChild(dialog, state->savedFocus) && IsWindowEnabled(state->savedFocus))
    return state->savedFocus;
  return GetNextDlgTabItem(dialog, nullptr, FALSE);
}

}  // namespace korla::user

using namespace korla::user;

LRESULT WINAPI DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) TakePendingDialogProcedure(dialog);
  auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  if (procedure) {
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    INT_PTR handled = procedure(dialog, message, wParam, lParam);
    if (handled) {
      if (AnswersDirectly(message) || !IsWindow(dialog)) return handled;
      return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    }
  }
  if (!IsWindow(dialog)) return 0;
  return DefaultDialogHandling(dialog, message, wParam, lParam);
}
