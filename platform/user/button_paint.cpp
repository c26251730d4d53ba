// How a button looks: the classic push button, check box, radio button and
// group box, or the parent's drawing for an owner-drawn one.
#include "platform/user/button_paint.h"

#include "platform/gdi/icons.h"
#include "platform/user/control_state.h"
#include "platform/user/controls.h"
#include "platform/user/paint.h"
#include "platform/user/text_direction.h"

namespace korla::user {
namespace {

constexpr int kBoxSize = kCheckBoxSize;

std::u16string TextOf(HWND button) {
  // One extra element for the terminator GetWindowTextW writes; the resize then trims to the
  // returned count, which excludes it.
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(button)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(button, text.data(), static_cast<int>(text.size()))));
  return text;
}

// An icon is scaled to `size`; anything else is taken as a bitmap and copied unscaled from its top
// left, deselected again before the memory DC is deleted.
void DrawPicture(HDC dc, int x, int y, SIZE size, const ButtonPicture& picture) {
  if (picture.type == IMAGE_ICON) {
    DrawIconEx(dc, x, y, static_cast<HICON>(picture.image), size.cx, size.cy, 0, nullptr, DI_NORMAL);
    return;
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, picture.image);
  BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

// A disabled button's picture, as DrawState's DSS_DISABLED draws it: the
// picture's shape (what is not white when drawn over white) in the
// highlight colour one pixel right and down, then in the shadow colour.
void DrawEmbossed(HDC dc, int x, int y, SIZE size, const ButtonPicture& picture) {
  HDC shapeDc = CreateCompatibleDC(dc);
  HBITMAP shape = CreateCompatibleBitmap(dc, size.cx, size.cy);
  HGDIOBJ oldShape = SelectObject(shapeDc, shape);
  RECT all{0, 0, size.cx, size.cy};
  FillRect(shapeDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The picture is drawn over white in a scratch colour bitmap so the mask step can tell its shape
  // from the empty area.
  DrawPicture(shapeDc, 0, 0, size, picture);
  HDC maskDc = CreateCompatibleDC(dc);
  HBITMAP mask = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  SetBkColor(shapeDc, RGB(255, 255, 255));  // white becomes 1, the shape 0
  BitBlt(maskDc, 0, 0, size.cx, size.cy, shapeDc, 0, 0, SRCCOPY);
  SelectObject(maskDc, oldMask);
  constexpr DWORD kBrushWhereClear = 0xF0AA0029;  // MAKEROP4(the destination, PATCOPY)
  // Highlight at one pixel right and down first, then shadow at the exact spot over it, leaving a
  // light rim below and right of the dark shape.
  for (auto [offset, color] : {std::pair{1, COLOR_BTNHIGHLIGHT}, std::pair{0, COLOR_BTNSHADOW}}) {
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(color));
    // No source DC: the operation uses only the brush and the mask, so mask bits of 0 (the shape)
    // get the brush and bits of 1 keep the destination.
    MaskBlt(dc, x + offset, y + offset, size.cx, size.cy, nullptr, 0, 0, mask, 0, 0, kBrushWhereClear);
    SelectObject(dc, oldBrush);
  }
  DeleteObject(mask);
  DeleteDC(maskDc);
  SelectObject(shapeDc, oldShape);
  DeleteObject(shape);
  DeleteDC(shapeDc);
}

// The picture centred in the face, clipped to it.
void FacePicture(HDC dc, const RECT& r, const ButtonPicture& picture, bool enabled) {
  const SIZE size = picture.image ? ImageSize(picture.image, picture.type) : SIZE{0, 0};
  // A picture with no handle, or of zero width or height, draws nothing.
  if (size.cx == 0 || size.cy == 0) return;
  // Centred by halving the spare room: a 16-wide icon in a 75-wide face starts (75 - 16) / 2 = 29
  // in; a larger picture gets a negative offset and is clipped.
  const int x = r.left + (r.right - r.left - size.cx) / 2, y = r.top + (r.bottom - r.top - size.cy) / 2;
  // SaveDC and RestoreDC undo the clip intersection, so later drawing in this DC is not confined
  // to the face.
  int saved = SaveDC(dc);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  if (enabled) DrawPicture(dc, x, y, size, picture);
  else DrawEmbossed(dc, x, y, size, picture);
  RestoreDC(dc, saved);
}

void PushButton(HDC dc, RECT r, const ButtonLook& look, const std::u16string& text, bool isDefault, bool enabled,
                UINT reading) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // The default button gets a one-pixel frame, and the edge is drawn inside it.
  if (isDefault) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  // BF_ADJUST shrinks `r` past the edge, so content and focus rectangle lie within it.
  DrawEdge(dc, &r, look.pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  RECT textRect = r;
  if (look.pushed) OffsetBy(textRect, 1);
  if (look.picture.shown) FacePicture(dc, textRect, look.picture, enabled);
  else DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | reading);
  if (look.focused) {
    // Based on `r`, not the shifted textRect, so the focus rectangle stays put while the content
    // moves.
    RECT focus{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    DrawFocusRect(dc, &focus);
  }
}

void CheckMark(HDC dc, const RECT& box) {
  HBRUSH ink = GetSysColorBrush(COLOR_WINDOWTEXT);
  // Seven columns of a bold tick: down three pixels, then up. Like a glyph, the
  // tick keeps its shape in a mirrored DC.
  bool mirrored = GetLayout(dc) & LAYOUT_RTL;
  for (int i = 0; i < 7; ++i) {
    int x = box.left + 3 + (mirrored ? 6 - i : i);
    // Tops run 5, 6, 7 for the first three columns, then 9 - i gives 6, 5, 4, 3; each stroke is
    // three pixels tall. Mirrored, columns are placed in reverse order so the flip of x restores
    // the shape.
    int y = box.top + (i < 3 ? 5 + i : 9 - i);
    RECT stroke{x, y, x + 1, y + 3};
    FillRect(dc, &stroke, ink);
  }
}

// A check box or radio button: the box at the left and the text after it, or
// the box at the right (BS_LEFTTEXT, or WS_EX_RIGHT in effect) with the text
// before it, aligned to the box for WS_EX_RIGHT.
void Box(HDC dc, RECT r, const ButtonLook& look, const std::u16string& text, bool radio, HBRUSH background, bool boxRight,
         UINT textFormat) {
  if (background) FillRect(dc, &r, background);
  LONG boxLeft = boxRight ? r.right - kBoxSize : r.left;
  // Vertically centred: in a 20-high client area the box's top is (20 - 13) / 2 = 3 below r.top.
  RECT box{boxLeft, r.top + (r.bottom - r.top - kBoxSize) / 2, boxLeft + kBoxSize, 0};
  box.bottom = box.top + kBoxSize;
  if (radio) {
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
    // The pen made here is deleted only after the old pen is back in the DC; the system-colour
    // brushes are not deleted.
    HPEN edge = CreatePen(0, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, edge);
    Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
    if (look.check == BST_CHECKED) {
      SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
      SelectObject(dc, GetStockObject(NULL_PEN));
      // The dot spans pixels 4 to 9 of the box, drawn with NULL_PEN so no outline widens it.
      Ellipse(dc, box.left + 4, box.top + 4, box.left + 9, box.top + 9);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(edge);
  } else {
    DrawCheckBox(dc, box, look.check);
  }
  // A 4-pixel gap separates box and text on whichever side the box is.
  RECT textRect = boxRight ? RECT{r.left, r.top, box.left - 4, r.bottom} : RECT{box.right + 4, r.top, r.right, r.bottom};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, textFormat | DT_VCENTER | DT_SINGLELINE);
  if (look.focused) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    // Hugs the measured text plus one pixel each side, from the aligned edge, clamped to the
    // client area: with DT_RIGHT, textRect.right 100 and a 40-wide text, the left is 59.
    RECT focus = (textFormat & DT_RIGHT)
                     ? RECT{std::max(textRect.right - extent.cx - 1, r.left), textRect.top, textRect.right + 1, textRect.bottom}
                     : RECT{textRect.left - 1, textRect.top, std::min(textRect.left + extent.cx + 1, r.right), textRect.bottom};
    DrawFocusRect(dc, &focus);
  }
}

