// What the uninstaller's pages add to setup's page base: their frame and the
// buttons' normal and pressed bitmaps.
#pragma once

#include <span>

#include "setup/program/shared/setup_page.h"

class CDlg_UnistallMainManage;

class CUninstallPage : public CSetupPage {
 public:
  using Frame = CDlg_UnistallMainManage;
  CUninstallPage(UINT templateId, CDlg_UnistallMainManage* frame, UINT backgroundId, std::span<const WPARAM> pageKeys = {});

 protected:
  CDlg_UnistallMainManage* m_pFrame;
};
