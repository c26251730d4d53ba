// The small pictures of the watermark page and its two editors.
#pragma once

#include <functional>

#include "tools/preview-pictures/canvas.h"

namespace korla::pictures {

// Draws each picture and hands it to `save` with its resource id: a text
// watermark (4032) and a bitmap watermark (4031) on a page, the text's angle
// (4052), a text centred (4053) and at a position (4054), a bitmap blended
// with the page (4055) and centred on it (4056). Each has a frame of its own
// shade of slate around its whole area, which tells where it was drawn.
void DrawWatermarkPictures(const std::function<void(int id, const Canvas&)>& save);

}  // namespace korla::pictures
