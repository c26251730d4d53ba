// Message maps: each class that handles messages lists them between
// BEGIN_MESSAGE_MAP(Class, Base) and END_MESSAGE_MAP(); a message goes to the
// first matching entry of the object's class, then of its bases in turn.
// Handlers are named as members, e.g. ON_BN_CLICKED(IDC_GO, &CMyDlg::OnGo).
#pragma once

#include "platform/kernel/types.h"

class CCmdTarget;

// One message on its way through the maps; `result` is what the window
// procedure answers.
struct AFX_MSGMAP_CALL {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;
};
using AFX_MSGMAP_HANDLER = void (*)(CCmdTarget* target, AFX_MSGMAP_CALL& call);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;               // the message, or the reflected message
  UINT nCode;                  // notification code of command and notify entries
  UINT nID, nLastID;           // control ids of command and notify entries
  const UINT* pnRegistered;    // a registered message: the variable holding its number
  AFX_MSGMAP_HANDLER handler;  // nullptr ends the map
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // nullptr for the root
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Reflected messages come back to the control that sent them with this added.
#define WM_REFLECT_BASE 0xBC00
#define CN_COMMAND 0

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const AFX_MSGMAP* GetThisMessageMap();    \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                    \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                               \
    using ThisClass = theClass;                                                   \
    using TheBaseClass = baseClass;                                               \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                   \
  {0, 0, 0, 0, nullptr, nullptr}                                            \
  }                                                                         \
  ;                                                                         \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                              \
  }

// An entry whose handler runs `...` with `self` (the object) and `call`.
#define KORLA_MSGMAP_ENTRY(message, code, id, lastId, registered, ...)               \
  {message, code, id, lastId, registered, [](CCmdTarget* target, AFX_MSGMAP_CALL& call) { \
     auto* self = static_cast<ThisClass*>(target);                                   \
     (void)call;                                                                     \
     __VA_ARGS__;                                                                    \
   }},

// Commands (WM_COMMAND) and control notifications: void Handler().
#define ON_COMMAND(id, fn) KORLA_MSGMAP_ENTRY(WM_COMMAND, CN_COMMAND, id, id, nullptr, (self->*(fn))())
#define ON_COMMAND_RANGE(id, lastId, fn) \
  KORLA_MSGMAP_ENTRY(WM_COMMAND, CN_COMMAND, id, lastId, nullptr, (self->*(fn))(LOWORD(call.wParam)))
#define ON_CONTROL(code, id, fn) KORLA_MSGMAP_ENTRY(WM_COMMAND, code, id, id, nullptr, (self->*(fn))())
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
// WM_NOTIFY from control `id`: void Handler(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, fn)                                          \
  KORLA_MSGMAP_ENTRY(WM_NOTIFY, static_cast<UINT>(code), id, id, nullptr, \
                     (self->*(fn))(reinterpret_cast<NMHDR*>(call.lParam), &call.result))
// Notifications handled by the control that sends them.
#define ON_CONTROL_REFLECT(code, fn) \
  KORLA_MSGMAP_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, nullptr, (self->*(fn))())
#define ON_NOTIFY_REFLECT(code, fn)                                                            \
  KORLA_MSGMAP_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0, nullptr, \
                     (self->*(fn))(reinterpret_cast<NMHDR*>(call.lParam), &call.result))

// Owner drawing reflected to the control that asks for it: void DrawItem(LPDRAWITEMSTRUCT),
// void MeasureItem(LPMEASUREITEMSTRUCT).
#define ON_WM_DRAWITEM_REFLECT()                                    \
  KORLA_MSGMAP_ENTRY(WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0, nullptr, \
                     self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(call.lParam)); call.result = TRUE)
#define ON_WM_MEASUREITEM_REFLECT()                                    \
  KORLA_MSGMAP_ENTRY(WM_REFLECT_BASE + WM_MEASUREITEM, 0, 0, 0, nullptr, \
                     self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(call.lParam)); call.result = TRUE)