void GroupBox(HDC dc, RECT r, const std::u16string& text, HBRUSH background, UINT reading) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The frame starts half a text line down, so the caption sits across its top edge.
  RECT frame{r.left, r.top + metrics.tmHeight / 2, r.right, r.bottom};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (text.empty()) return;
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  RECT label{r.left + 8, r.top, r.left + 8 + extent.cx + 4, r.top + metrics.tmHeight};
  // The caption cell, 8 in and 4 wider than the text, is filled to cut the frame; with no brush
  // from the parent the frame shows through the text.
  if (background) FillRect(dc, &label, background);
  label.left += 2;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_LEFT | DT_SINGLELINE | reading);
}

}  // namespace

// Any non-zero check draws the tick; BST_INDETERMINATE differs from checked only by the
// button-face fill.
void DrawCheckBox(HDC dc, const RECT& box, UINT check) {
  FillRect(dc, &box, GetSysColorBrush(check == BST_INDETERMINATE ? COLOR_BTNFACE : COLOR_WINDOW));
  // A copy, because DrawEdge takes a modifiable rectangle and `box` is const.
  RECT edge = box;
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  if (check != BST_UNCHECKED) CheckMark(dc, box);
}

void OffsetBy(RECT& rect, int amount) {
  rect.left += amount;
  rect.top += amount;
  rect.right += amount;
  rect.bottom += amount;
}

