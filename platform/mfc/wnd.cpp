#include "platform/mfc/wnd.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/mfc/data_exchange.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/win_thread.h"
#include "platform/user/modal_loop.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

// Windows bound to objects, for every thread of the process.
struct Bindings {
  std::mutex mutex;
  std::unordered_map<HWND, CWnd*> windows;
};
Bindings& bindings() {
  static auto* b = new Bindings;
  return *b;
}

void Bind(HWND window, CWnd* wnd) {
  std::lock_guard lock(bindings().mutex);
  bindings().windows[window] = wnd;
}

void Unbind(HWND window) {
  std::lock_guard lock(bindings().mutex);
  bindings().windows.erase(window);
}

thread_local CWnd* pendingCreate = nullptr;
// The messages being handled on this thread, innermost last, for Default().
thread_local std::vector<MSG> currentMessages;

constexpr char16_t kWindowClass[] = u"KorlaAfxWnd";

void RegisterLibraryClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = AfxWndProc;
    cls.lpszClassName = kWindowClass;
    cls.style = CS_GLOBALCLASS;
    RegisterClassExW(&cls);
  });
}

}  // namespace

namespace korla::mfc {

void HookWindowCreate(CWnd* wnd) { pendingCreate = wnd; }

void UnhookWindowCreate() { pendingCreate = nullptr; }

void AttachPendingWindow(HWND window) {
  if (!pendingCreate || CWnd::FromHandlePermanent(window)) return;
  CWnd* wnd = std::exchange(pendingCreate, nullptr);
  wnd->SubclassWindow(window);
}

}  // namespace korla::mfc

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  korla::mfc::AttachPendingWindow(window);
  CWnd* wnd = CWnd::FromHandlePermanent(window);
  if (!wnd) return DefWindowProcW(window, message, wParam, lParam);
  currentMessages.push_back(MSG{window, message, wParam, lParam, 0, {}, 0});
  const LRESULT result = wnd->WindowProc(message, wParam, lParam);
  currentMessages.pop_back();
  if (message == WM_NCDESTROY) {
    // The window is gone: the object lets go of it, and may delete itself.
    wnd->Detach();
    wnd->m_pfnSuper = nullptr;
    wnd->PostNcDestroy();
  }
  return result;
}

CWnd::~CWnd() {
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    HWND window = m_hWnd;
    ::DestroyWindow(window);
    if (m_hWnd) Detach();  // destroyed by another thread's window: let go
  }
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
  if (!window) return nullptr;
  std::lock_guard lock(bindings().mutex);
  const auto found = bindings().windows.find(window);
  return found == bindings().windows.end() ? nullptr : found->second;
}

CWnd* CWnd::FromHandle(HWND window) {
  if (!window) return nullptr;
  if (CWnd* bound = FromHandlePermanent(window)) return bound;
  // Wrappers of windows nobody bound: one per window, kept for the thread.
  thread_local std::unordered_map<HWND, std::unique_ptr<CWnd>> temporaries;
  auto& slot = temporaries[window];
  if (!slot) slot = std::make_unique<CWnd>();
  slot->m_hWnd = window;
  return slot.get();
}

BOOL CWnd::Attach(HWND window) {
  if (!window || m_hWnd) return FALSE;
  m_hWnd = window;
  Bind(window, this);
  return TRUE;
}

HWND CWnd::Detach() {
  HWND window = std::exchange(m_hWnd, nullptr);
  if (window) Unbind(window);
  return window;
}

BOOL CWnd::SubclassWindow(HWND window) {
  if (!IsWindow(window) || FromHandlePermanent(window) || !Attach(window)) return FALSE;
  PreSubclassWindow();
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  if (previous != AfxWndProc) {
    m_pfnSuper = previous;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
  if (m_pfnSuper) SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
  if (!className) {
    RegisterLibraryClass();
    className = kWindowClass;
  }
  korla::mfc::HookWindowCreate(this);
  HWND window = CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, idOrMenu,
                                AfxGetInstanceHandle(), param);
  korla::mfc::UnhookWindowCreate();
  // A class of other code never calls the library's procedure while it is made.
  if (window && !m_hWnd) SubclassWindow(window);
  return window != nullptr;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *result = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) return OnNotify(wParam, lParam, result);
  AFX_MSGMAP_CALL call{message, wParam, lParam, 0};
  if (!DispatchToMap(message, 0, 0, call)) {
    // What CWnd's own entries for owner drawing and colours would do.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return ReflectCtlColor(message, wParam, lParam, result);
    return (message == WM_DRAWITEM || message == WM_MEASUREITEM) && ReflectOwnerDraw(message, wParam, lParam, result);
  }
  *result = call.result;
  return TRUE;
}

