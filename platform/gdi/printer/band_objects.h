// The driver-interface objects of a recorded drawing call as one band of the
// driver's surface sees them: the band, its clip, brushes, paths and bitmaps.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/paint.h"
#include "platform/gdi/path.h"
#include "platform/gdi/printer/graphics_driver.h"
#include "platform/gdi/surface.h"

namespace korla::gdi::printer {

// Where recorded calls are played: the driver's surface, whose top-left
// pixel is the page's pixel at `origin`.
struct Band {
  DeviceState& state;
  POINTL origin{0, 0};

  SURFOBJ* surface() const { return state.surface(); }
  // The driver's function when its surface hooks the call, else nullptr (the engine's then).
  template <class F>
  F Hook(ULONG index, FLONG flag) const {
    const engine::Surface* record = state.surfaceRecord();
    return record && (record->hooks & flag) ? state.device().Function<F>(index) : nullptr;
  }
  RECTL ToBand(const RECT& page) const { return RECTL{page.left - origin.x, page.top - origin.y, page.right - origin.x, page.bottom - origin.y}; }
};

// The page's visible rectangles as the band's clip of a drawing within
// `bounds` (page pixels): DC_TRIVIAL with the drawing's bounds when one
// visible rectangle holds it, else its rectangles; nullopt when it misses the band.
std::optional<engine::Clip> BandClip(const Band& band, const std::vector<RECT>& visible, const RECT& bounds);

// A brush as drawn on the page: a colour index, or a tile of colour indices
// and what the driver realises: for hatch brushes the style, for pattern
// brushes the pattern bitmap, with their colours (0x00RRGGBB).
struct BrushRecord {
  bool solid = true;
  ULONG color = 0;
  LONG width = 0, height = 0;
  POINT origin{0, 0};
  std::vector<ULONG> tile;
  std::vector<bool> mask;  // false where a transparent hatch leaves the page alone; empty: none
  ULONG hatch = 0xFFFFFFFF;
  std::shared_ptr<Surface> pattern;
  std::vector<ULONG> colors;  // of the hatch's lines and background, or of the pattern's palette

  // From an ink on the page and, when one of the DC's, the brush it came from.
  static BrushRecord Of(const Ink& ink, const Brush* brush, const DcState& state);
  // The background half of a mix or ROP4: the page left alone where the brush is transparent.
  MIX Mix(int rop2) const { return static_cast<MIX>(rop2 | (mask.empty() ? rop2 : R2_NOP) << 8); }
  ROP4 Rop4(BYTE rop3) const { return static_cast<ROP4>(rop3 | (mask.empty() ? rop3 : 0xAA) << 8); }
};

// A GDI surface seen by the driver as an engine bitmap over the same bits.
class SurfaceView {
 public:
  explicit SurfaceView(Surface& surface);
  ~SurfaceView();
  SurfaceView(const SurfaceView&) = delete;
  SurfaceView& operator=(const SurfaceView&) = delete;
  SURFOBJ* get() const { return locked_; }

 private:
  HSURF handle_ = nullptr;
  SURFOBJ* locked_ = nullptr;
};

// A recorded brush for one band: its BRUSHOBJ and, for patterns, the pattern
// and translation DrvRealizeBrush receives when the driver asks for its realisation.
class BandBrush {
 public:
  BandBrush(const Band& band, const BrushRecord& record);
  ~BandBrush();
  BandBrush(const BandBrush&) = delete;
  BandBrush& operator=(const BandBrush&) = delete;
  BRUSHOBJ* get() { return &brush_; }
  POINTL* origin() { return &origin_; }

 private:
  engine::Brush brush_;
  engine::Xlate xlate_;
  HSURF pattern_ = nullptr;                  // a pattern made for the band
  std::unique_ptr<SurfaceView> patternView_;  // or the brush's own pattern
  POINTL origin_{0, 0};
};

// A device-space path of the page moved into the band, in 28.4 fixed point.
engine::Path BandPath(const Band& band, const Path& path);

// The engine bitmap format of a GDI surface's pixels (1, 4, 8 or 24 bits).
ULONG FormatOf(const Surface& surface);

}  // namespace korla::gdi::printer
