// A closed rectangle as an engine path, for the stroke tests.
#pragma once

#include "platform/gdi/engine/objects.h"

namespace korla::render::testing {

// The outline through the pixel corners (left, top) to (right, bottom), in 28.4 fixed point.
inline gdi::engine::Path RectanglePath(LONG left, LONG top, LONG right, LONG bottom) {
  gdi::engine::Path path;
  path.MoveTo({left * 16, top * 16});
  path.LineTo({right * 16, top * 16});
  path.LineTo({right * 16, bottom * 16});
  path.LineTo({left * 16, bottom * 16});
  path.CloseFigure();
  return path;
}

}  // namespace korla::render::testing
