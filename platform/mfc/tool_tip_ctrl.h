// A tooltip object: a tooltip window owned by a parent window, with tools
// (child windows of the parent) and their tip texts.
#pragma once

#include "platform/mfc/wnd.h"
#include "platform/user/common_controls.h"

class KORLA_EXPORT CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  // Creates the tooltip window owned by `parent`.
  BOOL Create(CWnd* parent, DWORD style = 0);
  // Adds `tool` (a child of the owner) with `text`.
  BOOL AddTool(CWnd* tool, LPCWSTR text);
  void DelTool(CWnd* tool);
  void UpdateTipText(LPCWSTR text, CWnd* tool);
  void Activate(BOOL activate) { SendMessageW(m_hWnd, TTM_ACTIVATE, static_cast<WPARAM>(activate), 0); }
  int SetMaxTipWidth(int width) { return static_cast<int>(SendMessageW(m_hWnd, TTM_SETMAXTIPWIDTH, 0, width)); }
  // Passes a mouse message of a tool on to the tooltip.
  void RelayEvent(LPMSG message) { SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message)); }
  int GetToolCount() const { return static_cast<int>(SendMessageW(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)); }

 private:
  // The record naming `tool` by its window, as the tooltip keys its tools.
  TTTOOLINFOW ToolInfo(CWnd* tool, LPCWSTR text) const;
};
