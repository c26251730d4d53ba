// CreateDialogParamW and CreateDialogIndirectParamW: a dialog window and its
// controls from a template, laid out in dialog units of the template's font.
#include <algorithm>
#include <thread>

#include "platform/gdi/gdi.h"
#include "platform/resources/resources.h"
#include "platform/user/classes.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_create.h"
#include "platform/user/dialog_state.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/metrics.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

const SystemClass kDialogClass(u"#32770", DefDlgProcW, DLGWINDOWEXTRA, 0x8002, CS_DBLCLKS);

// The dialog procedure and state of the dialog being made on this thread,
// handed to its window at WM_NCCREATE so the procedure sees every message.
thread_local DLGPROC pendingProcedure = nullptr;

int Scale(int units, int base, int divisor) { return (units * base + divisor / 2) / divisor; }

// Makes the template's font and measures the dialog base units with it.
void UseTemplateFont(const DialogTemplate& dialog, DialogState& state) {
  if (!dialog.hasFont) return;
  std::u16string face = dialog.face;
  HFONT font = CreateFontW(-Scale(dialog.pointSize, 96, 72), 0, 0, 0, dialog.weight ? dialog.weight : 400,
                           dialog.italic, 0, 0, dialog.charset, 0, 0, 0, 0, face.c_str());
  if (!font) return;
  state.font = font;
  state.ownsFont = true;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  SIZE size{};
  static constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  if (GetTextMetricsW(dc, &metrics) && GetTextExtentPoint32W(dc, kAlphabet, 52, &size)) {
    state.baseX = static_cast<int>((size.cx / 26 + 1) / 2);
    state.baseY = static_cast<int>(metrics.tmHeight);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
}

RECT DialogRect(const DialogTemplate& dialog, const DialogState& state, HWND parent) {
  RECT rect{0, 0, Scale(dialog.cx, state.baseX, 4), Scale(dialog.cy, state.baseY, 8)};
  AdjustWindowRectEx(&rect, dialog.style, !dialog.menu.empty(), dialog.exStyle);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  POINT at{Scale(dialog.x, state.baseX, 4), Scale(dialog.y, state.baseY, 8)};
  if (dialog.style & DS_CENTER) {
    at = POINT{(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2};
  } else if (parent && !(dialog.style & DS_ABSALIGN) && !(dialog.style & WS_CHILD)) {
    ClientToScreen(parent, &at);
    // In a mirrored owner the template's x is where the dialog's right edge stands.
    if (GetWindowLongW(parent, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) at.x -= width;
  }
  return RECT{at.x, at.y, at.x + width, at.y + height};
}

bool CreateControls(HWND window, HINSTANCE instance, const DialogTemplate& dialog, const DialogState& state) {
  for (const auto& item : dialog.items) {
    std::u16string className = ControlClassName(item.windowClass);
    LPCWSTR classArgument = className.empty() ? MAKEINTATOM(item.windowClass.ordinal) : className.c_str();
    LPCWSTR title = item.title.hasOrdinal ? MAKEINTRESOURCEW(item.title.ordinal) : item.title.name.c_str();
    LPVOID data = item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
    HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, classArgument, title, item.style | WS_CHILD,
                                   Scale(item.x, state.baseX, 4), Scale(item.y, state.baseY, 8),
                                   Scale(item.cx, state.baseX, 4), Scale(item.cy, state.baseY, 8), window,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), instance, data);
    if (!control) {
      if (dialog.style & DS_NOFAILCREATE) continue;
      return false;
    }
    if (state.font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  }
  return true;
}

}  // namespace

LRESULT TakePendingDialogProcedure(HWND window) {
  if (!pendingProcedure) return 0;
  SetWindowLongPtrW(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(std::exchange(pendingProcedure, nullptr)));
  return 0;
}

HWND CreateDialogFromTemplate(HINSTANCE instance, std::span<const std::byte> bytes, HWND parent, DLGPROC procedure,
                              LPARAM param, DialogKind kind) {
  bool modal = kind == DialogKind::kModal;
  auto dialog = ParseDialogTemplate(bytes);
  if (!dialog) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto state = std::make_shared<DialogState>();
  state->modal = modal;
  UseTemplateFont(*dialog, *state);
  RECT rect = DialogRect(*dialog, *state, parent);
  std::u16string className = dialog->windowClass.hasOrdinal ? u"" : dialog->windowClass.name;
  LPCWSTR classArgument = dialog->windowClass.hasOrdinal ? MAKEINTATOM(dialog->windowClass.ordinal)
                          : className.empty()            ? WC_DIALOG
                                                         : className.c_str();
  DWORD exStyle = dialog->exStyle | ((dialog->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  DWORD style = dialog->style & ~WS_VISIBLE;
  if (modal) style &= ~WS_CHILD;
  if (kind == DialogKind::kPage) {
    style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME)) | WS_CHILD | DS_CONTROL;
    exStyle = (exStyle & ~WS_EX_DLGMODALFRAME) | WS_EX_CONTROLPARENT;
    rect = RECT{0, 0, Scale(dialog->cx, state->baseX, 4), Scale(dialog->cy, state->baseY, 8)};
  }
  pendingProcedure = procedure;
  HWND window = CreateWindowExW(exStyle, classArgument, dialog->title.c_str(), style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance,
                                reinterpret_cast<LPVOID>(param));
  bool procedureTaken = pendingProcedure == nullptr;
  pendingProcedure = nullptr;
  if (!window) {
    if (state->ownsFont) DeleteObject(state->font);
    return nullptr;
  }
  if (!procedureTaken) SetWindowLongPtrW(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
  SetDialogState(window, state);
  if (state->font) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
  if (!CreateControls(window, instance, *dialog, *state)) {
    DWORD error = GetLastError();
    DestroyWindow(window);
    SetLastError(error);
    return nullptr;
  }
  HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
  if (SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(window) && first) {
    SetFocus(first);
    if (SendMessageW(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(first, EM_SETSEL, 0, -1);
  }
  if (!IsWindow(window)) return nullptr;
  if (kind == DialogKind::kModeless && (dialog->style & WS_VISIBLE) && !state->ended) ShowWindow(window, SW_SHOWNORMAL);
  return window;
}

}  // namespace korla::user

using namespace korla::user;

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                       DLGPROC procedure, LPARAM param) {
  if (!dialogTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateDialogFromTemplate(instance, IndirectTemplate(dialogTemplate), parent, procedure, param, DialogKind::kModeless);
}

HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM param) {
  auto bytes = korla::resources::DialogTemplate(instance, templateName);
  if (bytes.empty()) return nullptr;
  return CreateDialogFromTemplate(instance, bytes, parent, procedure, param, DialogKind::kModeless);
}
