// CxSkinButton: a push button drawn with bitmaps, one for each look: normal,
// pressed, under the mouse (hover) and disabled. The caption is drawn
// centred on the bitmap, grey when the button is disabled.
#pragma once

#include "platform/mfc/controls.h"

class KORLA_EXPORT CxSkinButton : public CButton {
  DECLARE_DYNAMIC(CxSkinButton)
 public:
  ~CxSkinButton() override;
  // Bitmaps of the current resource module; 0 leaves a look without one (the
  // normal bitmap serves).
  void SetSkin(UINT normal, UINT pressed, UINT hover, UINT disabled);
  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  void PreSubclassWindow() override;
  void OnMouseMove(UINT flags, CPoint point);
  void OnMouseLeave();
  DECLARE_MESSAGE_MAP()

 private:
  void FreeSkin();
  HBITMAP Look(UINT state) const;

  HBITMAP normal_ = nullptr;
  HBITMAP pressed_ = nullptr;
  HBITMAP hover_ = nullptr;
  HBITMAP disabled_ = nullptr;
  bool hovering_ = false;
};
