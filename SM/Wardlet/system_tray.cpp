/*
 * Implements the tray icon that system_tray.h declares. Create makes a hidden popup window and
 * fills data_, but shows nothing; the private AddIcon puts the icon in the notification area, and
 * only the shell's TaskbarCreated broadcast and a work-area change call it. The flags removed_,
 * hidden_, addPending_ and iconShown_ are shared: a successful RemoveTrayIcon or a failed add sets
 * removed_, which stops both handlers from adding again. The icon's mouse messages reach
 * WindowProc as WM_TRAY_NOTIFY and go to OnTrayIconEvent, which acts on the main window. The
 * static helpers animate that window to or from the rectangle GetTrayArea finds.
 */
#include "SM/Wardlet/system_tray.h"

#include "SM/common/status_messages.h"

namespace korla::wardlet {
namespace {

// Registered once during static initialisation; the message map routes the shell's broadcast of
// this message to OnTaskbarRestart.
const UINT taskbarCreated = RegisterWindowMessageW(u"TaskbarCreated");

constexpr UINT kTrayFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
// Each pair is a tray menu command and the string resource whose text replaces that item's label.
constexpr struct {
  UINT command;
  UINT text;
} kMenuLabels[] = {{32771, 1121}, {32772, 1122}, {32773, 1003}, {32774, 1123}};

// False when the animation setting can't be read.
bool MinimiseAnimates() {
  ANIMATIONINFO info{sizeof(ANIMATIONINFO), 0};
  return SystemParametersInfoW(SPI_GETANIMATION, sizeof info, &info, 0) && info.iMinAnimate != 0;
}

// Called for every descendant of the taskbar, and a parent comes before its children. The
// notification area sets rect and the search goes on; its clock then trims rect and ends the
// search. Bottom taskbar example: notify 800,730,1020,766 and clock 960..1020 wide with bottom
// 766; 766 is not below 761, so right becomes 960.
BOOL CALLBACK FindTrayChild(HWND child, LPARAM param) {
  RECT& rect = *reinterpret_cast<RECT*>(param);
  WCHAR name[64] = {};
  GetClassNameW(child, name, 64);
  if (wcscmp(name, u"TrayNotifyWnd") == 0) {
    GetWindowRect(child, &rect);
    return TRUE;
  }
  if (wcscmp(name, u"TrayClockWClass") != 0) return TRUE;
  RECT clock{};
  GetWindowRect(child, &clock);
  // Right-edge example: notify bottom 760, clock bottom 630; 630 < 755, so top becomes 630 and the
  // area runs 630..760.
  if (clock.bottom < rect.bottom - 5) rect.top = clock.bottom;  // a vertical taskbar: the clock is above
  else rect.right = clock.left;
  return FALSE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSystemTray, CWnd)
ON_REGISTERED_MESSAGE(taskbarCreated, &CSystemTray::OnTaskbarRestart)
ON_WM_SETTINGCHANGE()
END_MESSAGE_MAP()

CSystemTray::CSystemTray() = default;

CSystemTray::~CSystemTray() {
  menu_.DestroyMenu();
  RemoveTrayIcon();
  DestroyWindow();
}

BOOL CSystemTray::Create(LPCWSTR tip, UINT iconId) {
  // The low byte of GetVersion is the major version; below 4 there is no notification area, and
  // SetTrayIcon and RemoveTrayIcon do nothing.
  enabled_ = LOBYTE(LOWORD(GetVersion())) >= 4;
  if (!enabled_) return FALSE;
  if (!CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)) return FALSE;
  data_.cbSize = sizeof(NOTIFYICONDATAW);
  data_.hWnd = m_hWnd;
  data_.uID = kTrayIconId;
  data_.uFlags = kTrayFlags;
  data_.uCallbackMessage = sm::WM_TRAY_NOTIFY;
  data_.hIcon = AfxGetApp()->LoadIcon(iconId);
  // Copies at most 127 characters plus the terminating zero, so the text fits the 128-character
  // szTip.
  lstrcpynW(data_.szTip, tip, 128);
  // Clearing removed_ lets the next TaskbarCreated or work-area change add the icon.
  hidden_ = removed_ = addPending_ = false;
  // AddIcon restores these flags because SetTrayIcon and RemoveTrayIcon leave other flags in
  // data_.
  savedFlags_ = kTrayFlags;
  return TRUE;
}

void CSystemTray::AddIcon() {
  data_.uFlags = savedFlags_;
  const bool added = Shell_NotifyIconW(NIM_ADD, &data_) != FALSE;
  // After a failed add, removed_ is true, so neither handler calls AddIcon again.
  removed_ = addPending_ = !added;
  iconShown_ = added;
}

LRESULT CSystemTray::OnTaskbarRestart(WPARAM, LPARAM) {
  // The new taskbar has no icons: ours is gone whatever it was before.
  iconShown_ = false;
  addPending_ = true;
  if (!removed_) AddIcon();
  return 0;
}

void CSystemTray::OnSettingChange(UINT flags, LPCWSTR section) {
  CWnd::OnSettingChange(flags, section);
  if (flags != SPI_SETWORKAREA) return;
  // Only a work-area change is handled.
  addPending_ = !removed_;
  // An icon that shows already stays: adding it again would fail as a
  // duplicate and stop every later add.
  if (!removed_ && !iconShown_) AddIcon();
}

BOOL CSystemTray::SetTrayIcon(UINT iconId) {
  HICON icon = static_cast<HICON>(
      LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(iconId), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  if (!icon) return FALSE;
  if (!enabled_) {
    DestroyIcon(icon);
    return FALSE;
  }
  // Only NIF_ICON, so the modify changes the picture and nothing else.
  data_.uFlags = NIF_ICON;
  data_.hIcon = icon;
  // The shell keeps its own copy, but the data keeps the icon too: a new
  // taskbar has none of our icons, and the add that follows it shows the
  // icon the data holds. So the loaded icon lives until another replaces it.
  loadedIcon_.reset(icon);
  return Shell_NotifyIconW(NIM_MODIFY, &data_);
}

BOOL CSystemTray::RemoveTrayIcon() {
  addPending_ = false;
  // Returns TRUE without asking the shell when the tray is disabled or the icon was already
  // removed.
  if (!enabled_ || hidden_) return TRUE;
  data_.uFlags = 0;
  if (Shell_NotifyIconW(NIM_DELETE, &data_)) {
    removed_ = hidden_ = true;
    iconShown_ = false;
  }
  // FALSE when the delete failed, since hidden_ was false on entry.
  return hidden_;
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == sm::WM_TRAY_NOTIFY)
    return OnTrayIconEvent(static_cast<UINT>(wParam), static_cast<UINT>(LOWORD(lParam)));
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CSystemTray::OnTrayIconEvent(UINT id, UINT mouseMessage) {
  if (id != kTrayIconId) return 0;
  CWnd* target = AfxGetMainWnd();
  if (!target) return 0;
  if (mouseMessage == WM_RBUTTONUP) {
    menu_.DestroyMenu();
    // The menu is reloaded on each click, so its labels come from the current resource handle.
    if (!menu_.LoadMenu(kTrayMenu)) return 0;
    for (const auto& label : kMenuLabels) {
      CString text;
      text.LoadString(label.text);
      menu_.ModifyMenu(label.command, MF_BYCOMMAND | MF_STRING, label.command, text);
    }
    CMenu* popup = menu_.GetSubMenu(0);
    if (!popup) return 0;
    popup->SetDefaultItem(0, TRUE);
    POINT cursor{};
    GetCursorPos(&cursor);
    // Bringing the main window forward first and posting WM_NULL after the menu returns lets the
    // menu close when the user clicks elsewhere.
    target->SetForegroundWindow();
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, cursor.x, cursor.y, target);
    target->PostMessage(WM_NULL, 0, 0);
    return 1;
  }
  if (mouseMessage == WM_LBUTTONDBLCLK) {
    target->SetForegroundWindow();
    menu_.DestroyMenu();
    if (!menu_.LoadMenu(kTrayMenu)) return 0;
    CMenu* popup = menu_.GetSubMenu(0);
    if (!popup) return 0;
    // The first item, which the right-click menu shows as its default, is the command a double
    // click sends.
    const UINT command = popup->GetMenuItemID(0);
    menu_.DestroyMenu();
    target->PostMessage(WM_COMMAND, command, 0);
    return 1;
  }
  // Every other mouse message is reported as handled.
  return 1;
}

void CSystemTray::HideToTray(CWnd* window) {
  if (MinimiseAnimates()) {
    RECT from{}, to{};
    window->GetWindowRect(&from);
    GetTrayArea(to);
    DrawAnimatedRects(window->GetSafeHwnd(), IDANI_CAPTION, &from, &to);
  }
  AfxGetApp()->HideApplication();
}

void CSystemTray::RestoreFromTray(CWnd* window) {
  HWND handle = window->GetSafeHwnd();
  if (MinimiseAnimates()) {
    RECT from{}, to{};
    window->GetWindowRect(&to);
    GetTrayArea(from);
    ::SetParent(handle, nullptr);
    DrawAnimatedRects(handle, IDANI_CAPTION, &from, &to);
  } else {
    ::SetParent(handle, nullptr);
  }
  ::SendMessageW(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
  ::SetActiveWindow(handle);
  ::SetForegroundWindow(handle);
}

void CSystemTray::GetTrayArea(RECT& rect) {
  if (HWND taskbar = FindWindowW(u"Shell_TrayWnd", nullptr)) {
    ::GetWindowRect(taskbar, &rect);
    // rect starts as the whole taskbar and stays that way when no notification area is found.
    EnumChildWindows(taskbar, FindTrayChild, reinterpret_cast<LPARAM>(&rect));
    return;
  }
  APPBARDATA bar{};
  bar.cbSize = sizeof bar;
  if (SHAppBarMessage(ABM_GETTASKBARPOS, &bar)) {
    const RECT& r = bar.rc;
    // Example: a right-edge taskbar 984,0,1024,768 gives 984,668,1024,752.
    if (bar.uEdge == ABE_LEFT || bar.uEdge == ABE_RIGHT) rect = {r.left, r.bottom - 100, r.right, r.bottom - 16};
    else rect = {r.right - 100, r.top, r.right - 16, r.bottom};
    return;
  }
  // Last resort: a 150 by 30 corner at the bottom right of the work area.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0);
  rect.top = rect.bottom - 30;
  rect.left = rect.right - 150;
}

}  // namespace korla::wardlet
