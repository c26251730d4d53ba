#include "platform/resources/system_icons.h"

#include <algorithm>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/resources/resources.h"

namespace korla::resources {
namespace {

constexpr WORD kFirst = 32512, kLast = 32518;
// Painted first and made the mask afterwards: no shape uses it.
constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// Fills a shape drawn by `draw` with a brush of `fill` and an edge of `edge`.
template <class Draw>
void Shape(HDC dc, COLORREF fill, COLORREF edge, Draw draw) {
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, edge);
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  draw();
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void Glyph(HDC dc, RECT r, const char16_t* text, COLORREF color, LONG height) {
  HFONT font = CreateFontW(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
}

void Disc(HDC dc, LONG s, COLORREF fill, COLORREF edge) {
  Shape(dc, fill, edge, [&] { Ellipse(dc, 1, 1, s - 1, s - 1); });
}

void Cross(HDC dc, LONG s) {
  HPEN pen = CreatePen(PS_SOLID, std::max<LONG>(2, s / 8), kWhite);
  HGDIOBJ old = SelectObject(dc, pen);
  LONG a = s * 3 / 10, b = s - 1 - a;
  MoveToEx(dc, a, a, nullptr);
  LineTo(dc, b, b);
  MoveToEx(dc, b, a, nullptr);
  LineTo(dc, a, b);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void Warning(HDC dc, LONG s) {
  const POINT triangle[] = {{s / 2, 1}, {s - 2, s - 3}, {1, s - 3}};
  Shape(dc, RGB(255, 204, 0), RGB(128, 96, 0), [&] { Polygon(dc, triangle, 3); });
  Glyph(dc, RECT{0, s / 4, s, s - 3}, u"!", kBlack, s * 5 / 8);
}

void Window(HDC dc, LONG s) {
  Shape(dc, kWhite, kBlack, [&] { Rectangle(dc, 1, 3, s - 1, s - 3); });
  Shape(dc, RGB(0, 51, 153), RGB(0, 51, 153), [&] { Rectangle(dc, 2, 4, s - 2, 4 + std::max<LONG>(2, s / 5)); });
}

void Shield(HDC dc, LONG s) {
  const POINT outline[] = {{s / 2, 1}, {s - 3, s / 5}, {s - 4, s * 3 / 5}, {s / 2, s - 2}, {3, s * 3 / 5}, {2, s / 5}};
  const POINT left[] = {{s / 2, 1}, {s / 2, s - 2}, {3, s * 3 / 5}, {2, s / 5}};
  Shape(dc, RGB(255, 204, 0), RGB(0, 51, 128), [&] { Polygon(dc, outline, 6); });
  Shape(dc, RGB(0, 102, 204), RGB(0, 51, 128), [&] { Polygon(dc, left, 4); });
}

}  // namespace

bool IsSystemIcon(LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) return false;
  auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  return id >= kFirst && id <= kLast;
}

std::optional<gdi::IconImage> SystemIconImage(LPCWSTR name, LONG s) {
  if (!IsSystemIcon(name)) return std::nullopt;
  auto image = gdi::BlankIconImage(s, s, false);
  if (!image) return std::nullopt;
  HDC dc = gdi::CreateSurfaceDC(image->color);
  RECT all{0, 0, s, s};
  HBRUSH key = CreateSolidBrush(kKey);
  FillRect(dc, &all, key);
  DeleteObject(key);
  const RECT inner{1, 1, s - 1, s - 1};
  switch (reinterpret_cast<ULONG_PTR>(name)) {
    case 32513:  // IDI_HAND
      Disc(dc, s, RGB(204, 0, 0), RGB(128, 0, 0));
      Cross(dc, s);
      break;
    case 32514:  // IDI_QUESTION
      Disc(dc, s, RGB(0, 102, 204), RGB(0, 51, 128));
      Glyph(dc, inner, u"?", kWhite, s * 5 / 8);
      break;
    case 32515: Warning(dc, s); break;  // IDI_EXCLAMATION
    case 32516:                         // IDI_ASTERISK
      Disc(dc, s, RGB(0, 102, 204), RGB(0, 51, 128));
      Glyph(dc, inner, u"i", kWhite, s * 5 / 8);
      break;
    case 32518: Shield(dc, s); break;  // IDI_SHIELD
    default: Window(dc, s); break;     // IDI_APPLICATION, IDI_WINLOGO
  }
  DeleteDC(dc);
  const DWORD keyRaw = image->color->RawOf(kKey);
  for (LONG y = 0; y < s; ++y)
    for (LONG x = 0; x < s; ++x) {
      bool through = image->color->GetRaw(x, y) == keyRaw;
      image->mask->SetRaw(x, y, through ? 1 : 0);
      if (through) image->color->SetRaw(x, y, 0);
    }
  return image;
}

}  // namespace korla::resources
