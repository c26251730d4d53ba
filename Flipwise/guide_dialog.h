// The guidance dialog: a caption-less picture window with a title, the
// guidance text, a close button and an animation of the sheets being turned
// over, one frame a second. Dragged by its body; closed by its button or by
// a posted WM_GUIDE_CLOSE. CFlipwiseDlg reads left to right (template 102),
// CFlipwiseDlgArabic is its mirror (template 142).
#pragma once

#include "platform/mfc/mfc.h"

namespace flipwise {

// Posted by whoever wants the guide gone; a sent one is not looked at.
inline constexpr UINT WM_GUIDE_CLOSE = WM_USER + 120;

// The window property a second start looks for, and its value.
extern const LPCWSTR kGuideProperty;
inline constexpr UINT_PTR kGuidePropertyValue = 100;

class CGuideDialog : public CDialog {
 public:
  ~CGuideDialog() override;

 protected:
  explicit CGuideDialog(UINT templateId);

  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* message) override;
  BOOL OnInitDialog() override;

  void OnSysCommand(UINT id, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnBnClickedClose();
  LRESULT OnNcHitTest(CPoint point);
  void OnTimer(UINT_PTR id);
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  DECLARE_MESSAGE_MAP()

 private:
  // Draws a frame stretched over the picture control's rectangle.
  void DrawFrame(CDC& dc, HBITMAP frame);
  void PaintMinimised();

  CButton close_;
  CBitmapButton picture_;
  HICON icon_ = nullptr;
  CBrush titleBrush_, textBrush_;
  HBITMAP shownFrame_ = nullptr;  // the picture control's image, released when replaced
};

class CFlipwiseDlg : public CGuideDialog {
 public:
  CFlipwiseDlg() : CGuideDialog(102) {}
};

class CFlipwiseDlgArabic : public CGuideDialog {
 public:
  CFlipwiseDlgArabic() : CGuideDialog(142) {}
};

}  // namespace flipwise
