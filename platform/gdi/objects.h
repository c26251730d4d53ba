// GDI objects and the process's GDI handle table.
//
// Every bitmap, brush, pen, font, region, palette and device context is an
// object behind a handle. A device context holds the objects selected into it
// by reference, so deleting a selected object's handle never frees what the
// context still draws with. Stock objects ignore DeleteObject.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"

namespace korla::gdi {

class KORLA_EXPORT GdiObject {
 public:
  virtual ~GdiObject() = default;
  virtual DWORD Type() const = 0;
  HGDIOBJ handle = nullptr;
  bool stock = false;
};

class KORLA_EXPORT Bitmap : public GdiObject {
 public:
  Bitmap(std::shared_ptr<Surface> surface, bool dibSection) : surface(std::move(surface)), dibSection(dibSection) {}
  DWORD Type() const override { return OBJ_BITMAP; }
  // A monochrome device-dependent bitmap takes its colours from the DC (text
  // and background colours) when it meets a colour surface.
  bool MonochromeDdb() const { return !dibSection && surface->bpp() == 1; }
  std::shared_ptr<Surface> surface;
  bool dibSection;
  bool selected = false;  // a bitmap is selected into at most one DC
};

class KORLA_EXPORT Brush : public GdiObject {
 public:
  DWORD Type() const override { return OBJ_BRUSH; }
  LOGBRUSH log{};
  // Pattern brushes: a copy of the pattern and whether it is a monochrome DDB.
  std::shared_ptr<Surface> pattern;
  bool monochromeDdbPattern = false;
  bool dcBrush = false;  // DC_BRUSH: the DC's brush colour
};

class KORLA_EXPORT Pen : public GdiObject {
 public:
  DWORD Type() const override { return extended ? OBJ_EXTPEN : OBJ_PEN; }
  DWORD style = PS_SOLID;  // style, end cap, join and type bits
  DWORD width = 0;         // logical units; 0 for the one-pixel cosmetic pen
  LOGBRUSH brush{};        // the pen's colour (lbColor) or brush
  std::vector<DWORD> userStyle;
  bool extended = false;
  bool dcPen = false;  // DC_PEN: the DC's pen colour
};

class KORLA_EXPORT Font : public GdiObject {
 public:
  DWORD Type() const override { return OBJ_FONT; }
  LOGFONTW log{};
};

class KORLA_EXPORT RegionObject : public GdiObject {
 public:
  DWORD Type() const override { return OBJ_REGION; }
  Region region;
};

class KORLA_EXPORT Palette : public GdiObject {
 public:
  DWORD Type() const override { return OBJ_PAL; }
  std::vector<PALETTEENTRY> entries;
};

// Enters an object and returns its new handle (never reused in the process).
KORLA_EXPORT HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object);
KORLA_EXPORT std::shared_ptr<GdiObject> LookupObject(HGDIOBJ handle);
// Removes a handle; the object lives on while something holds it.
KORLA_EXPORT bool RemoveObject(HGDIOBJ handle);

template <class T>
std::shared_ptr<T> Lookup(HGDIOBJ handle) {
  return std::dynamic_pointer_cast<T>(LookupObject(handle));
}

// The stock objects, made on first use.
KORLA_EXPORT std::shared_ptr<GdiObject> StockObject(int index);
// The 1 x 1 monochrome bitmap a new memory DC starts with.
KORLA_EXPORT std::shared_ptr<Bitmap> StockBitmap();

}  // namespace korla::gdi
