/*
 * Implements the page base. Each page holds a reference to its frame, its background and
 * button-skin ids, and the keys its filter lets through. LoadPageBitmaps points resources at the
 * frame's picture module when the frame uses one, loads background_, skins the buttons and
 * restores the previous module. OnEraseBkgnd stretches that bitmap and falls back to default
 * erasing until it exists. The page owns the bitmap and the transparent text controls.
 */
#include "setup/program/shared/setup_page.h"

#include "setup/program/shared/key_filter.h"
#include "setup/program/shared/page_background.h"
#include "setup/program/shared/setup_frame.h"

BEGIN_MESSAGE_MAP(CSetupPage, CDialog)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSetupPage::CSetupPage(UINT templateId, CSetupFrame* frame, UINT backgroundId, ButtonSkin skin, std::span<const WPARAM> pageKeys)
    : CDialog(templateId, frame), frame_(*frame), backgroundId_(backgroundId), skin_(skin), pageKeys_(pageKeys) {}

CSetupPage::~CSetupPage() {
  if (background_) DeleteObject(background_);
}

BOOL CSetupPage::PreTranslateMessage(MSG* message) {
  if (setup::IsFilteredKey(*message, pageKeys_)) return TRUE;
  return CDialog::PreTranslateMessage(message);
}

void CSetupPage::LoadPageBitmaps(std::span<CxSkinButton* const> buttons) {
  const HINSTANCE previous = AfxGetResourceHandle();
  if (frame_.m_bUsePictureDll && frame_.m_hPictureDll) AfxSetResourceHandle(frame_.m_hPictureDll);
  if (background_) DeleteObject(background_);
  background_ = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(backgroundId_));
  for (CxSkinButton* button : buttons) button->SetSkin(skin_.normal, skin_.pressed, skin_.hover, skin_.disabled);
  AfxSetResourceHandle(previous);
}

void CSetupPage::ExchangeTransparentTexts(CDataExchange* dx, std::span<const int> ids) {
  // Controls are created and subclassed on the first exchange only; later exchanges leave texts_
  // unchanged.
  if (!texts_.empty()) return;
  for (int id : ids) {
    texts_.push_back(std::make_unique<CStaticTrans>());
    DDX_Control(dx, id, *texts_.back());
  }
}

BOOL CSetupPage::OnEraseBkgnd(CDC* dc) {
  if (!background_) return CDialog::OnEraseBkgnd(dc);
  setup::StretchPageBackground(*this, dc, background_);
  return TRUE;
}
