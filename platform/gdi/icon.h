// Icon objects behind HICON handles: a picture, whether it is an icon or a
// cursor (with its hot spot), and whether it is shared (LR_SHARED and the
// system's icons), which DestroyIcon leaves alone.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/icon_file.h"

namespace korla::gdi {

// The sizes of icons the system draws by default (SM_CXICON, SM_CXSMICON).
inline constexpr LONG kIconSize = 32;
inline constexpr LONG kSmallIconSize = 16;

struct Icon {
  IconImage image;
  bool isIcon = true;
  POINT hotspot{0, 0};
  bool shared = false;
};

// Enters an icon and returns its new handle (never reused in the process).
KORLA_EXPORT HICON InsertIcon(std::shared_ptr<Icon> icon);
KORLA_EXPORT std::shared_ptr<Icon> LookupIcon(HICON handle);
// Removes a handle; the icon lives on while something holds it.
KORLA_EXPORT bool RemoveIcon(HICON handle);

// Draws a picture at cx x cy logical units (flags: DI_MASK, DI_IMAGE), over
// the DC's pixels or over a rectangle filled with `background` when given.
KORLA_EXPORT bool DrawIconImage(HDC dc, int x, int y, int cx, int cy, const IconImage& image, UINT flags, HBRUSH background);

// What an icon shows, comparable across processes: one 0xAARRGGBB value a
// pixel, rows from the top; 0 where the background shows through.
struct IconPixels {
  LONG width = 0;
  LONG height = 0;
  std::vector<DWORD> argb;
  bool operator==(const IconPixels&) const = default;
};
KORLA_EXPORT std::optional<IconPixels> PixelsOfIcon(HICON icon);

}  // namespace korla::gdi