// A parent's colour request (WM_CTLCOLOR*) about the control, answered by the
// control itself: HBRUSH CtlColor(CDC*, UINT kind); a null brush leaves the
// request to the parent's own handling.
#define WM_CTLCOLOR 0x0019
#define ON_WM_CTLCOLOR_REFLECT()                                                               \
  KORLA_MSGMAP_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, nullptr,                          \
                     call.result = reinterpret_cast<LRESULT>(self->CtlColor(                   \
                         CDC::FromHandle(reinterpret_cast<HDC>(call.wParam)), static_cast<UINT>(call.lParam))))

// Any window message: LRESULT Handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, fn) \
  KORLA_MSGMAP_ENTRY(message, 0, 0, 0, nullptr, call.result = (self->*(fn))(call.wParam, call.lParam))
#define ON_REGISTERED_MESSAGE(variable, fn) \
  KORLA_MSGMAP_ENTRY(0, 0, 0, 0, &(variable), call.result = (self->*(fn))(call.wParam, call.lParam))
// Messages posted to a thread: void Handler(WPARAM, LPARAM).
#define ON_THREAD_MESSAGE(message, fn) \
  KORLA_MSGMAP_ENTRY(message, 0, 0, 0, nullptr, (self->*(fn))(call.wParam, call.lParam))
#define ON_REGISTERED_THREAD_MESSAGE(variable, fn) \
  KORLA_MSGMAP_ENTRY(0, 0, 0, 0, &(variable), (self->*(fn))(call.wParam, call.lParam))

// Standard window messages, with the handler named and shaped as in CWnd.
#define ON_WM_CREATE() \
  KORLA_MSGMAP_ENTRY(WM_CREATE, 0, 0, 0, nullptr, call.result = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(call.lParam)))
#define ON_WM_DESTROY() KORLA_MSGMAP_ENTRY(WM_DESTROY, 0, 0, 0, nullptr, self->OnDestroy())
#define ON_WM_CLOSE() KORLA_MSGMAP_ENTRY(WM_CLOSE, 0, 0, 0, nullptr, self->OnClose())
#define ON_WM_PAINT() KORLA_MSGMAP_ENTRY(WM_PAINT, 0, 0, 0, nullptr, self->OnPaint())
#define ON_WM_TIMER() KORLA_MSGMAP_ENTRY(WM_TIMER, 0, 0, 0, nullptr, self->OnTimer(static_cast<UINT_PTR>(call.wParam)))
#define ON_WM_SHOWWINDOW() \
  KORLA_MSGMAP_ENTRY(WM_SHOWWINDOW, 0, 0, 0, nullptr, self->OnShowWindow(static_cast<BOOL>(call.wParam), static_cast<UINT>(call.lParam)))
#define ON_WM_SYSCOMMAND() \
  KORLA_MSGMAP_ENTRY(WM_SYSCOMMAND, 0, 0, 0, nullptr, self->OnSysCommand(static_cast<UINT>(call.wParam), call.lParam))
#define ON_WM_ERASEBKGND() \
  KORLA_MSGMAP_ENTRY(WM_ERASEBKGND, 0, 0, 0, nullptr, call.result = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(call.wParam))))
#define KORLA_CTLCOLOR_ENTRY(message, kind)                                                              \
  KORLA_MSGMAP_ENTRY(message, 0, 0, 0, nullptr,                                                         \
                     call.result = reinterpret_cast<LRESULT>(self->OnCtlColor(                          \
                         CDC::FromHandle(reinterpret_cast<HDC>(call.wParam)),                           \
                         CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam)), kind)))
#define ON_WM_CTLCOLOR()                                       \
  KORLA_CTLCOLOR_ENTRY(WM_CTLCOLORDLG, CTLCOLOR_DLG)           \
  KORLA_CTLCOLOR_ENTRY(WM_CTLCOLORSTATIC, CTLCOLOR_STATIC)     \
  KORLA_CTLCOLOR_ENTRY(WM_CTLCOLOREDIT, CTLCOLOR_EDIT)         \
  KORLA_CTLCOLOR_ENTRY(WM_CTLCOLORBTN, CTLCOLOR_BTN)           \
  KORLA_CTLCOLOR_ENTRY(WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX)
