// What the pages of both of setup's frames share: the page background bitmap
// stretched over the client area, buttons skinned from the picture module
// when the frame uses it, transparent static texts and the key filter.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "Aerobind/static_trans.h"
#include "platform/mfc/mfc.h"

class CSetupFrame;

// A page's button bitmaps: normal, pressed, hover and disabled (0: none).
struct ButtonSkin {
  UINT normal, pressed, hover, disabled;
};

class CSetupPage : public CDialog {
 public:
  CSetupPage(UINT templateId, CSetupFrame* frame, UINT backgroundId, ButtonSkin skin, std::span<const WPARAM> pageKeys);
  ~CSetupPage() override;

  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  // Loads the background and skins the buttons from the picture module when
  // the frame uses it; the resource module is the previous one afterwards.
  void LoadPageBitmaps(std::span<CxSkinButton* const> buttons);
  // Makes these static texts show the page background through.
  void ExchangeTransparentTexts(CDataExchange* dx, std::span<const int> ids);
  BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

 private:
  CSetupFrame& frame_;
  UINT backgroundId_;
  ButtonSkin skin_;
  std::span<const WPARAM> pageKeys_;
  HBITMAP background_ = nullptr;
  std::vector<std::unique_ptr<CStaticTrans>> texts_;
};
