// A printer DC's drawing as its driver receives it: each GDI drawing call
// becomes the driver-interface call Windows makes for it, reaching the
// driver's hook when its surface hooks the call, else the engine. While a
// page of a surface that is not banded is drawn, each call reaches the driver
// as it is made, as Windows drives such a driver; otherwise the calls are
// recorded and played onto the driver's surface band by band.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/device_drawing.h"
#include "platform/gdi/printer/band_objects.h"

namespace korla::gdi::printer {

class DriverDrawing final : public DeviceDrawing {
 public:
  void FillPath(DeviceContext& dc, const Path& shape, bool winding, const Ink& ink, const Brush* brush, int rop2) override;
  void StrokePath(DeviceContext& dc, const Path& shape, const LineStyle& line, const Ink& ink, int rop2) override;
  void FillRects(DeviceContext& dc, const std::vector<RECT>& rects, const Ink& ink, const Brush* brush, BYTE rop3) override;
  bool Transfer(DeviceContext& dc, BlitRect target, const BlitSource& source, BlitRect sourceRect, DWORD rop3) override;
  void Text(DeviceContext& dc, const std::vector<PlacedGlyph>& glyphs, const Ink& ink, const RECT* opaque, const Ink& opaqueInk) override;

  // Forgets the calls of the page drawn so far.
  void Clear() { calls_.clear(); }
  // From now on each call is drawn at once on `state`'s surface; nullptr: recorded again.
  void DrawNow(DeviceState* state) { now_ = state; }
  // Plays the page's calls onto a band of the driver's surface.
  void Play(const Band& band) const;

 private:
  using Call = std::function<void(const Band&)>;
  // Draws the call now or records it.
  void Add(Call call);
  // A surface in the page's format for a transfer's source: the last one made
  // when no recorded call holds it any more and it fits (a page-sized picture
  // on every page reuses one), else a new one.
  std::shared_ptr<Surface> Scratch(LONG width, LONG height, const Surface& page, Surface::Pixels pixels);

  std::vector<Call> calls_;
  std::shared_ptr<Surface> spare_;
  DeviceState* now_ = nullptr;
};

}  // namespace korla::gdi::printer
