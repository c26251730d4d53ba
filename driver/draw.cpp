// Drawing hooks: the engine draws into the page bitmap the driver owns.
#include "driver/driver_hooks.h"
#include "driver/driver_pdev.h"

// A copy onto another surface (the driver's surface as the source) is the
// engine's own; a copy onto the driver's surface lands in its page bitmap.
BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  if (psoDest && !psoDest->dhpdev) return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
  korla::render::DriverPDev* pdev = korla::render::PDevFromSurface(psoDest);
  if (!pdev || !pdev->LockedBitmap) return FALSE;
  return EngCopyBits(pdev->LockedBitmap, psoSrc, pco, pxlo, prclDest, pptlSrc);
}
