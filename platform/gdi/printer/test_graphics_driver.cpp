// A tiny printer graphics driver (and driver UI, for DrvDocumentEvent) of
// the tests: it records every call GDI makes (drawing calls with their
// operation, rectangles, clip and brush), draws what it receives into an
// 8-bit grey page with the engine and keeps the last page it was sent. To its job it
// writes a line a page ("page" and a '#' for each black pixel) and the bytes
// of PASSTHROUGH escapes.
//
// Its page is 40 x 30 pixels at 100 dpi (30 x 40 in landscape); banded, its
// surface is a band of 10 rows.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/engine/winddi.h"
#include "platform/gdi/printer/printer_dc.h"

namespace {

constexpr int kFailEnablePdev = 1;
constexpr int kBanding = 2;
constexpr int kHookBitBltOnly = 4;  // the device surface hooks DrvBitBlt but not DrvCopyBits
constexpr int kBitmapSurface = 8;   // the surface is the engine bitmap itself, without hooks
constexpr int kNoLandscapeSurface = 16;
constexpr int kHookDrawing = 32;  // the device surface hooks lines, paths, blits, stretches and text too
constexpr FLONG kDrawingHooks = HOOK_BITBLT | HOOK_COPYBITS | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_LINETO;
constexpr LONG kBandRows = 10;

struct Pdev {
  LONG width = 40, height = 30;
  HANDLE printer = nullptr;
  HDEV hdev = nullptr;
  HPALETTE palette = nullptr;
  std::vector<BYTE> bits;
  HSURF bitmap = nullptr;
  SURFOBJ* locked = nullptr;
  HSURF device = nullptr;
  POINTL band{0, 0};
};

int flags = 0;
std::string calls;
std::vector<BYTE> lastPage;
LONG lastWidth = 0, lastHeight = 0;

void Log(const std::string& call) { calls += call + "\n"; }

Pdev* Of(SURFOBJ* so) { return so ? reinterpret_cast<Pdev*>(so->dhpdev) : nullptr; }

// Keeps the bitmap's rows in the page at the band's origin.
void Keep(Pdev& pdev) {
  if (pdev.band.y == 0) lastPage.assign(static_cast<std::size_t>(pdev.width) * pdev.height, 0xEE);
  lastWidth = pdev.width;
  lastHeight = pdev.height;
  LONG rows = (flags & kBanding) ? kBandRows : pdev.height;
  for (LONG y = 0; y < rows && pdev.band.y + y < pdev.height; ++y)
    std::memcpy(&lastPage[static_cast<std::size_t>(pdev.band.y + y) * pdev.width], &pdev.bits[static_cast<std::size_t>(y) * pdev.width],
                static_cast<std::size_t>(pdev.width));
}

DHPDEV EnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* patterns, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo, DEVINFO* devInfo, HDEV hdev,
                  LPWSTR, HANDLE printer) {
  bool landscape = pdm && pdm->dmOrientation == DMORIENT_LANDSCAPE;
  Log(landscape ? "EnablePDEV landscape" : "EnablePDEV");
  if (flags & kFailEnablePdev) return nullptr;
  auto* pdev = new Pdev;
  pdev->printer = printer;
  if (landscape) std::swap(pdev->width, pdev->height);
  GDIINFO info{};
  info.ulVersion = 0x500;
  info.ulTechnology = DT_RASPRINTER;
  info.ulHorzRes = static_cast<ULONG>(pdev->width);
  info.ulVertRes = static_cast<ULONG>(pdev->height);
  info.cBitsPixel = 8;
  info.cPlanes = 1;
  info.ulLogPixelsX = info.ulLogPixelsY = 100;
  info.szlPhysSize = SIZEL{pdev->width + 4, pdev->height + 4};
  info.ptlPhysOffset = POINTL{2, 2};
  std::memcpy(caps, &info, std::min<ULONG>(cjCaps, sizeof info));
  ULONG greys[256];
  for (ULONG i = 0; i < 256; ++i) greys[i] = i * 0x010101;
  pdev->palette = EngCreatePalette(PAL_INDEXED, 256, greys, 0, 0, 0);
  DEVINFO dev{};
  dev.iDitherFormat = BMF_8BPP;
  dev.hpalDefault = pdev->palette;
  std::memcpy(devInfo, &dev, std::min<ULONG>(cjDevInfo, sizeof dev));
  if (patterns)
    for (ULONG i = 0; i < cPat; ++i) patterns[i] = nullptr;
  return reinterpret_cast<DHPDEV>(pdev);
}

void CompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  Log("CompletePDEV");
  reinterpret_cast<Pdev*>(dhpdev)->hdev = hdev;
}

HSURF EnableSurface(DHPDEV dhpdev) {
  Log("EnableSurface");
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  if ((flags & kNoLandscapeSurface) && pdev->width < pdev->height) return nullptr;
  LONG rows = (flags & kBanding) ? kBandRows : pdev->height;
  pdev->bits.assign(static_cast<std::size_t>(pdev->width) * rows, 255);
  pdev->bitmap = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{pdev->width, rows}, pdev->width, BMF_8BPP, BMF_TOPDOWN, pdev->bits.data()));
  pdev->locked = EngLockSurface(pdev->bitmap);
  if (flags & kBitmapSurface) {
    EngAssociateSurface(pdev->bitmap, pdev->hdev, 0);
    return pdev->bitmap;
  }
  pdev->device = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), SIZEL{pdev->width, rows}, BMF_8BPP);
  if (flags & kBanding) EngMarkBandingSurface(pdev->device);
  FLONG hooks = (flags & kHookBitBltOnly) ? HOOK_BITBLT : (flags & kHookDrawing) ? kDrawingHooks : HOOK_COPYBITS | HOOK_BITBLT;
  EngAssociateSurface(pdev->device, pdev->hdev, hooks);
  return pdev->device;
}

void DisableSurface(DHPDEV dhpdev) {
  Log("DisableSurface");
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  EngUnlockSurface(pdev->locked);
  EngDeleteSurface(pdev->bitmap);
  if (pdev->device) EngDeleteSurface(pdev->device);
}

void DisablePDEV(DHPDEV dhpdev) {
  Log("DisablePDEV");
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  EngDeletePalette(pdev->palette);
  delete pdev;
}

// Writes to the spooler's job through the engine.
void Write(Pdev& pdev, const std::string& bytes) {
  DWORD written = 0;
  EngWritePrinter(pdev.printer, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written);
}

BOOL ResetPDEV(DHPDEV, DHPDEV) {
  Log("ResetPDEV");
  return TRUE;
}

void DisableDriver() { Log("DisableDriver"); }

BOOL StartDoc(SURFOBJ* so, LPWSTR name, DWORD job) {
  std::string narrow;
  for (LPWSTR c = name; c && *c; ++c) narrow += static_cast<char>(*c);
  Log("StartDoc " + std::to_string(job) + " " + narrow);
  return TRUE;
}

BOOL EndDoc(SURFOBJ* so, FLONG fl) {
  Log(std::string("EndDoc ") + std::to_string(fl) + (EngCheckAbort(so) ? " aborted" : ""));
  return TRUE;
}

BOOL StartPage(SURFOBJ* so) {
  Log("StartPage");
  std::fill(Of(so)->bits.begin(), Of(so)->bits.end(), 255);
  return TRUE;
}

BOOL SendPage(SURFOBJ* so) {
  Log("SendPage");
  Pdev* pdev = Of(so);
  pdev->band = POINTL{0, 0};
  Keep(*pdev);
  std::string line = "page";
  for (BYTE pixel : lastPage) line += pixel == 0 ? "#" : "";
  Write(*pdev, line + "\n");
  return TRUE;
}

BOOL StartBanding(SURFOBJ* so, POINTL* origin) {
  Log("StartBanding");
  Of(so)->band = *origin = POINTL{0, 0};
  return TRUE;
}

BOOL NextBand(SURFOBJ* so, POINTL* origin) {
  Pdev* pdev = Of(so);
  Keep(*pdev);
  std::fill(pdev->bits.begin(), pdev->bits.end(), 255);
  pdev->band.y += kBandRows;
  if (pdev->band.y >= pdev->height) {
    Log("NextBand end");
    *origin = POINTL{-1, -1};
    return TRUE;
  }
  Log("NextBand " + std::to_string(pdev->band.y));
  *origin = pdev->band;
  return TRUE;
}

