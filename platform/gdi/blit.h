// Block transfers: copying, stretching and combining pixels under raster operations.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/kernel/failure_switch.h"

namespace korla::gdi {

// Test switch (see failure_switch.h): after `succeeding` more MaskBlt calls
// succeed, the next `failing` ones fail; FailMaskBltAfter(-1) turns it off.
// Read at start from KORLA_FAIL_MASKBLT, so child processes fail too.
KORLA_EXPORT void FailMaskBltAfter(long succeeding, long failing = kernel::kFailForever);

// Where a transfer reads: a surface and how its colours convert.
struct BlitSource {
  const Surface* surface = nullptr;
  bool monochromeDdb = false;
  COLORREF bkColor = RGB(255, 255, 255);  // the source DC's background colour
};

// A rectangle of a transfer in device pixels; a negative width or height mirrors.
struct BlitRect {
  LONG x, y, width, height;
};

// How a transfer onto a memory surface moves pixels: by whole rows wherever
// it can, or each pixel on its own (the rule the rows follow, which the tests
// compare them with).
enum class BlitPath { Rows, Pixels };

// Combines source (stretched by the destination's stretch mode), the
// destination's brush and the destination under rop4 (foreground operation
// where the mask's bit is 1, background operation where it is 0; no mask:
// the foreground operation everywhere). Source rectangles are counted from
// the source surface's top row.
KORLA_EXPORT bool Blit(DeviceContext& dest, BlitRect destRect, const BlitSource* source, BlitRect sourceRect, const Surface* mask, POINT maskOrigin, DWORD rop4,
          BlitPath path = BlitPath::Rows);

// A device rectangle as the DC's mapping places it (running leftwards in a
// right-to-left layout) made the rectangle of a transfer: a right-to-left
// layout moves it one pixel right, as it does rectangles' edges, and mirrors
// the image in it too, unless the DC preserves bitmap orientation or the
// transfer asks for no mirroring (NOMIRRORBITMAP).
BlitRect LayoutBlitRect(const DeviceContext& dc, BlitRect mapped, bool noMirror = false);

// A logical rectangle of a DC as a device rectangle of a transfer, mapped and laid out.
KORLA_EXPORT BlitRect DeviceBlitRect(const DeviceContext& dc, double x, double y, double width, double height, bool noMirror = false);

// Fills a device rectangle with the DC's brush under a raster operation.
void PatternFill(DeviceContext& dc, const RECT& rect, DWORD rop);

}  // namespace korla::gdi