BOOL CWnd::ReflectOwnerDraw(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  HWND control = nullptr;
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item && item->CtlType != ODT_MENU) control = item->hwndItem;
  } else {
    // The measured control may still be in the making: found by its id.
    const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
    if (item && item->CtlType != ODT_MENU) control = ::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID));
  }
  CWnd* child = FromHandlePermanent(control);
  LRESULT answer = 0;
  if (!child || child == this || !child->OnChildNotify(message, wParam, lParam, &answer)) return FALSE;
  *result = TRUE;
  return TRUE;
}

BOOL CWnd::ReflectCtlColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
  if (!child || child == this) return FALSE;
  AFX_MSGMAP_CALL call{WM_CTLCOLOR, wParam, static_cast<LPARAM>(message - WM_CTLCOLORMSGBOX), 0};
  if (!child->DispatchToMap(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, call) || !call.result) return FALSE;
  *result = call.result;
  return TRUE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  AFX_MSGMAP_CALL call{message, wParam, lParam, 0};
  if (!DispatchToMap(WM_REFLECT_BASE + message, 0, 0, call)) return FALSE;
  *result = call.result;
  return TRUE;
}

void CWnd::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
  LRESULT result = 0;
  if (!ReflectOwnerDraw(WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(item), &result)) Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item) {
  LRESULT result = 0;
  if (!ReflectOwnerDraw(WM_MEASUREITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(item), &result)) Default();
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const auto control = reinterpret_cast<HWND>(lParam);
  const UINT id = LOWORD(wParam);
  // Menus and accelerators send no control; both are plain commands.
  const UINT code = control ? HIWORD(wParam) : CN_COMMAND;
  AFX_MSGMAP_CALL call{WM_COMMAND, wParam, lParam, 0};
  if (CWnd* child = FromHandlePermanent(control); child && child != this &&
                                                  child->DispatchToMap(WM_REFLECT_BASE + WM_COMMAND, code, 0, call))
    return TRUE;
  return OnCmdMsg(id, static_cast<int>(code), call);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The common header every notification starts with.
  struct Header {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
  };
  const auto* header = reinterpret_cast<const Header*>(lParam);
  if (!header) return FALSE;
  AFX_MSGMAP_CALL call{WM_NOTIFY, wParam, lParam, 0};
  BOOL handled = FALSE;
  if (CWnd* child = FromHandlePermanent(header->hwndFrom); child && child != this)
    handled = child->DispatchToMap(WM_REFLECT_BASE + WM_NOTIFY, header->code, 0, call);
  if (!handled) handled = DispatchToMap(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom), call);
  if (handled) *result = call.result;
  return handled;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  if (currentMessages.empty()) return 0;
  const MSG current = currentMessages.back();
  return DefWindowProc(current.message, current.wParam, current.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::PostNcDestroy() {}

void CWnd::PreSubclassWindow() {}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return !dx.m_bFailed;
}

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* message) {
  for (HWND window = message->hwnd; window; window = ::GetParent(window)) {
    if (CWnd* wnd = FromHandlePermanent(window); wnd && wnd->PreTranslateMessage(message)) return TRUE;
    if (window == stop) break;
  }
  return FALSE;
}

void CWnd::GetWindowText(CString& text) const {
  const int length = GetWindowTextLengthW(m_hWnd);
  ::GetWindowTextW(m_hWnd, text.GetBufferSetLength(length), length + 1);
  text.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int id, CString& text) const {
  HWND item = ::GetDlgItem(m_hWnd, id);
  if (!item) {
    text.Empty();
    return 0;
  }
  FromHandle(item)->GetWindowText(text);
  return text.GetLength();
}

int CWnd::RunModalLoop() {
  continueModal_ = true;
  MSG message;
  while (continueModal_ && IsWindow(m_hWnd) && korla::user::NextModalMessage(message))
    korla::mfc::HandleLoopMessage(message, m_hWnd);
  continueModal_ = false;
  return modalResult_;
}

void CWnd::EndModalLoop(int result) {
  modalResult_ = result;
  if (continueModal_) {
    continueModal_ = false;
    PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
  }
}

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
  if (currentMessages.empty()) return nullptr;
  const MSG current = currentMessages.back();
  LRESULT reflected = 0;
  if (ReflectCtlColor(current.message, current.wParam, current.lParam, &reflected)) return reinterpret_cast<HBRUSH>(reflected);
  return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }

void CWnd::OnSettingChange(UINT, LPCWSTR) { Default(); }
void CWnd::OnEnterSizeMove() { Default(); }
void CWnd::OnExitSizeMove() { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
