#include "platform/mfc/tool_tip_ctrl.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  return CreateEx(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr);
}

TTTOOLINFOW CToolTipCtrl::ToolInfo(CWnd* tool, LPCWSTR text) const {
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = ::GetWindow(m_hWnd, GW_OWNER);
  info.uId = reinterpret_cast<UINT_PTR>(tool->m_hWnd);
  info.lpszText = const_cast<LPWSTR>(text);
  return info;
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, LPCWSTR text) {
  TTTOOLINFOW info = ToolInfo(tool, text);
  return static_cast<BOOL>(SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* tool) {
  TTTOOLINFOW info = ToolInfo(tool, nullptr);
  SendMessageW(m_hWnd, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* tool) {
  TTTOOLINFOW info = ToolInfo(tool, text);
  SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}