std::string Hex(ULONG value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04lX", static_cast<unsigned long>(value));
  return text;
}

std::string Text(const RECTL* r) {
  if (!r) return "-";
  return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," + std::to_string(r->bottom);
}

// "trivial", or the rectangles the clip enumerates.
std::string Text(CLIPOBJ* clip) {
  if (!clip || clip->iDComplexity == DC_TRIVIAL) return "trivial";
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
  std::string out;
  struct {
    ULONG c;
    RECTL arcl[8];
  } rects;
  BOOL more;
  do {
    more = CLIPOBJ_bEnum(clip, sizeof rects, reinterpret_cast<ULONG*>(&rects));
    for (ULONG i = 0; i < rects.c; ++i) out += (out.empty() ? "" : " ") + Text(&rects.arcl[i]);
  } while (more);
  return out;
}

// "-", the solid colour index, or "pattern" after the driver realised it.
std::string Text(BRUSHOBJ* brush) {
  if (!brush) return "-";
  if (brush->iSolidColor != 0xFFFFFFFF) return "solid " + std::to_string(brush->iSolidColor);
  return BRUSHOBJ_pvGetRbrush(brush) ? "pattern" : "unrealised";
}

BOOL RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch) {
  Log("RealizeBrush " + (hatch <= HS_DIAGCROSS ? "hatch " + std::to_string(hatch) : "pattern") + " " + std::to_string(pattern ? pattern->sizlBitmap.cx : 0) +
      "x" + std::to_string(pattern ? pattern->sizlBitmap.cy : 0) + (xlate ? " colours " + std::to_string(XLATEOBJ_iXlate(xlate, 0)) + "/" + std::to_string(XLATEOBJ_iXlate(xlate, 1)) : ""));
  return BRUSHOBJ_pvAllocRbrush(brush, 8) != nullptr;
}

BOOL CopyBits(SURFOBJ* dest, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* rect, POINTL* from) {
  Log("CopyBits " + Text(rect) + " clip " + Text(clip));
  return EngCopyBits(Of(dest)->locked, src, clip, xlate, rect, from);
}

BOOL BitBlt(SURFOBJ* dest, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* rect, POINTL* from, POINTL* maskOrigin,
            BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop) {
  const std::string source = src ? " source " + std::to_string(src->sizlBitmap.cx) + "x" + std::to_string(src->sizlBitmap.cy) + " at " +
                                       std::to_string(from->x) + "," + std::to_string(from->y)
                                 : "";
  Log("BitBlt " + Hex(rop) + " " + Text(rect) + source + " clip " + Text(clip) + " brush " + Text(brush));
  return EngBitBlt(Of(dest)->locked, src, mask, clip, xlate, rect, from, maskOrigin, brush, brushOrigin, rop);
}

BOOL StretchBlt(SURFOBJ* dest, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* ca, POINTL* halftoneOrigin, RECTL* rect,
                RECTL* from, POINTL* maskOrigin, ULONG mode) {
  Log("StretchBlt " + Text(rect) + " from " + Text(from) + " mode " + std::to_string(mode) + " clip " + Text(clip));
  return EngStretchBlt(Of(dest)->locked, src, mask, clip, xlate, ca, halftoneOrigin, rect, from, maskOrigin, mode);
}

BOOL LineTo(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds, MIX mix) {
  Log("LineTo " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," + std::to_string(y2) + " " + Hex(mix) + " clip " +
      Text(clip) + " brush " + Text(brush));
  return EngLineTo(Of(so)->locked, clip, brush, x1, y1, x2, y2, bounds, mix);
}

BOOL StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  RECTFX bounds;
  PATHOBJ_vGetBounds(path, &bounds);
  Log("StrokePath " + Hex(mix) + (line && (line->fl & LA_GEOMETRIC) ? " geometric" : " cosmetic") + " " + std::to_string(bounds.xLeft) + "," +
      std::to_string(bounds.yTop) + "," + std::to_string(bounds.xRight) + "," + std::to_string(bounds.yBottom) + " clip " + Text(clip) + " brush " +
      Text(brush));
  return EngStrokePath(Of(so)->locked, path, clip, xform, brush, brushOrigin, line, mix);
}

