#include "platform/gdi/printer/page_transfer.h"

#include "platform/gdi/engine/pixels.h"

namespace korla::gdi::printer {
namespace {

// Copies the part of the page at origin onto the driver's surface at (0, 0)
// with the engine (the driver hooks no drawing).
bool CopyToDevice(DeviceState& state, Surface& page, POINTL origin) {
  SURFOBJ* device = state.surface();
  SurfaceView view(page);
  SURFOBJ* source = view.get();
  if (!source) return false;
  RECTL target = engine::Intersect(RECTL{0, 0, device->sizlBitmap.cx, device->sizlBitmap.cy},
                                   RECTL{-origin.x, -origin.y, page.width() - origin.x, page.height() - origin.y});
  bool ok = true;
  if (!engine::IsEmpty(target)) {
    POINTL from{target.left + origin.x, target.top + origin.y};
    engine::Clip clip = engine::Clip::Of({target});
    ok = EngCopyBits(device, source, &clip, nullptr, &target, &from);
  }
  return ok;
}

// Draws the part of the page at origin onto the driver's surface.
bool DrawBand(DeviceState& state, Surface& page, const DriverDrawing* drawing, POINTL origin) {
  if (!drawing) return CopyToDevice(state, page, origin);
  drawing->Play(Band{state, origin});
  return true;
}

}  // namespace

bool DriverDraws(const DeviceState& state) {
  const engine::Surface* record = state.surfaceRecord();
  return record && record->hooks != 0;
}

bool Banded(const DeviceState& state) {
  const engine::Surface* record = state.surfaceRecord();
  return record && record->banding;
}

std::shared_ptr<Surface> MakePageImage(const DeviceState& state) {
  const GDIINFO& info = state.gdiInfo();
  auto width = static_cast<LONG>(info.ulHorzRes), height = static_cast<LONG>(info.ulVertRes);
  int bpp = 24;
  std::vector<RGBQUAD> palette;
  ULONG format = state.devInfo().iDitherFormat;
  if (format == BMF_1BPP || format == BMF_4BPP || format == BMF_8BPP) {
    bpp = engine::BitsOf(format);
    if (const engine::Palette* devicePalette = engine::PaletteOf(state.devInfo().hpalDefault))
      for (ULONG c : devicePalette->colors) palette.push_back(RGBQUAD{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0});
    if (palette.empty()) palette = MonochromePalette();
    palette.resize(std::size_t{1} << bpp);
  }
  auto page = Surface::Make(width, height, bpp, true, palette);
  if (!page || DriverDraws(state)) return page;
  DWORD white = page->RawOf(RGB(255, 255, 255));
  for (LONG y = 0; y < height; ++y) page->FillRow(y, 0, width, white);
  return page;
}

bool StartDriverPage(DeviceState& state) {
  if (Banded(state)) return true;
  auto start = state.device().Function<PFN_DrvStartPage>(INDEX_DrvStartPage);
  return !start || start(state.surface());
}

bool SendDriverPage(DeviceState& state, Surface& page, const DriverDrawing* drawing) {
  engine::Device& d = state.device();
  SURFOBJ* device = state.surface();
  if (!Banded(state)) {
    if (!DrawBand(state, page, drawing, POINTL{0, 0})) return false;
    auto send = d.Function<PFN_DrvSendPage>(INDEX_DrvSendPage);
    return !send || send(device);
  }
  auto startBanding = d.Function<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
  auto nextBand = d.Function<PFN_DrvNextBand>(INDEX_DrvNextBand);
  if (!startBanding || !nextBand) return false;
  POINTL origin{0, 0};
  if (!startBanding(device, &origin)) return false;
  // The driver ends the page with the origin (-1, -1); a bound on the bands
  // keeps a driver that never does from looping for ever.
  LONG bandHeight = std::max<LONG>(device->sizlBitmap.cy, 1), bandWidth = std::max<LONG>(device->sizlBitmap.cx, 1);
  int64_t limit = 4 * (static_cast<int64_t>(page.height() / bandHeight + 1) * (page.width() / bandWidth + 1));
  auto query = d.Function<PFN_DrvQueryPerBandInfo>(INDEX_DrvQueryPerBandInfo);
  for (int64_t band = 0; origin.x != -1; ++band) {
    if (band > limit) return false;
    PERBANDINFO info{};
    if (query && !query(device, &info)) return false;
    if (!DrawBand(state, page, drawing, origin)) return false;
    if (!nextBand(device, &origin)) return false;
  }
  return true;
}

}  // namespace korla::gdi::printer
