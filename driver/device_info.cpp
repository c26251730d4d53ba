#include "driver/device_info.h"

#include <array>

namespace korla::render {

ULONG LogicalDpi(const PageSetup& setup) {
  const auto dpi = static_cast<ULONG>(600 * setup.ScalePercent / 100);
  const bool zoomIsDmScale = !setup.NUp() && setup.PosterMode == 1 && setup.DmScale == setup.ScalePercent;
  if (zoomIsDmScale) return dpi;
  return static_cast<ULONG>(dpi * setup.DmScale / 100);
}

GDIINFO MakeGdiInfo(const PageSetup& setup) {
  GDIINFO info{};
  const ULONG dpi = LogicalDpi(setup);
  info.ulVersion = 0x500;
  info.ulTechnology = DT_RASPRINTER;
  info.ulHorzRes = static_cast<ULONG>(setup.RasterWidth);
  info.ulVertRes = static_cast<ULONG>(setup.RasterHeight);
  info.ulLogPixelsX = info.ulLogPixelsY = dpi;
  info.ulHorzSize = static_cast<ULONG>(setup.RasterWidth * 25.4 / dpi);
  info.ulVertSize = static_cast<ULONG>(setup.RasterHeight * 25.4 / dpi);
  info.cBitsPixel = 8;
  info.cPlanes = 1;
  info.ulAspectX = info.ulAspectY = 600;
  info.ulAspectXY = 600 * 1414 / 1000;
  info.xStyleStep = info.yStyleStep = 1;
  info.denStyleStep = static_cast<LONG>(dpi / 25);
  info.szlPhysSize = {setup.PaperWidthPx, setup.PaperLengthPx};
  if (setup.ScalePercent != 100) {
    info.szlPhysSize.cx = static_cast<LONG>(setup.PaperWidthPx * setup.ScalePercent / 100);
    info.szlPhysSize.cy = static_cast<LONG>(setup.PaperLengthPx * setup.ScalePercent / 100);
  }
  info.ptlPhysOffset = {(info.szlPhysSize.cx - setup.RasterWidth) / 2, (info.szlPhysSize.cy - setup.RasterHeight) / 2};
  info.ulDevicePelsDPI = dpi;
  info.ulHTOutputFormat = HT_FORMAT_8BPP;
  return info;
}

DEVINFO MakeDevInfo(HPALETTE palette) {
  DEVINFO info{};
  info.flGraphicsCaps = GCAPS_HALFTONE | GCAPS_MONO_DITHER | GCAPS_ARBRUSHOPAQUE | GCAPS_ARBRUSHTEXT |
                        GCAPS_SCREENPRECISION | GCAPS_FONT_RASTERIZER | GCAPS_NUKEM_BLIT;
  info.iDitherFormat = BMF_8BPP;
  info.cxDither = info.cyDither = 8;
  info.hpalDefault = palette;
  return info;
}

HPALETTE CreateGreyPalette() {
  std::array<ULONG, 256> greys{};
  for (ULONG i = 0; i < greys.size(); ++i) greys[i] = i * 0x010101;
  return EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(greys.size()), greys.data(), 0, 0, 0);
}

}  // namespace korla::render