BOOL FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix, FLONG options) {
  RECTFX bounds;
  PATHOBJ_vGetBounds(path, &bounds);
  Log("FillPath " + Hex(mix) + " " + std::to_string(bounds.xLeft) + "," + std::to_string(bounds.yTop) + "," + std::to_string(bounds.xRight) + "," +
      std::to_string(bounds.yBottom) + " clip " + Text(clip) + " brush " + Text(brush));
  return EngFillPath(Of(so)->locked, path, clip, brush, brushOrigin, mix, options);
}

ULONG GetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }

BOOL TextOut(SURFOBJ* so, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin,
             MIX mix) {
  Log("TextOut " + std::to_string(text ? text->cGlyphs : 0) + " glyphs " + Hex(mix) + " clip " + Text(clip) + " brush " + Text(fore));
  return EngTextOut(Of(so)->locked, text, font, clip, extra, opaque, fore, back, origin, mix);
}

// PASSTHROUGH: the bytes after the count go to the job as they are.
ULONG Escape(SURFOBJ* so, ULONG escape, ULONG inSize, PVOID in, ULONG, PVOID) {
  Log("Escape " + std::to_string(escape) + " " + std::to_string(inSize));
  if (escape != PASSTHROUGH || inSize < 2) return 0;
  Write(*Of(so), std::string(static_cast<const char*>(in) + 2, inSize - 2));
  return inSize - 2;
}

template <class F>
PFN Pfn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void*>(f));
}

DRVFN functions[] = {
    {INDEX_DrvEnablePDEV, Pfn(&EnablePDEV)},       {INDEX_DrvCompletePDEV, Pfn(&CompletePDEV)},   {INDEX_DrvEnableSurface, Pfn(&EnableSurface)},
    {INDEX_DrvDisableSurface, Pfn(&DisableSurface)}, {INDEX_DrvDisablePDEV, Pfn(&DisablePDEV)},     {INDEX_DrvResetPDEV, Pfn(&ResetPDEV)},
    {INDEX_DrvDisableDriver, Pfn(&DisableDriver)},   {INDEX_DrvStartDoc, Pfn(&StartDoc)},           {INDEX_DrvEndDoc, Pfn(&EndDoc)},
    {INDEX_DrvStartPage, Pfn(&StartPage)},           {INDEX_DrvSendPage, Pfn(&SendPage)},           {INDEX_DrvStartBanding, Pfn(&StartBanding)},
    {INDEX_DrvNextBand, Pfn(&NextBand)},             {INDEX_DrvCopyBits, Pfn(&CopyBits)},           {INDEX_DrvBitBlt, Pfn(&BitBlt)},
    {INDEX_DrvEscape, Pfn(&Escape)},                 {INDEX_DrvRealizeBrush, Pfn(&RealizeBrush)},   {INDEX_DrvStretchBlt, Pfn(&StretchBlt)},
    {INDEX_DrvLineTo, Pfn(&LineTo)},                 {INDEX_DrvStrokePath, Pfn(&StrokePath)},       {INDEX_DrvFillPath, Pfn(&FillPath)},
    {INDEX_DrvGetGlyphMode, Pfn(&GetGlyphMode)},     {INDEX_DrvTextOut, Pfn(&TextOut)},
};

}  // namespace

WINAPI_EXPORT BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  Log("EnableDriver");
  if (engineVersion < DDI_DRIVER_VERSION_NT4 || size < sizeof(DRVENABLEDATA)) return FALSE;
  data->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  data->c = sizeof(functions) / sizeof(functions[0]);
  data->pdrvfn = functions;
  return TRUE;
}

WINAPI_EXPORT int DrvDocumentEvent(HANDLE, HDC, int event, ULONG, PVOID, ULONG, PVOID) {
  Log("DocumentEvent " + std::to_string(event));
  return DOCUMENTEVENT_SUCCESS;
}

// The test's controls: flags for the next device states, the calls so far (cleared), the last page.
WINAPI_EXPORT void TestDriverConfigure(int newFlags) {
  flags = newFlags;
  calls.clear();
}
WINAPI_EXPORT const char* TestDriverCalls() { return calls.c_str(); }
WINAPI_EXPORT const BYTE* TestDriverPage(LONG* width, LONG* height) {
  *width = lastWidth;
  *height = lastHeight;
  return lastPage.data();
}
