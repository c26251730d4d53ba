// The Windows GDI functions of the platform layer: objects, device contexts,
// bitmaps, raster operations, drawing, regions, transforms, fonts and text.
#pragma once

#include "platform/gdi/gdi_types.h"

// Objects
WINAPI_EXPORT HGDIOBJ WINAPI GetStockObject(int index);
WINAPI_EXPORT HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
WINAPI_EXPORT BOOL WINAPI DeleteObject(HGDIOBJ object);
WINAPI_EXPORT int WINAPI GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
WINAPI_EXPORT DWORD WINAPI GetObjectType(HGDIOBJ object);
WINAPI_EXPORT HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);

// Device contexts
WINAPI_EXPORT HDC WINAPI CreateCompatibleDC(HDC dc);
WINAPI_EXPORT BOOL WINAPI DeleteDC(HDC dc);
WINAPI_EXPORT int WINAPI SaveDC(HDC dc);
WINAPI_EXPORT BOOL WINAPI RestoreDC(HDC dc, int saved);
WINAPI_EXPORT int WINAPI GetDeviceCaps(HDC dc, int index);
WINAPI_EXPORT COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
WINAPI_EXPORT COLORREF WINAPI GetTextColor(HDC dc);
WINAPI_EXPORT COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
WINAPI_EXPORT COLORREF WINAPI GetBkColor(HDC dc);
WINAPI_EXPORT int WINAPI SetBkMode(HDC dc, int mode);
WINAPI_EXPORT int WINAPI GetBkMode(HDC dc);
WINAPI_EXPORT int WINAPI SetROP2(HDC dc, int rop2);
WINAPI_EXPORT int WINAPI GetROP2(HDC dc);
WINAPI_EXPORT int WINAPI SetStretchBltMode(HDC dc, int mode);
WINAPI_EXPORT int WINAPI GetStretchBltMode(HDC dc);
WINAPI_EXPORT int WINAPI SetPolyFillMode(HDC dc, int mode);
WINAPI_EXPORT int WINAPI GetPolyFillMode(HDC dc);
WINAPI_EXPORT UINT WINAPI SetTextAlign(HDC dc, UINT align);
WINAPI_EXPORT UINT WINAPI GetTextAlign(HDC dc);
WINAPI_EXPORT BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
WINAPI_EXPORT COLORREF WINAPI SetDCBrushColor(HDC dc, COLORREF color);
WINAPI_EXPORT COLORREF WINAPI SetDCPenColor(HDC dc, COLORREF color);
WINAPI_EXPORT DWORD WINAPI SetLayout(HDC dc, DWORD layout);
WINAPI_EXPORT DWORD WINAPI GetLayout(HDC dc);
WINAPI_EXPORT COLORREF WINAPI GetPixel(HDC dc, int x, int y);
WINAPI_EXPORT COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);

// Mapping modes and transforms
WINAPI_EXPORT int WINAPI SetMapMode(HDC dc, int mode);
WINAPI_EXPORT int WINAPI GetMapMode(HDC dc);
WINAPI_EXPORT BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
WINAPI_EXPORT BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
WINAPI_EXPORT BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE old);
WINAPI_EXPORT BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE old);
WINAPI_EXPORT BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT point);
WINAPI_EXPORT BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT point);
WINAPI_EXPORT BOOL WINAPI GetWindowExtEx(HDC dc, LPSIZE size);
WINAPI_EXPORT BOOL WINAPI GetViewportExtEx(HDC dc, LPSIZE size);
WINAPI_EXPORT int WINAPI SetGraphicsMode(HDC dc, int mode);
WINAPI_EXPORT int WINAPI GetGraphicsMode(HDC dc);
WINAPI_EXPORT BOOL WINAPI SetWorldTransform(HDC dc, const XFORM* xform);
WINAPI_EXPORT BOOL WINAPI GetWorldTransform(HDC dc, XFORM* xform);
WINAPI_EXPORT BOOL WINAPI ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode);
WINAPI_EXPORT BOOL WINAPI DPtoLP(HDC dc, LPPOINT points, int count);
WINAPI_EXPORT BOOL WINAPI LPtoDP(HDC dc, LPPOINT points, int count);

// Bitmaps
WINAPI_EXPORT HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
WINAPI_EXPORT HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
WINAPI_EXPORT HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
WINAPI_EXPORT HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info, UINT usage);
WINAPI_EXPORT int WINAPI SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
WINAPI_EXPORT int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage);
WINAPI_EXPORT int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth, int srcHeight,
                                       const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
WINAPI_EXPORT int WINAPI SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan, UINT lines,
                                           const void* bits, const BITMAPINFO* info, UINT usage);

