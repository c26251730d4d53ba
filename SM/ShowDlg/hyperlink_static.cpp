/*
 * Draws a static control's text in an underlined copy of its parent's font and makes it act as a
 * link. Over the measured text the cursor turns to a hand, and a left click there opens the target
 * with the shell. The font is made on the first paint once the parent has a font, and the text is
 * measured only after that, so before the first paint no point counts as over the text. SetLink
 * and subclassing both reset the measurement.
 */
#include "SM/ShowDlg/hyperlink_static.h"

namespace korla::showdlg {

BEGIN_MESSAGE_MAP(CHyperlinkStatic, CStatic)
ON_WM_LBUTTONDOWN()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CHyperlinkStatic::CHyperlinkStatic()
    : hand_(LoadCursorW(nullptr, IDC_HAND)), arrow_(LoadCursorW(nullptr, IDC_ARROW)) {}

CHyperlinkStatic::~CHyperlinkStatic() = default;

void CHyperlinkStatic::SetLink(LPCWSTR text, LPCWSTR target) {
  text_ = text;
  target_ = target;
  measured_ = false;
  SetWindowText(text);  // for readers of the window's text
}

void CHyperlinkStatic::PreSubclassWindow() {
  // Without SS_NOTIFY a static control is transparent to hit-testing and would receive no mouse
  // messages.
  SetWindowLongW(m_hWnd, GWL_STYLE, GetWindowLongW(m_hWnd, GWL_STYLE) | SS_NOTIFY);
  GetWindowText(text_);
  measured_ = false;
  CStatic::PreSubclassWindow();
}

void CHyperlinkStatic::CreateLinkFont() {
  CWnd* parent = GetParent();
  HFONT parentFont = parent ? reinterpret_cast<HFONT>(parent->SendMessage(WM_GETFONT, 0, 0)) : nullptr;
  LOGFONTW description{};
  // If the parent has no font, fontMade_ stays false and the next OnPaint tries again.
  if (!parentFont || !GetObjectW(parentFont, sizeof description, &description)) return;
  description.lfUnderline = 1;
  description.lfHeight = -12;
  fontMade_ = font_.CreateFontIndirect(&description) != FALSE;
}

void CHyperlinkStatic::MeasureLinkText() {
  if (measured_ || !fontMade_) return;
  CClientDC dc(this);
  HGDIOBJ old = SelectObject(dc.GetSafeHdc(), font_.m_hObject);
  measured_ = GetTextExtentPoint32W(dc.GetSafeHdc(), text_, text_.GetLength(), &extent_) != FALSE;
  SelectObject(dc.GetSafeHdc(), old);
}

bool CHyperlinkStatic::OverText(CPoint point) const {
  // Only the rectangle from the control's origin to the text's extent counts: if the text measured
  // 20 by 13, then (2,2) is over it but (300,2) and (2,28) are not.
  return measured_ && point.x >= 0 && point.x < extent_.cx && point.y >= 0 && point.y < extent_.cy;
}

void CHyperlinkStatic::OnPaint() {
  CPaintDC dc(this);
  if (!fontMade_) CreateLinkFont();
  HGDIOBJ old = fontMade_ ? SelectObject(dc.GetSafeHdc(), font_.m_hObject) : nullptr;
  SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
  SetTextColor(dc.GetSafeHdc(), RGB(0, 0, 0));
  TextOutW(dc.GetSafeHdc(), 0, 0, text_, text_.GetLength());
  if (old) SelectObject(dc.GetSafeHdc(), old);
}

void CHyperlinkStatic::OnMouseMove(UINT, CPoint point) {
  if (!tracking_) {
    // The first move only asks for WM_MOUSELEAVE; the cursor is set from the next move on.
    TRACKMOUSEEVENT request{sizeof request, TME_LEAVE, m_hWnd, 0};
    TrackMouseEvent(&request);
    tracking_ = true;
  } else {
    MeasureLinkText();
    SetCursor(OverText(point) ? hand_ : arrow_);
  }
  Default();
}

void CHyperlinkStatic::OnMouseLeave() {
  tracking_ = false;
  SetCursor(arrow_);
}

void CHyperlinkStatic::OnLButtonDown(UINT, CPoint point) {
  MeasureLinkText();
  if (OverText(point)) ShellExecuteW(nullptr, u"open", target_, nullptr, nullptr, SW_SHOWNORMAL);
  Default();
}

void CHyperlinkStatic::OnDestroy() {
  CStatic::OnDestroy();
  // The font is deleted only after the base class has handled the window's destruction.
  font_.DeleteObject();
}

}  // namespace korla::showdlg
