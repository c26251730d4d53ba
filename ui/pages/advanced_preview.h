// The picture of the advanced options dialog: which sample page shows the
// chosen effects, and how the density lightens or darkens it.
#pragma once

#include <cstdint>
#include <span>

#include "platform/kernel/types.h"

namespace korla::ui {

// The picture DLL's bitmap of a sample page negative, turned and mirrored as
// the settings say; 888 for any other values.
WORD AdvancedPreviewId(SHORT negative, SHORT rotate180, SHORT mirror);
// The density shown: 0 with toner saving, else the thickness.
int PreviewLevel(SHORT tonerSaving, SHORT thickness);
// Lightens (level 0, by 120) or darkens (level 2, by 40) the pixels of a
// 24-bit bottom-up DIB that are not white, leaving a frame: the first three
// and the last two rows, and the bytes of a row up to offset 6 and from
// (row size - 6).
void AdjustPreviewPixels(std::span<std::uint8_t> pixels, int rowBytes, int height, int level);

}  // namespace korla::ui
