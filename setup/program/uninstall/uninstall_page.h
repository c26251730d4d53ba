// What the uninstaller's pages add to setup's page base: their frame and the
// buttons' normal and pressed bitmaps.
#pragma once

#include <span>

#include "setup/program/shared/setup_page.h"

class CUninstallerFrame;

class CUninstallPage : public CSetupPage {
 public:
  using Frame = CUninstallerFrame;
  CUninstallPage(UINT templateId, CUninstallerFrame* frame, UINT backgroundId, std::span<const WPARAM> pageKeys = {});

 protected:
  CUninstallerFrame* m_pFrame;
};