// Owner-drawn buttons hand the whole client area to the parent's WM_DRAWITEM; all others get the
// control font, text colour and direction, then are drawn by type, with any type not named below
// drawn as a push button. EndPaint ends each path.
void PaintButton(HWND button, const ButtonLook& look) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(button, &paint);
  RECT r{};
  GetClientRect(button, &r);
  auto style = static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE));
  DWORD type = style & BS_TYPEMASK;
  if (type == BS_OWNERDRAW) {
    // Selected before the parent draws, so its text defaults to the button's font.
    SelectObject(dc, ControlFont(look.font));
    DRAWITEMSTRUCT item{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID(button)), 0, ODA_DRAWENTIRE,
                        (look.pushed ? ODS_SELECTED : 0u) | (look.focused ? ODS_FOCUS : 0u) |
                            (IsWindowEnabled(button) ? 0u : ODS_DISABLED),
                        button, dc, r, 0};
    SendMessageW(GetParent(button), WM_DRAWITEM, static_cast<WPARAM>(item.CtlID), reinterpret_cast<LPARAM>(&item));
    EndPaint(button, &paint);
    return;
  }
  // Check boxes, radio buttons and group boxes ask for a static's colours and,
  // like a static, paint no background where the parent gives no brush; push
  // buttons ask for a button's.
  bool pushButton = type != BS_CHECKBOX && type != BS_AUTOCHECKBOX && type != BS_3STATE && type != BS_AUTO3STATE &&
                    type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON && type != BS_GROUPBOX;
  HBRUSH background = ParentColors(button, dc, pushButton ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(look.font));
  // Text goes transparently over whatever fill each painter made; a disabled button gets grey
  // text.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(button) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  std::u16string text = TextOf(button);
  TextDirection direction = TextDirectionOf(button);
  // Right-side direction puts the box on the right as BS_LEFTTEXT does, but only the direction
  // also right-aligns the text.
  bool boxRight = (style & BS_LEFTTEXT) || direction.right;
  UINT reading = direction.rtlReading ? DT_RTLREADING : 0;
  UINT textFormat = (direction.right ? DT_RIGHT : DT_LEFT) | reading;
  switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: Box(dc, r, look, text, false, background, boxRight, textFormat); break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: Box(dc, r, look, text, true, background, boxRight, textFormat); break;
    case BS_GROUPBOX: GroupBox(dc, r, text, background, reading); break;
    default: PushButton(dc, r, look, text, type == BS_DEFPUSHBUTTON, IsWindowEnabled(button), reading); break;
  }
  SelectObject(dc, oldFont);
  EndPaint(button, &paint);
}

}  // namespace korla::user
