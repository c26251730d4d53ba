#include "platform/gdi/objects.h"

#include <array>
#include <cstring>
#include <mutex>

#include "platform/gdi/gdi.h"
#include "platform/gdi/handle_table.h"
#include "platform/kernel/errors.h"

namespace korla::gdi {

namespace {

HandleTable<GdiObject>& table() {
  static auto* t = new HandleTable<GdiObject>(0x00010000);  // lives to the end of the process, past static destructors
  return *t;
}

std::shared_ptr<Brush> MakeBrush(UINT style, COLORREF color) {
  auto brush = std::make_shared<Brush>();
  brush->log = LOGBRUSH{style, color, 0};
  return brush;
}

std::shared_ptr<Pen> MakePen(DWORD style, COLORREF color) {
  auto pen = std::make_shared<Pen>();
  pen->style = style;
  pen->brush = LOGBRUSH{BS_SOLID, color, 0};
  return pen;
}

std::shared_ptr<Font> MakeFont(LONG height, LONG weight, BYTE pitchAndFamily, const char16_t* face) {
  auto font = std::make_shared<Font>();
  font->log.lfHeight = height;
  font->log.lfWeight = weight;
  font->log.lfPitchAndFamily = pitchAndFamily;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) font->log.lfFaceName[i] = face[i];
  return font;
}

std::shared_ptr<GdiObject> MakeStock(int index) {
  switch (index) {
    case WHITE_BRUSH: return MakeBrush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return MakeBrush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return MakeBrush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return MakeBrush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return MakeBrush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return MakeBrush(BS_NULL, 0);
    case WHITE_PEN: return MakePen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return MakePen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return MakePen(PS_NULL, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return MakeFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Courier");
    case ANSI_VAR_FONT: return MakeFont(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"MS Sans Serif");
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return MakeFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, u"System");
    case DEFAULT_GUI_FONT: return MakeFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"MS Shell Dlg");
    case DEFAULT_PALETTE: {
      auto palette = std::make_shared<Palette>();
      for (const RGBQUAD& q : MonochromePalette()) palette->entries.push_back(PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
      return palette;
    }
    case DC_BRUSH: {
      auto brush = MakeBrush(BS_SOLID, RGB(255, 255, 255));
      brush->dcBrush = true;
      return brush;
    }
    case DC_PEN: {
      auto pen = MakePen(PS_SOLID, 0);
      pen->dcPen = true;
      return pen;
    }
    default: return nullptr;
  }
}

}  // namespace

HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object) {
  auto* raw = object.get();
  auto handle = reinterpret_cast<HGDIOBJ>(table().Insert(std::move(object)));
  raw->handle = handle;
  return handle;
}

std::shared_ptr<GdiObject> LookupObject(HGDIOBJ handle) { return table().Lookup(reinterpret_cast<UINT_PTR>(handle)); }

bool RemoveObject(HGDIOBJ handle) { return table().Remove(reinterpret_cast<UINT_PTR>(handle)); }

std::shared_ptr<GdiObject> StockObject(int index) {
  static std::once_flag once;
  static std::array<std::shared_ptr<GdiObject>, DC_PEN + 1> stock;
  std::call_once(once, [] {
    for (int i = 0; i <= DC_PEN; ++i) {
      if (auto object = MakeStock(i)) {
        object->stock = true;
        InsertObject(object);
        stock[i] = object;
      }
    }
  });
  return index >= 0 && index <= DC_PEN ? stock[index] : nullptr;
}

std::shared_ptr<Bitmap> StockBitmap() {
  static std::shared_ptr<Bitmap> bitmap = [] {
    auto b = std::make_shared<Bitmap>(std::make_shared<Surface>(1, 1, 1, true, MonochromePalette()), false);
    b->stock = true;
    InsertObject(b);
    return b;
  }();
  return bitmap;
}

}  // namespace korla::gdi

using namespace korla::gdi;

HGDIOBJ WINAPI GetStockObject(int index) {
  auto object = StockObject(index);
  return object ? object->handle : nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  auto object = LookupObject(handle);
  if (!object || object->Type() == OBJ_DC || object->Type() == OBJ_MEMDC) return FALSE;
  if (object->stock) return TRUE;
  if (auto bitmap = std::dynamic_pointer_cast<Bitmap>(object); bitmap && bitmap->selected) return FALSE;
  return RemoveObject(handle) ? TRUE : FALSE;
}

DWORD WINAPI GetObjectType(HGDIOBJ handle) {
  auto object = LookupObject(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return object->Type();
}

namespace {

template <class T>
int CopyOut(const T& value, int size, LPVOID buffer) {
  if (!buffer) return sizeof(T);
  int n = std::min<int>(size, sizeof(T));
  std::memcpy(buffer, &value, n);
  return n;
}

int BitmapObject(const Bitmap& bitmap, int size, LPVOID buffer) {
  const Surface& s = *bitmap.surface;
  BITMAP bm{0, s.width(), s.height(), 0, 1, static_cast<WORD>(s.bpp()), nullptr};
  if (!bitmap.dibSection) {
    bm.bmWidthBytes = ((s.width() * s.bpp() + 15) / 16) * 2;  // DDB rows are WORD-aligned
    return CopyOut(bm, size, buffer);
  }
  bm.bmWidthBytes = s.stride();
  bm.bmBits = const_cast<BYTE*>(bitmap.surface->bits());
  if (size < static_cast<int>(sizeof(DIBSECTION))) return CopyOut(bm, size, buffer);
  DIBSECTION ds{};
  ds.dsBm = bm;
  ds.dsBmih = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), s.width(), s.topDown() ? -s.height() : s.height(), 1, static_cast<WORD>(s.bpp()),
                               BI_RGB, static_cast<DWORD>(s.size()), 0, 0, s.bpp() <= 8 ? static_cast<DWORD>(s.palette().size()) : 0, 0};
  return CopyOut(ds, size, buffer);
}

}  // namespace

int WINAPI GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
  auto object = LookupObject(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (auto bitmap = std::dynamic_pointer_cast<Bitmap>(object)) return BitmapObject(*bitmap, size, buffer);
  if (auto brush = std::dynamic_pointer_cast<Brush>(object)) return CopyOut(brush->log, size, buffer);
  if (auto font = std::dynamic_pointer_cast<Font>(object)) return CopyOut(font->log, size, buffer);
  if (auto palette = std::dynamic_pointer_cast<Palette>(object)) return CopyOut(static_cast<WORD>(palette->entries.size()), size, buffer);
  if (auto pen = std::dynamic_pointer_cast<Pen>(object)) {
    if (!pen->extended)
      return CopyOut(LOGPEN{pen->style & PS_STYLE_MASK, POINT{static_cast<LONG>(pen->width), 0}, pen->brush.lbColor}, size, buffer);
    EXTLOGPEN ext{pen->style, pen->width, pen->brush.lbStyle, pen->brush.lbColor, pen->brush.lbHatch, 0, {0}};
    return CopyOut(ext, size, buffer);
  }
  return 0;
}
