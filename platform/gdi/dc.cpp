#include "platform/gdi/dc.h"

#include <utility>

#include "platform/gdi/device_drawing.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/rop.h"
#include "platform/kernel/errors.h"

namespace korla::gdi {

DeviceContext::DeviceContext(std::shared_ptr<Surface> fixedSurface) : fixed_(std::move(fixedSurface)) {
  state.pen = std::static_pointer_cast<Pen>(StockObject(BLACK_PEN));
  state.brush = std::static_pointer_cast<Brush>(StockObject(WHITE_BRUSH));
  state.font = std::static_pointer_cast<Font>(StockObject(SYSTEM_FONT));
  state.palette = std::static_pointer_cast<Palette>(StockObject(DEFAULT_PALETTE));
  state.bitmap = StockBitmap();
}

DeviceContext::~DeviceContext() {
  if (state.bitmap && !state.bitmap->stock) state.bitmap->selected = false;
}

Transform DeviceContext::ToDevice() const {
  const DcState& s = state;
  double sx = static_cast<double>(s.viewportExt.cx) / s.windowExt.cx, sy = static_cast<double>(s.viewportExt.cy) / s.windowExt.cy;
  Transform page{sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy};
  Transform t = s.graphicsMode == GM_ADVANCED ? Transform::Of(s.world).Then(page) : page;
  if (Mirrored()) t = t.Then(Transform{-1, 0, 0, 1, static_cast<double>(surface().width() - 1), 0});
  return t;
}

POINT DeviceContext::DevicePoint(double x, double y) const {
  PointD p = ToDevice().Apply({x, y});
  return POINT{RoundToLong(p.x), RoundToLong(p.y)};
}

RECT DeviceContext::DeviceRect(double left, double top, double right, double bottom) const {
  POINT a = DevicePoint(left, top), b = DevicePoint(right, bottom);
  LONG shift = Mirrored() ? 1 : 0;
  return RECT{std::min(a.x, b.x) + shift, std::min(a.y, b.y), std::max(a.x, b.x) + shift, std::max(a.y, b.y)};
}

Region DeviceContext::Visible() {
  Region bounds(RECT{0, 0, surface().width(), surface().height()});
  return state.clip ? Region::Combine(bounds, *state.clip, RGN_AND) : bounds;
}

bool DeviceContext::SelectBitmap(const std::shared_ptr<Bitmap>& bitmap) {
  if (fixed_ || (bitmap->selected && bitmap != state.bitmap)) return false;
  if (state.bitmap && !state.bitmap->stock) state.bitmap->selected = false;
  if (!bitmap->stock) bitmap->selected = true;
  state.bitmap = bitmap;
  state.clip.reset();  // selecting a bitmap resets the clip region to the whole surface
  return true;
}

void DeviceContext::Restore(DcState s) {
  std::shared_ptr<Bitmap> bitmap = s.bitmap;
  s.bitmap = state.bitmap;
  state = std::move(s);
  if (bitmap != state.bitmap && !fixed_) {
    auto clip = state.clip;
    if (SelectBitmap(bitmap)) state.clip = clip;
  }
}

std::shared_ptr<DeviceContext> LookupDC(HDC dc) {
  auto context = Lookup<DeviceContext>(dc);
  if (!context) SetLastError(ERROR_INVALID_HANDLE);
  return context;
}

HDC CreateSurfaceDC(std::shared_ptr<Surface> surface) {
  return static_cast<HDC>(InsertObject(std::make_shared<DeviceContext>(std::move(surface))));
}

}  // namespace korla::gdi

using namespace korla::gdi;

HDC WINAPI CreateCompatibleDC(HDC dc) {
  if (dc && !LookupDC(dc)) return nullptr;
  return static_cast<HDC>(InsertObject(std::make_shared<DeviceContext>()));
}

BOOL WINAPI DeleteDC(HDC dc) {
  auto context = LookupDC(dc);
  if (!context) return FALSE;
  context->BeforeDelete();
  return RemoveObject(dc) ? TRUE : FALSE;
}

int WINAPI SaveDC(HDC dc) {
  auto context = LookupDC(dc);
  if (!context) return 0;
  context->saved.push_back(context->state);
  return static_cast<int>(context->saved.size());
}

BOOL WINAPI RestoreDC(HDC dc, int saved) {
  auto context = LookupDC(dc);
  if (!context) return FALSE;
  int depth = static_cast<int>(context->saved.size());
  int index = saved < 0 ? depth + saved : saved - 1;  // negative: relative to the newest state
  if (index < 0 || index >= depth) return FALSE;
  DcState s = context->saved[index];
  context->saved.resize(index);
  context->Restore(std::move(s));
  return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ handle) {
  auto context = LookupDC(dc);
  auto object = LookupObject(handle);
  if (!context || !object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DcState& s = context->state;
  if (auto pen = std::dynamic_pointer_cast<Pen>(object)) return std::exchange(s.pen, pen)->handle;
  if (auto brush = std::dynamic_pointer_cast<Brush>(object)) return std::exchange(s.brush, brush)->handle;
  if (auto font = std::dynamic_pointer_cast<Font>(object)) return std::exchange(s.font, font)->handle;
  if (auto bitmap = std::dynamic_pointer_cast<Bitmap>(object)) {
    auto previous = s.bitmap;
    if (!context->SelectBitmap(bitmap)) return nullptr;
    return previous->handle;
  }
  if (auto region = std::dynamic_pointer_cast<RegionObject>(object)) {
    return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(SelectClipRgn(dc, static_cast<HRGN>(handle))));
  }
  return nullptr;
}

HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type) {
  auto context = LookupDC(dc);
  if (!context) return nullptr;
  const DcState& s = context->state;
  switch (type) {
    case OBJ_PEN: return s.pen->handle;
    case OBJ_BRUSH: return s.brush->handle;
    case OBJ_FONT: return s.font->handle;
    case OBJ_BITMAP: return s.bitmap->handle;
    case OBJ_PAL: return s.palette->handle;
    default: return nullptr;
  }
}

int WINAPI GetDeviceCaps(HDC dc, int index) {
  auto context = LookupDC(dc);
  if (!context) return 0;
  if (auto value = context->DeviceCaps(index)) return *value;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return kScreenWidth * 254 / (kScreenDpi * 10);
    case VERTSIZE: return kScreenHeight * 254 / (kScreenDpi * 10);
    case HORZRES: return kScreenWidth;
    case VERTRES: return kScreenHeight;
    case BITSPIXEL: return context->surface().bpp();
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return kScreenDpi;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case CURVECAPS:
    case LINECAPS:
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7800;
    case COLORRES: return 24;
    default: return 0;
  }
}

namespace {

// Sets one attribute of the DC's state and returns its former value, or fail on a bad handle.
template <class T, class V>
T Exchange(HDC dc, T DcState::*member, V value, T fail) {
  auto context = LookupDC(dc);
  if (!context) return fail;
  return std::exchange(context->state.*member, static_cast<T>(value));
}

template <class T>
T Get(HDC dc, T DcState::*member, T fail) {
  auto context = LookupDC(dc);
  return context ? context->state.*member : fail;
}

}  // namespace

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) { return Exchange(dc, &DcState::textColor, color, CLR_INVALID); }
COLORREF WINAPI GetTextColor(HDC dc) { return Get(dc, &DcState::textColor, CLR_INVALID); }
COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) { return Exchange(dc, &DcState::bkColor, color, CLR_INVALID); }
COLORREF WINAPI GetBkColor(HDC dc) { return Get(dc, &DcState::bkColor, CLR_INVALID); }
COLORREF WINAPI SetDCBrushColor(HDC dc, COLORREF color) { return Exchange(dc, &DcState::dcBrushColor, color, CLR_INVALID); }
COLORREF WINAPI SetDCPenColor(HDC dc, COLORREF color) { return Exchange(dc, &DcState::dcPenColor, color, CLR_INVALID); }
UINT WINAPI SetTextAlign(HDC dc, UINT align) { return Exchange(dc, &DcState::textAlign, align, GDI_ERROR); }
UINT WINAPI GetTextAlign(HDC dc) { return Get(dc, &DcState::textAlign, GDI_ERROR); }
int WINAPI GetBkMode(HDC dc) { return Get(dc, &DcState::bkMode, 0); }
int WINAPI GetROP2(HDC dc) { return Get(dc, &DcState::rop2, 0); }
int WINAPI GetStretchBltMode(HDC dc) { return Get(dc, &DcState::stretchMode, 0); }
int WINAPI GetPolyFillMode(HDC dc) { return Get(dc, &DcState::polyFillMode, 0); }

int WINAPI SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Exchange(dc, &DcState::bkMode, mode, 0);
}
int WINAPI SetROP2(HDC dc, int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return Exchange(dc, &DcState::rop2, rop2, 0);
}
int WINAPI SetStretchBltMode(HDC dc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return Exchange(dc, &DcState::stretchMode, mode, 0);
}
int WINAPI SetPolyFillMode(HDC dc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return Exchange(dc, &DcState::polyFillMode, mode, 0);
}

BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old) {
  auto context = LookupDC(dc);
  if (!context) return FALSE;
  if (old) *old = context->state.brushOrg;
  context->state.brushOrg = POINT{x, y};
  return TRUE;
}

DWORD WINAPI SetLayout(HDC dc, DWORD layout) {
  auto context = LookupDC(dc);
  if (!context) return GDI_ERROR;
  return std::exchange(context->state.layout, layout & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED));
}

DWORD WINAPI GetLayout(HDC dc) {
  auto context = LookupDC(dc);
  return context ? context->state.layout : GDI_ERROR;
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
  auto context = LookupDC(dc);
  if (!context) return CLR_INVALID;
  POINT p = context->DevicePoint({x, y});
  if (!context->Visible().Contains(p.x, p.y)) return CLR_INVALID;
  Surface& s = context->surface();
  DWORD raw = s.GetRaw(p.x, p.y);
  if (context->MonochromeTarget()) return raw ? RGB(255, 255, 255) : RGB(0, 0, 0);
  return s.ColorOf(raw);
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color) {
  auto context = LookupDC(dc);
  if (!context) return CLR_INVALID;
  POINT p = context->DevicePoint({x, y});
  if (!context->Visible().Contains(p.x, p.y)) return CLR_INVALID;
  Surface& s = context->surface();
  DWORD raw = s.RawOf(color);
  if (DeviceDrawing* device = context->Drawing())
    device->FillRects(*context, {RECT{p.x, p.y, p.x + 1, p.y + 1}}, Ink::Solid(s, color), nullptr, Rop2AsRop3(R2_COPYPEN));
  else
    s.SetRaw(p.x, p.y, raw);
  return s.ColorOf(raw);
}
