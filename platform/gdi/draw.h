// Drawing device-space paths with the DC's pen and brush.
#pragma once

#include "platform/gdi/dc.h"

namespace korla::gdi {

// Fills (with the brush, by the DC's fill mode) and strokes (with the pen)
// a device-space path; while a path is being recorded the figures are added
// to it instead. Curved shapes are filled up to the pen's centre line
// (their points are pixel centres); polygons by their edges (right and
// bottom edges excluded).
void DrawShape(DeviceContext& dc, const Path& shape, bool fill, bool stroke, bool curved = false);

// Fills a path with an ink (of `brush`, when one of the DC's brushes) under the DC's clip.
void FillWith(DeviceContext& dc, const Path& shape, bool winding, const class Ink& ink, int rop2, const Brush* brush = nullptr);

// A logical point of the DC in device space, on whole pixels.
PointD DevicePointD(const DeviceContext& dc, POINT logical);

}  // namespace korla::gdi
