// The engine's side of the driver-interface objects: each public structure
// a driver sees is the first part of an engine object that keeps what the
// engine needs behind it. GDI's printer DCs and the tests build them here.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/gdi/engine/winddi.h"

namespace korla::gdi::engine {

// A surface behind an HSURF: a bitmap (its bits owned or the caller's) or a
// device surface the driver draws itself.
struct KORLA_EXPORT Surface {
  SURFOBJ so{};
  std::vector<BYTE> owned;  // the bits when the engine allocated them
  FLONG hooks = 0;          // drawing calls the driver hooks (EngAssociateSurface)
  bool banding = false;     // EngMarkBandingSurface
  int locks = 0;
};

// A driver device as GDI enabled it: the device state the driver returned,
// its function table and whether its job has been cancelled (by AbortDoc, or
// as `cancelled` finds, e.g. deleted in the spooler).
struct KORLA_EXPORT Device {
  DHPDEV dhpdev = nullptr;
  PFN functions[INDEX_LAST + 1]{};
  std::atomic<bool> aborted{false};
  std::function<bool()> cancelled;

  // The driver's function of an INDEX_Drv* number as its own type, or nullptr.
  template <class F>
  F Function(ULONG index) const {
    return index <= INDEX_LAST && functions[index] ? reinterpret_cast<F>(reinterpret_cast<void*>(functions[index])) : nullptr;
  }
};

// Registers a device under a new HDEV for the driver's calls (DrvCompletePDEV, EngAssociateSurface).
KORLA_EXPORT HDEV RegisterDevice(Device* device);
KORLA_EXPORT void UnregisterDevice(HDEV hdev);
KORLA_EXPORT Device* DeviceOf(HDEV hdev);
// The engine surface of an HSURF, or nullptr.
KORLA_EXPORT Surface* SurfaceOf(HSURF hsurf);

// A palette made by EngCreatePalette: indexed colours (0x00RRGGBB) or bit fields.
struct Palette {
  ULONG mode = PAL_INDEXED;
  std::vector<ULONG> colors;
};
KORLA_EXPORT const Palette* PaletteOf(HPALETTE palette);

// Tags of the engine's objects, checked before the engine reads what lies
// behind a public structure (every such structure a driver is given comes from the engine).
inline constexpr ULONG kClipTag = 0x4B434C50;
inline constexpr ULONG kBrushTag = 0x4B42524F;
inline constexpr ULONG kPathTag = 0x4B504154;
inline constexpr ULONG kStringTag = 0x4B535452;
inline constexpr ULONG kFontTag = 0x4B464F4E;
inline constexpr ULONG kXlateTag = 0x4B584C54;

// A clip: trivial, one rectangle (rclBounds) or a list of rectangles.
struct KORLA_EXPORT Clip : CLIPOBJ {
  ULONG tag = kClipTag;
  std::vector<RECTL> rects;  // DC_COMPLEX: the visible rectangles, top to bottom
  std::size_t cursor = 0;    // enumeration
  ULONG direction = CD_ANY;  // of the enumeration

  Clip();
  // A clip of the rectangles (empty: nothing visible); one rectangle gives DC_RECT.
  static Clip Of(const std::vector<RECTL>& rects);
};

// A translation of source colour indices to destination ones.
struct KORLA_EXPORT Xlate : XLATEOBJ {
  ULONG tag = kXlateTag;
  std::vector<ULONG> table;
  std::vector<ULONG> sourcePalette;  // 0x00RRGGBB entries, for XLATEOBJ_cGetPalette
  std::vector<ULONG> targetPalette;

  Xlate();
  // A table from the source palette to the nearest entries of the target palette.
  static Xlate Between(std::vector<ULONG> sourcePalette, std::vector<ULONG> targetPalette);
};

// A brush: solid (iSolidColor) or a pattern tile of destination colour
// indices; the driver's realisation is kept in rbrush.
struct KORLA_EXPORT Brush : BRUSHOBJ {
  ULONG tag = kBrushTag;
  LONG tileWidth = 0, tileHeight = 0;
  std::vector<ULONG> tile;  // row by row, destination colour indices
  // The brush's implicit mask, row by row: false where it leaves the
  // destination to the background operation (a transparent hatch's
  // background); empty: the brush covers every pixel.
  std::vector<bool> mask;
  // What the driver's DrvRealizeBrush receives.
  SURFOBJ* target = nullptr;
  SURFOBJ* pattern = nullptr;
  XLATEOBJ* xlate = nullptr;
  ULONG hatch = 0xFFFFFFFF;  // HS_* for hatch brushes
  std::vector<std::max_align_t> rbrush;

  explicit Brush(ULONG solidColor = 0);
  // A hatch brush: foreground index on the lines, background index elsewhere, an 8 x 8 tile.
  static Brush Hatch(ULONG style, ULONG foreground, ULONG background);
  // A pattern brush from a tile of destination colour indices.
  static Brush Pattern(LONG width, LONG height, std::vector<ULONG> tile);
};

// A path in 28.4 device coordinates, enumerated as records of lines or Béziers.
struct KORLA_EXPORT Path : PATHOBJ {
  ULONG tag = kPathTag;
  struct Record {
    FLONG flags;
    std::vector<POINTFIX> points;
  };
  std::vector<Record> records;
  std::size_t cursor = 0;

  Path();
  void MoveTo(POINTFIX p);
  void LineTo(POINTFIX p);
  void BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end);
  void CloseFigure();

 private:
  Record& Continue(FLONG kind);
  POINTFIX last_{0, 0};
};

// A font: the glyph images it hands out by handle.
struct KORLA_EXPORT Font : FONTOBJ {
  ULONG tag = kFontTag;
  std::map<HGLYPH, std::vector<std::max_align_t>> glyphBits;  // GLYPHBITS records
  std::map<HGLYPH, GLYPHDEF> glyphs;

  Font();
  // Adds a glyph of 1-bit rows (each (width + 7) / 8 bytes, most significant bit leftmost).
  void AddGlyph(HGLYPH glyph, POINTL origin, SIZEL size, const std::vector<BYTE>& rows);
};

// A string: glyph positions of a font's glyphs.
struct KORLA_EXPORT String : STROBJ {
  ULONG tag = kStringTag;
  std::vector<GLYPHPOS> positions;

  String();
  // Places a font's glyphs at the positions (pixels); the background box is their union.
  static String Of(Font& font, const std::vector<std::pair<HGLYPH, POINTL>>& glyphs);
};

}  // namespace korla::gdi::engine