#define KORLA_MOUSE_ENTRY(message, fn)                  \
  KORLA_MSGMAP_ENTRY(message, 0, 0, 0, nullptr,         \
                     self->fn(static_cast<UINT>(call.wParam), CPoint(call.lParam)))
#define ON_WM_LBUTTONDOWN() KORLA_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() KORLA_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_MOUSEMOVE() KORLA_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDBLCLK() KORLA_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() KORLA_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() KORLA_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_SETCURSOR()                                                                                    \
  KORLA_MSGMAP_ENTRY(WM_SETCURSOR, 0, 0, 0, nullptr,                                                         \
                     call.result = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)), \
                                                     LOWORD(call.lParam), HIWORD(call.lParam)))
#define ON_WM_CAPTURECHANGED()                                \
  KORLA_MSGMAP_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, nullptr,     \
                     self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam))))
#define ON_WM_CHAR()                                                                             \
  KORLA_MSGMAP_ENTRY(WM_CHAR, 0, 0, 0, nullptr,                                                  \
                     self->OnChar(static_cast<UINT>(call.wParam), LOWORD(call.lParam), HIWORD(call.lParam)))
#define ON_WM_NCHITTEST() \
  KORLA_MSGMAP_ENTRY(WM_NCHITTEST, 0, 0, 0, nullptr, call.result = self->OnNcHitTest(CPoint(call.lParam)))
#define ON_WM_QUERYDRAGICON() \
  KORLA_MSGMAP_ENTRY(WM_QUERYDRAGICON, 0, 0, 0, nullptr, call.result = reinterpret_cast<LRESULT>(self->OnQueryDragIcon()))
#define ON_WM_MOUSEHOVER() KORLA_MOUSE_ENTRY(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() KORLA_MSGMAP_ENTRY(WM_MOUSELEAVE, 0, 0, 0, nullptr, self->OnMouseLeave())
#define ON_WM_DEVICECHANGE()                                                                        \
  KORLA_MSGMAP_ENTRY(WM_DEVICECHANGE, 0, 0, 0, nullptr,                                             \
                     call.result = self->OnDeviceChange(static_cast<UINT>(call.wParam),             \
                                                        static_cast<DWORD_PTR>(call.lParam)))
#define ON_WM_SETTINGCHANGE()                                 \
  KORLA_MSGMAP_ENTRY(WM_SETTINGCHANGE, 0, 0, 0, nullptr,      \
                     self->OnSettingChange(static_cast<UINT>(call.wParam), reinterpret_cast<LPCWSTR>(call.lParam)))
#define ON_WM_ENTERSIZEMOVE() KORLA_MSGMAP_ENTRY(WM_ENTERSIZEMOVE, 0, 0, 0, nullptr, self->OnEnterSizeMove())
#define ON_WM_EXITSIZEMOVE() KORLA_MSGMAP_ENTRY(WM_EXITSIZEMOVE, 0, 0, 0, nullptr, self->OnExitSizeMove())
#define ON_WM_DRAWITEM()                                                                           \
  KORLA_MSGMAP_ENTRY(WM_DRAWITEM, 0, 0, 0, nullptr,                                                \
                     self->OnDrawItem(static_cast<int>(call.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(call.lParam)); \
                     call.result = TRUE)
#define ON_WM_MEASUREITEM()                                                           \
  KORLA_MSGMAP_ENTRY(WM_MEASUREITEM, 0, 0, 0, nullptr,                                \
                     self->OnMeasureItem(static_cast<int>(call.wParam),               \
                                         reinterpret_cast<LPMEASUREITEMSTRUCT>(call.lParam)); \
                     call.result = TRUE)
#define ON_WM_HELPINFO()                        \
  KORLA_MSGMAP_ENTRY(WM_HELP, 0, 0, 0, nullptr, \
                     call.result = self->OnHelpInfo(reinterpret_cast<HELPINFO*>(call.lParam)))

#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
