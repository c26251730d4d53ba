// CPictureButton: the owner-drawn push button of the status programs. It
// draws a bitmap of the current resource module, one for its normal look,
// one while the mouse rests on it and one while it is held down, and lets
// the background show wherever the bitmap has the colour of its top-left
// pixel. Clicks reach the owner as ordinary button commands.
#pragma once

#include "platform/mfc/mfc.h"

namespace korla::sm {

// A dialog's picture button: its control id and its normal, pressed and hover
// bitmaps (0 for a button without pictures).
struct ButtonPictures {
  int control;
  UINT normal, pressed, hover;
};

class CPictureButton : public CButton {
  DECLARE_DYNAMIC(CPictureButton)
 public:
  CPictureButton() = default;
  ~CPictureButton() override;

  // Gives the button its pictures (bitmap ids) and sizes it to the normal
  // one, keeping its place and bringing it to the top of its siblings.
  void SetBitmaps(UINT normal, UINT pressed, UINT hover);

  // Copies the rectangle (x, y, width, height) of `picture`, from its
  // top-left corner, into `target` at (x, y); pixels of the picture's
  // top-left colour leave the target as it was.
  static void DrawTransparentBitmap(HDC target, HBITMAP picture, int x, int y, int width, int height);

 protected:
  void PreSubclassWindow() override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnMouseHover(UINT flags, CPoint point);
  void OnMouseLeave();
  DECLARE_MESSAGE_MAP()

 private:
  // The picture the drawing request shows, by the rules of the states.
  UINT ChosenPicture() const;

  BOOL hover_ = FALSE;
  BOOL tracking_ = FALSE;
  BOOL pressed_ = FALSE;
  BOOL clicked_ = FALSE;
  BOOL disabled_ = FALSE;
  CBitmap picture_;
  UINT normalId_ = 0;
  UINT pressedId_ = 0;
  UINT hoverId_ = 0;
  UINT clickedId_ = 0;
  UINT disabledId_ = 0;
  enum class Source { kNone = 0, kBitmaps = 2 } source_ = Source::kNone;
};

}  // namespace korla::sm
