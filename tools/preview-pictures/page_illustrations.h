// The illustrations of the paper page, which the layout and watermark pages
// share in part.
#pragma once

#include <functional>

#include "tools/preview-pictures/canvas.h"

namespace korla::pictures {

// Draws each illustration and hands it to `save` with its resource id: the
// paper, a stack of sheets in its tray (119); the feed, a sheet whose
// leading edge goes into the printer's slot (120); the printer itself,
// with a sheet coming out and its blue light (901).
void DrawPageIllustrations(const std::function<void(int id, const Canvas&)>& save);

}  // namespace korla::pictures
