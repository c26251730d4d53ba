// Region objects and the clipping of device contexts.
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/errors.h"

using namespace korla::gdi;

namespace {

RECT Ordered(int left, int top, int right, int bottom) {
  return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

std::shared_ptr<RegionObject> LookupRegion(HRGN handle) {
  auto region = Lookup<RegionObject>(handle);
  if (!region) SetLastError(ERROR_INVALID_HANDLE);
  return region;
}

// Combines the DC's clip region (none: the whole surface) with a device region.
int CombineClip(DeviceContext& dc, const Region& region, int mode) {
  Region whole(RECT{0, 0, dc.surface().width(), dc.surface().height()});
  if (mode == RGN_COPY) dc.state.clip = region;
  else dc.state.clip = Region::Combine(dc.state.clip ? *dc.state.clip : whole, region, mode);
  return dc.Visible().Complexity();
}

}  // namespace

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
  auto region = std::make_shared<RegionObject>();
  region->region = Region(Ordered(left, top, right, bottom));
  return static_cast<HRGN>(InsertObject(region));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int WINAPI CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto d = LookupRegion(dest), ra = LookupRegion(a);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->region = ra->region;
  } else {
    auto rb = LookupRegion(b);
    if (!rb) return ERROR;
    d->region = Region::Combine(ra->region, rb->region, mode);
  }
  return d->region.Complexity();
}

BOOL WINAPI SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
  auto region = LookupRegion(handle);
  if (!region) return FALSE;
  region->region = Region(Ordered(left, top, right, bottom));
  return TRUE;
}

int WINAPI OffsetRgn(HRGN handle, int x, int y) {
  auto region = LookupRegion(handle);
  if (!region) return ERROR;
  region->region.Offset(x, y);
  return region->region.Complexity();
}

int WINAPI GetRgnBox(HRGN handle, LPRECT rect) {
  auto region = LookupRegion(handle);
  if (!region || !rect) return ERROR;
  *rect = region->region.Bounds();
  return region->region.Complexity();
}

BOOL WINAPI PtInRegion(HRGN handle, int x, int y) {
  auto region = LookupRegion(handle);
  return region && region->region.Contains(x, y) ? TRUE : FALSE;
}

BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
  auto ra = LookupRegion(a), rb = LookupRegion(b);
  return ra && rb && ra->region == rb->region ? TRUE : FALSE;
}

int WINAPI ExtSelectClipRgn(HDC dc, HRGN handle, int mode) {
  auto context = LookupDC(dc);
  if (!context) return ERROR;
  if (!handle) {
    if (mode != RGN_COPY) return ERROR;
    context->state.clip.reset();
    return SIMPLEREGION;
  }
  auto region = LookupRegion(handle);
  if (!region || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  return CombineClip(*context, region->region, mode);  // regions are in device units
}

int WINAPI SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  auto context = LookupDC(dc);
  if (!context) return ERROR;
  return CombineClip(*context, Region(context->DeviceRect(left, top, right, bottom)), RGN_AND);
}

int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  auto context = LookupDC(dc);
  if (!context) return ERROR;
  return CombineClip(*context, Region(context->DeviceRect(left, top, right, bottom)), RGN_DIFF);
}

int WINAPI GetClipBox(HDC dc, LPRECT rect) {
  auto context = LookupDC(dc);
  if (!context || !rect) return ERROR;
  Region visible = context->Visible();
  RECT box = visible.Bounds();
  // Back to logical units.
  Transform inverse = context->ToDevice().Inverse();
  PointD a = inverse.Apply({static_cast<double>(box.left), static_cast<double>(box.top)});
  PointD b = inverse.Apply({static_cast<double>(box.right), static_cast<double>(box.bottom)});
  *rect = Ordered(RoundToLong(a.x), RoundToLong(a.y), RoundToLong(b.x), RoundToLong(b.y));
  return visible.Complexity();
}

int WINAPI GetClipRgn(HDC dc, HRGN handle) {
  auto context = LookupDC(dc);
  auto region = LookupRegion(handle);
  if (!context || !region) return -1;
  if (!context->state.clip) return 0;
  region->region = *context->state.clip;
  return 1;
}
