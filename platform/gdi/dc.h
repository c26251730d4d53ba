// Device contexts: the drawing state over a surface.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/gdi/path.h"
#include "platform/gdi/transform.h"

namespace korla::gdi {

class DeviceDrawing;

// What SaveDC keeps and RestoreDC brings back.
struct DcState {
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Bitmap> bitmap;
  std::shared_ptr<Palette> palette;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF dcBrushColor = RGB(255, 255, 255);
  COLORREF dcPenColor = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  int mapMode = MM_TEXT;
  int graphicsMode = GM_COMPATIBLE;
  POINT windowOrg{0, 0};
  POINT viewportOrg{0, 0};
  SIZE windowExt{1, 1};
  SIZE viewportExt{1, 1};
  XFORM world{1, 0, 0, 1, 0, 0};
  POINT current{0, 0};
  POINT brushOrg{0, 0};
  DWORD layout = 0;  // LAYOUT_RTL mirrors the x axis of the surface
  std::optional<Region> clip;  // device coordinates; none: the whole surface
};

class KORLA_EXPORT DeviceContext : public GdiObject {
 public:
  // A memory DC draws into its selected bitmap; a surface DC into a fixed surface.
  explicit DeviceContext(std::shared_ptr<Surface> fixedSurface = nullptr);
  ~DeviceContext() override;
  DWORD Type() const override { return fixed_ ? OBJ_DC : OBJ_MEMDC; }

  DcState state;
  std::vector<DcState> saved;
  Path path;

  Surface& surface() { return fixed_ ? *fixed_ : *state.bitmap->surface; }
  const Surface& surface() const { return fixed_ ? *fixed_ : *state.bitmap->surface; }
  bool Mirrored() const { return (state.layout & LAYOUT_RTL) != 0; }
  // Whether the target is a monochrome DDB (colour conversion by the DC's colours).
  bool MonochromeTarget() const { return !fixed_ && state.bitmap->MonochromeDdb(); }

  // Logical to device space (world, then page transform, then the mirror of
  // a right-to-left layout, which maps the pixel at x to the one at width - 1 - x).
  Transform ToDevice() const;
  POINT DevicePoint(double x, double y) const;
  POINT DevicePoint(POINT logical) const { return DevicePoint(logical.x, logical.y); }
  // A logical rectangle in device space, ordered; mirrored rectangles cover
  // the mirror images of the pixels they cover unmirrored.
  RECT DeviceRect(double left, double top, double right, double bottom) const;
  // The pixels a drawing may touch: the surface bounds cut by the clip region.
  Region Visible();

  // Selects a bitmap (memory DCs); false when it is selected elsewhere or of another format.
  bool SelectBitmap(const std::shared_ptr<Bitmap>& bitmap);
  void Restore(DcState s);

  // A device with capabilities of its own (a printer) answers GetDeviceCaps here.
  virtual std::optional<int> DeviceCaps(int index) const { return std::nullopt; }
  // A device that draws through its driver takes the drawing calls; nullptr: they are drawn into the surface.
  virtual DeviceDrawing* Drawing() { return nullptr; }
  // DeleteDC calls this while the DC's handle is still valid.
  virtual void BeforeDelete() {}

 protected:
  // A device whose page changes size (a printer after ResetDC) draws into a new surface.
  void ReplaceSurface(std::shared_ptr<Surface> surface) { fixed_ = std::move(surface); }

 private:
  std::shared_ptr<Surface> fixed_;
};

KORLA_EXPORT std::shared_ptr<DeviceContext> LookupDC(HDC dc);
// A DC that draws into a surface of another area (a window, a printer band).
KORLA_EXPORT HDC CreateSurfaceDC(std::shared_ptr<Surface> surface);

// Screen facts a memory DC compatible with the screen reports.
inline constexpr int kScreenDpi = 96;
inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;
inline constexpr int kScreenBitsPerPixel = 32;

}  // namespace korla::gdi
