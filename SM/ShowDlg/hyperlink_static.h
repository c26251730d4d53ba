// CHyperlinkStatic: a static text drawn underlined that shows the hand
// cursor over its text and opens its target with the shell when the text is
// clicked.
#pragma once

#include "platform/mfc/mfc.h"

namespace korla::showdlg {

class CHyperlinkStatic : public CStatic {
 public:
  CHyperlinkStatic();
  ~CHyperlinkStatic() override;

  // The text shown and what a click opens; measured again when next needed.
  void SetLink(LPCWSTR text, LPCWSTR target);

 protected:
  void PreSubclassWindow() override;
  void OnLButtonDown(UINT flags, CPoint point);
  void OnPaint();
  void OnDestroy();
  void OnMouseMove(UINT flags, CPoint point);
  void OnMouseLeave();
  DECLARE_MESSAGE_MAP()

 private:
  // The parent's font, underlined and 12 pixels high; nothing while the
  // parent has no font.
  void CreateLinkFont();
  // The text's size in that font, once the font exists.
  void MeasureLinkText();
  bool OverText(CPoint point) const;

  CString text_;
  CString target_;
  CFont font_;
  SIZE extent_{};
  bool fontMade_ = false;
  bool tracking_ = false;
  bool measured_ = false;
  HCURSOR hand_;
  HCURSOR arrow_;
};

}  // namespace korla::showdlg