// Raster operations
WINAPI_EXPORT BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
WINAPI_EXPORT BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
WINAPI_EXPORT BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD rop);
WINAPI_EXPORT BOOL WINAPI MaskBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, HBITMAP mask, int xMask, int yMask, DWORD rop4);
// Copies (stretching by whole pixels) every source pixel but those of the transparent colour.
WINAPI_EXPORT BOOL WINAPI TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                                        int srcHeight, UINT transparent);

// Brushes, pens and palettes
WINAPI_EXPORT HBRUSH WINAPI CreateSolidBrush(COLORREF color);
WINAPI_EXPORT HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color);
WINAPI_EXPORT HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
WINAPI_EXPORT HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packedDib, UINT usage);
WINAPI_EXPORT HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush);
WINAPI_EXPORT HPEN WINAPI CreatePen(int style, int width, COLORREF color);
WINAPI_EXPORT HPEN WINAPI CreatePenIndirect(const LOGPEN* pen);
WINAPI_EXPORT HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
WINAPI_EXPORT HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette);

// Lines, shapes and fills
WINAPI_EXPORT BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT old);
WINAPI_EXPORT BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT point);
WINAPI_EXPORT BOOL WINAPI LineTo(HDC dc, int x, int y);
WINAPI_EXPORT BOOL WINAPI Polyline(HDC dc, const POINT* points, int count);
WINAPI_EXPORT BOOL WINAPI PolylineTo(HDC dc, const POINT* points, DWORD count);
WINAPI_EXPORT BOOL WINAPI PolyBezier(HDC dc, const POINT* points, DWORD count);
WINAPI_EXPORT BOOL WINAPI Polygon(HDC dc, const POINT* points, int count);
WINAPI_EXPORT BOOL WINAPI PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
WINAPI_EXPORT BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
WINAPI_EXPORT int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
WINAPI_EXPORT int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
WINAPI_EXPORT BOOL WINAPI InvertRect(HDC dc, const RECT* rect);

// Paths
WINAPI_EXPORT BOOL WINAPI BeginPath(HDC dc);
WINAPI_EXPORT BOOL WINAPI EndPath(HDC dc);
WINAPI_EXPORT BOOL WINAPI AbortPath(HDC dc);
WINAPI_EXPORT BOOL WINAPI CloseFigure(HDC dc);
WINAPI_EXPORT BOOL WINAPI FillPath(HDC dc);
WINAPI_EXPORT BOOL WINAPI StrokePath(HDC dc);
WINAPI_EXPORT BOOL WINAPI StrokeAndFillPath(HDC dc);
WINAPI_EXPORT int WINAPI GetPath(HDC dc, LPPOINT points, LPBYTE types, int count);

// Regions and clipping
WINAPI_EXPORT HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
WINAPI_EXPORT HRGN WINAPI CreateRectRgnIndirect(const RECT* rect);
WINAPI_EXPORT int WINAPI CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
WINAPI_EXPORT BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom);
WINAPI_EXPORT int WINAPI OffsetRgn(HRGN region, int x, int y);
WINAPI_EXPORT int WINAPI GetRgnBox(HRGN region, LPRECT rect);
WINAPI_EXPORT BOOL WINAPI PtInRegion(HRGN region, int x, int y);
WINAPI_EXPORT BOOL WINAPI EqualRgn(HRGN a, HRGN b);
WINAPI_EXPORT BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush);
WINAPI_EXPORT int WINAPI SelectClipRgn(HDC dc, HRGN region);
WINAPI_EXPORT int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode);
WINAPI_EXPORT int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
WINAPI_EXPORT int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
WINAPI_EXPORT int WINAPI GetClipBox(HDC dc, LPRECT rect);
WINAPI_EXPORT int WINAPI GetClipRgn(HDC dc, HRGN region);

// Fonts and text
WINAPI_EXPORT HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font);
WINAPI_EXPORT HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                                       DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                                       DWORD pitchAndFamily, LPCWSTR faceName);
WINAPI_EXPORT int WINAPI EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM param);
WINAPI_EXPORT int WINAPI EnumFontFamiliesExW(HDC dc, LPLOGFONTW font, FONTENUMPROCW proc, LPARAM param, DWORD flags);
WINAPI_EXPORT BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
WINAPI_EXPORT BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
WINAPI_EXPORT int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
WINAPI_EXPORT BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
WINAPI_EXPORT BOOL WINAPI GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);
WINAPI_EXPORT BOOL WINAPI GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths);
WINAPI_EXPORT int WINAPI GetTextFaceW(HDC dc, int count, LPWSTR face);
