// What the uninstaller's pages share: the background bitmap stretched over
// the client area, buttons skinned from the picture module when the frame
// uses it, transparent static texts and the key filter.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "Aerobind/static_trans.h"
#include "platform/mfc/mfc.h"

class CDlg_UnistallMainManage;

class CUninstallPage : public CDialog {
 public:
  CUninstallPage(UINT templateId, CDlg_UnistallMainManage* frame, UINT backgroundId, std::span<const WPARAM> pageKeys = {});
  ~CUninstallPage() override;

  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  // Loads the background and skins the buttons from the picture module when
  // the frame uses it; the resource module is the previous one afterwards.
  void LoadPageBitmaps(std::span<CxSkinButton* const> buttons);
  void ExchangeTransparentTexts(CDataExchange* dx, std::span<const int> ids);
  BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

  CDlg_UnistallMainManage* m_pFrame;

 private:
  UINT backgroundId_;
  std::span<const WPARAM> pageKeys_;
  HBITMAP background_ = nullptr;
  std::vector<std::unique_ptr<CStaticTrans>> texts_;
};
