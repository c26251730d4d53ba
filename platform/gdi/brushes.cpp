// Brushes, pens and palettes.
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/errors.h"

using namespace korla::gdi;

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* log) {
  if (!log) return nullptr;
  switch (log->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(log->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(log->lbHatch), log->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(log->lbHatch));
    case BS_DIBPATTERNPT: return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(log->lbHatch), log->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  auto brush = std::make_shared<Brush>();
  brush->log = LOGBRUSH{BS_SOLID, color & 0x00FFFFFFu, 0};
  return static_cast<HBRUSH>(InsertObject(brush));
}

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto brush = std::make_shared<Brush>();
  brush->log = LOGBRUSH{BS_HATCHED, color & 0x00FFFFFFu, static_cast<ULONG_PTR>(hatch)};
  return static_cast<HBRUSH>(InsertObject(brush));
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP handle) {
  auto bitmap = Lookup<Bitmap>(handle);
  if (!bitmap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto brush = std::make_shared<Brush>();
  brush->log = LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(handle)};
  brush->pattern = std::make_shared<Surface>(*bitmap->surface);  // the brush keeps its own copy
  brush->monochromeDdbPattern = bitmap->MonochromeDdb();
  return static_cast<HBRUSH>(InsertObject(brush));
}

HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packedDib, UINT usage) {
  auto format = usage == DIB_RGB_COLORS && packedDib ? ParseDibHeader(static_cast<const BYTE*>(packedDib), SIZE_MAX / 2) : std::nullopt;
  if (!format) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pattern = DecodeDib(*format, static_cast<const BYTE*>(packedDib) + format->headerBytes, SIZE_MAX / 2, format->height);
  if (!pattern) return nullptr;
  auto brush = std::make_shared<Brush>();
  brush->log = LOGBRUSH{BS_DIBPATTERNPT, usage, reinterpret_cast<ULONG_PTR>(packedDib)};
  brush->pattern = std::move(pattern);
  return static_cast<HBRUSH>(InsertObject(brush));
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = std::make_shared<Pen>();
  pen->style = static_cast<DWORD>(style);
  // Wide pens draw solid lines with round ends and joins.
  if (width > 1 && style != PS_INSIDEFRAME && style != PS_NULL) pen->style = PS_SOLID | PS_GEOMETRIC;
  if (width > 1 && style == PS_INSIDEFRAME) pen->style |= PS_GEOMETRIC;
  pen->width = width < 0 ? 0 : static_cast<DWORD>(width);
  pen->brush = LOGBRUSH{BS_SOLID, color & 0x00FFFFFFu, 0};
  return static_cast<HPEN>(InsertObject(pen));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* log) {
  if (!log) return nullptr;
  return CreatePen(static_cast<int>(log->lopnStyle), log->lopnWidth.x, log->lopnColor);
}

HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  bool user = (style & PS_STYLE_MASK) == PS_USERSTYLE;
  if (!brush || (!geometric && width != 1) || (user != (styleCount > 0)) || (user && !styles) ||
      (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_HATCHED && brush->lbStyle != BS_NULL)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = std::make_shared<Pen>();
  pen->extended = true;
  pen->style = style;
  pen->width = geometric ? width : 0;
  pen->brush = *brush;
  if (brush->lbStyle == BS_NULL) pen->style = (style & ~PS_STYLE_MASK) | PS_NULL;
  if (user) pen->userStyle.assign(styles, styles + styleCount);
  return static_cast<HPEN>(InsertObject(pen));
}

HPALETTE WINAPI CreatePalette(const LOGPALETTE* log) {
  if (!log || log->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto palette = std::make_shared<Palette>();
  palette->entries.assign(log->palPalEntry, log->palPalEntry + log->palNumEntries);
  return static_cast<HPALETTE>(InsertObject(palette));
}
