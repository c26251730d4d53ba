// The Windows functions of icons.
#include "platform/gdi/icons.h"

#include <cstring>

#include "platform/gdi/icon.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/errors.h"

using namespace korla::gdi;

namespace {

// Mask pixels are compared as colours, so the mask bitmap's palette order does not matter.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Each entry point looks handles up here, so an unknown or destroyed handle reports the same error
// everywhere.
std::shared_ptr<Icon> IconOrError(HICON handle) {
  auto icon = LookupIcon(handle);
  if (!icon) SetLastError(ERROR_INVALID_CURSOR_HANDLE);
  return icon;
}

// A bitmap object over a copy of a surface.
HBITMAP BitmapOf(const Surface& surface) {
  // Copying keeps the caller's bitmap and the icon independent: deleting one leaves the other
  // whole.
  return static_cast<HBITMAP>(InsertObject(std::make_shared<Bitmap>(std::make_shared<Surface>(surface), false)));
}

// The picture of a colour bitmap (rows [top, top + height) of it) and a mask
// whose white pixels let the background through.
std::optional<IconImage> ImageOf(const Surface* color, const Surface& mask, LONG width, LONG height, LONG top) {
  auto image = BlankIconImage(width, height, false);
  if (!image) return std::nullopt;
  // Without colour, the mask bitmap is also the colour source, read from row `top` (its lower
  // half). Only a 32-bit source keeps its fourth bytes as opacity.
  const Surface& source = color ? *color : mask;
  CopyColorRows(*image, source, top, source.bpp() == 32);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) image->mask->SetRaw(x, y, mask.ColorOf(mask.GetRaw(x, y)) == kWhite ? 1 : 0);
  return image;
}

}  // namespace

HICON WINAPI CreateIconIndirect(PICONINFO info) {
  auto mask = info ? Lookup<Bitmap>(info->hbmMask) : nullptr;
  auto color = info && info->hbmColor ? Lookup<Bitmap>(info->hbmColor) : nullptr;
  // A null info gives no mask, so this fails before info is dereferenced.
  if (!mask || (info->hbmColor && !color)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Without colour, the mask's upper half is the AND mask and its lower half the XOR image.
  const Surface& maskSurface = *mask->surface;
  LONG width = color ? color->surface->width() : maskSurface.width();
  LONG height = color ? color->surface->height() : maskSurface.height() / 2;
  // A mask smaller than the picture is refused. A one-row monochrome mask halves to 0 rows and is
  // refused.
  if (height < 1 || maskSurface.width() < width || maskSurface.height() < height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto image = ImageOf(color ? color->surface.get() : nullptr, maskSurface, width, height, color ? 0 : height);
  if (!image) {
    // ImageOf fails only when its surfaces cannot be made.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto icon = std::make_shared<Icon>();
  icon->image = std::move(*image);
  icon->isIcon = info->fIcon != FALSE;
  // An icon's hot spot is its centre: 4 x 1 gives (2, 0).
  icon->hotspot = icon->isIcon ? POINT{width / 2, height / 2}
                               : POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
  return InsertIcon(std::move(icon));
}

BOOL WINAPI GetIconInfo(HICON handle, PICONINFO info) {
  auto icon = IconOrError(handle);
  if (!icon) return FALSE;
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->fIcon = icon->isIcon;
  info->xHotspot = static_cast<DWORD>(icon->hotspot.x);
  info->yHotspot = static_cast<DWORD>(icon->hotspot.y);
  // Each call hands out two new bitmaps.
  info->hbmMask = BitmapOf(*icon->image.mask);
  info->hbmColor = BitmapOf(*icon->image.color);
  return TRUE;
}

HICON WINAPI CopyIcon(HICON handle) {
  auto icon = IconOrError(handle);
  if (!icon) return nullptr;
  auto copy = std::make_shared<Icon>(*icon);
  // The copy holds the same surfaces as the original but has its own handle. It is never shared,
  // so DestroyIcon removes it.
  copy->shared = false;
  return InsertIcon(std::move(copy));
}

BOOL WINAPI DestroyIcon(HICON handle) {
  auto icon = IconOrError(handle);
  if (!icon) return FALSE;
  // A shared icon keeps its handle, and TRUE is returned either way.
  if (!icon->shared) RemoveIcon(handle);
  return TRUE;
}

BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon) {
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_COMPAT | DI_DEFAULTSIZE);
}

BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON handle, int cx, int cy, UINT, HBRUSH background, UINT flags) {
  auto icon = IconOrError(handle);
  if (!icon) return FALSE;
  // A negative size passes through to DrawIconImage, which refuses it.
  if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? kIconSize : icon->image.width();
  if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? kIconSize : icon->image.height();
  return DrawIconImage(dc, x, y, cx, cy, icon->image, flags, background) ? TRUE : FALSE;
}
