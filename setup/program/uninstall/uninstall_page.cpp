/*
 * Passes the uninstaller's single button skin to the setup page base and keeps the frame for every
 * page.
 */
#include "setup/program/uninstall/uninstall_page.h"

#include "setup/program/uninstall/uninstaller_frame.h"

namespace {

constexpr ButtonSkin kButtonSkin{150, 151, 0, 0};

}  // namespace

CUninstallPage::CUninstallPage(UINT templateId, CUninstallerFrame* frame, UINT backgroundId, std::span<const WPARAM> pageKeys)
    : CSetupPage(templateId, frame, backgroundId, kButtonSkin, pageKeys), m_pFrame(frame) {}
