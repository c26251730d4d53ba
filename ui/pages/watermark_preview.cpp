/*
 * Draws one watermark record onto a device context, either as text or as a bitmap. Text is turned
 * by its angle, coloured in the grey of its darkness, optionally framed, and drawn once per cell
 * that LayOutTextWatermark returns. A bitmap is read into 24-bit rows, each pixel made grey,
 * optionally brightened, then stretched onto the tiles PlanBitmapWatermark plans, with the plan's
 * raster operation. DrawWatermark wraps both in SaveDC/RestoreDC and a clip. DrawWatermarkPreview
 * builds the control's image in a memory bitmap, with a grey frame and a white page, draws the
 * record there and copies the result to the screen.
 */
#include "ui/pages/watermark_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "ui/devmode/fixed_text.h"
#include "ui/lang/language_table.h"
#include "ui/pages/watermark_bitmap.h"
#include "ui/pages/watermark_geometry.h"
#include "ui/pages/watermark_list.h"

namespace korla::ui {
namespace {

constexpr SHORT kMaxWatermarkSize = 600;
constexpr COLORREF kFrameGrey = RGB(100, 100, 100);
constexpr COLORREF kDarknessGreys[] = {RGB(192, 192, 192), RGB(144, 144, 144), RGB(96, 96, 96), RGB(48, 48, 48)};

// Enumeration callback: it stores the charset of the first font offered and returns 0, which ends
// the enumeration after that font.
int CALLBACK TakeCharset(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<BYTE*>(found) = font->lfCharSet;
  return 0;
}

// DEFAULT_CHARSET asks for the face in any charset. When no font has that face name, the callback
// never runs and ANSI_CHARSET is returned.
BYTE FaceCharset(HDC dc, LPCWSTR face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  CopyToField(wanted.lfFaceName, face ? std::u16string_view(face) : std::u16string_view());
  BYTE charset = ANSI_CHARSET;
  EnumFontFamiliesExW(dc, &wanted, TakeCharset, reinterpret_cast<LPARAM>(&charset), 0);
  return charset;
}

// The hollow brush keeps the ellipse from covering the text inside it. Both old objects are
// selected back before the pen is deleted, so the DC never holds a deleted pen.
void DrawFrame(HDC dc, const TextLayout& layout, POINT corner, int size, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, FramePenWidth(size), colour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  if (layout.Circle) {
    const RECT box = CircleBox(layout, corner);
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
  } else {
    const auto corners = BoxCorners(layout, corner);
    // Starting at the last corner lets the four LineTo calls close the outline: 3 to 0, 1, 2 and
    // back to 3.
    MoveToEx(dc, corners[3].x, corners[3].y, nullptr);
    for (const POINT& point : corners) LineTo(dc, point.x, point.y);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// Changes the record it is given: the size is clamped, the texts are terminated, and Color is
// cleared for an unknown darkness.
void DrawTextWatermark(HDC dc, POINT margin, const RECT& page, WatermarkData& w) {
  // A size from a damaged record is held to what a DEVMODE may carry, so
  // that no paint makes a giant font.
  w.Size = std::clamp<SHORT>(w.Size, 1, kMaxWatermarkSize);
  const int width = page.right - page.left, height = page.bottom - page.top;
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  const int fontHeight = PreviewFontHeight(w.Size, GetDeviceCaps(dc, LOGPIXELSX));
  const int escapement = WatermarkEscapement(w.Angle);
  TerminateWatermarkTexts(w);
  const UINT style = (w.Bold ? 1u : 0u) | (w.Italic ? 2u : 0u);
  HFONT font = CreateWatermarkFont(dc, w.Typeface, fontHeight, style, escapement);
  HGDIOBJ oldFont = SelectObject(dc, font);

  COLORREF darknessGrey = 0;
  // Darkness 0 to 3 picks a grey from light to dark. Any other value draws black text, which the
  // tests rely on for darkness 4.
  if (w.Darkness >= 0 && w.Darkness <= 3) {
    darknessGrey = kDarknessGreys[w.Darkness];
    SetTextColor(dc, darknessGrey);
  } else {
    darknessGrey = SetTextColor(dc, RGB(0, 0, 0));
    w.Color = 0;
  }
  const std::u16string_view text = FieldText(w.Text);
  SIZE extent{};
  // The extent is measured with the turned font already selected, using the text's length without
  // its terminator.
  GetTextExtentPoint32W(dc, w.Text, static_cast<int>(text.size()), &extent);
  const TextLayout layout = LayOutTextWatermark({&w, static_cast<int>(text.size()), extent, width, height, margin});
  // ETO_CLIPPED clips each string to the page rectangle. Right-to-left reading is added only when
  // the interface reads that way.
  UINT options = ETO_CLIPPED;
  if (ReadsRightToLeft()) options |= ETO_RTLREADING | ETO_NUMERICSLOCAL;
  // Transparent entries frame in the text grey. Others use Color, which the preview has already
  // made grey.
  const COLORREF frame = w.Transparent ? darknessGrey : w.Color;
  // For each cell the frame is drawn before the text, so the text lies on top. Border 1 or 2 draws
  // a frame, and the layout decides whether it is a circle or a box.
  for (const POINT& corner : layout.Cells) {
    if (w.Border == 1 || w.Border == 2) DrawFrame(dc, layout, corner, w.Size, frame);
    const POINT origin = TextOrigin(layout, corner);
    ExtTextOutW(dc, origin.x, origin.y, options, &page, w.Text, static_cast<UINT>(text.size()), nullptr);
  }
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

RECT Shrunk(const RECT& rect, int by) { return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by}; }

}  // namespace

HFONT CreateWatermarkFont(HDC dc, LPCWSTR face, int height, UINT style, int escapement) {
  const BYTE charset = FaceCharset(dc, face);
  // `height` is in tenths of a point, so this is ten times the pixel height. For example, 200 at
  // 96 dpi gives trunc(266.67 + 0.5) = 267, which becomes lfHeight -27 below. The negative value
  // asks for character height rather than cell height.
  POINT points[2] = {{0, 0}, {0, static_cast<LONG>(std::trunc(height * GetDeviceCaps(dc, LOGPIXELSY) / 72.0 + 0.5))}};
  DPtoLP(dc, points, 2);
  const int h = points[1].y - points[0].y;
  LOGFONTW font{};
  font.lfHeight = -static_cast<LONG>(std::trunc(std::abs(h) / 10.0 + 0.5));
  font.lfEscapement = escapement;
  // Weight 0 leaves the weight to the font mapper. TrueType-only precision picks an outline font,
  // which can be drawn at any escapement.
  font.lfWeight = (style & 1) ? FW_BOLD : 0;
  font.lfItalic = (style & 2) ? 1 : 0;
  font.lfUnderline = (style & 4) ? 1 : 0;
  font.lfStrikeOut = (style & 8) ? 1 : 0;
  font.lfCharSet = charset;
  font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH;
  CopyToField(font.lfFaceName, face ? std::u16string_view(face) : std::u16string_view());
  return CreateFontIndirectW(&font);
}

bool DrawWatermarkBitmap(HDC dc, const RECT& page, const WatermarkData& w, HBITMAP bitmap) {
  BITMAP info{};
  // A null bitmap, or one of no size, returns false. An empty plan, such as from a scale below 2,
  // returns true with nothing drawn.
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return false;
  const BitmapPlan plan = PlanBitmapWatermark(w, page, info.bmWidth, info.bmHeight);
  if (plan.Tiles.empty()) return true;
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = info.bmHeight;  // bottom-up
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 24;
  header.bmiHeader.biCompression = BI_RGB;
  // DIB rows are padded to four bytes: a width of 5 needs 15 bytes, stored as 16.
  const std::size_t stride = (static_cast<std::size_t>(info.bmWidth) * 3 + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(info.bmHeight));
  HDC memory = CreateCompatibleDC(dc);
  // GetDIBits converts whatever format the bitmap has into 24-bit BGR rows in `pixels`. The memory
  // DC is released before the result is checked.
  const bool fetched = memory && GetDIBits(memory, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &header,
                                           DIB_RGB_COLORS) > 0;
  if (memory) DeleteDC(memory);
  if (!fetched) return false;
  for (std::size_t row = 0; row < static_cast<std::size_t>(info.bmHeight); ++row) {
    std::uint8_t* pixel = pixels.data() + row * stride;
    // Sets all three channels to one grey. The padding bytes at the end of each row are left as
    // they are.
    for (int x = 0; x < info.bmWidth; ++x, pixel += 3) pixel[0] = pixel[1] = pixel[2] = PixelGrey(pixel[0], pixel[1], pixel[2]);
  }
  // The table keeps 0 and 255 and raises the middle, for example 128 to 205. It runs over every
  // byte, padding included.
  if (w.Transparent) {
    const auto table = BrighteningTable();
    for (std::uint8_t& byte : pixels) byte = table[byte];
  }
  // COLORONCOLOR drops rows and columns when shrinking instead of mixing them.
  SetStretchBltMode(dc, COLORONCOLOR);
  for (const BitmapTile& tile : plan.Tiles) {
    // Bottom-up rows are counted from the bottom.
    const int sourceY = info.bmHeight - tile.SourceY - tile.SourceHeight;
    StretchDIBits(dc, tile.X, tile.Y, tile.Width, tile.Height, tile.SourceX, sourceY, tile.SourceWidth, tile.SourceHeight,
                  pixels.data(), &header, DIB_RGB_COLORS, plan.Rop);
  }
  return true;
}

bool DrawBitmapWatermark(HDC dc, const RECT& page, const WatermarkData& w) {
  // A scale below 2 returns false without opening the file.
  if (w.Scale < 2) return false;
  // The copy lets the texts be terminated without touching the caller's const record.
  WatermarkData copy = w;
  TerminateWatermarkTexts(copy);
  // The bitmap is loaded on each call and deleted once drawn.
  HBITMAP bitmap = LoadWatermarkBitmap(FieldText(copy.FileName));
  if (!bitmap) return false;
  const bool drawn = DrawWatermarkBitmap(dc, page, copy, bitmap);
  DeleteObject(bitmap);
  return drawn;
}

void DrawWatermark(HDC dc, POINT margin, const RECT& page, WatermarkData& w) {
  // Restoring the saved state undoes the background mode and the clip for the caller.
  const int saved = SaveDC(dc);
  const int width = page.right - page.left, height = page.bottom - page.top;
  SetBkMode(dc, TRANSPARENT);
  IntersectClipRect(dc, margin.x, margin.y, width - 3, height - 3);
  // Type 2 is a bitmap, 0 draws nothing, and any other value draws text.
  if (w.Type == 2)
    DrawBitmapWatermark(dc, page, w);
  else if (w.Type != 0)
    DrawTextWatermark(dc, margin, page, w);
  RestoreDC(dc, saved);
}

void DrawWatermarkPreview(HWND control, SHORT, WatermarkData record) {
  HDC dc = GetDC(control);
  if (!dc) return;
  // Mirrors the DC so the preview follows a right-to-left layout.
  if (ReadsRightToLeft()) SetLayout(dc, LAYOUT_RTL);
  RECT client{};
  GetClientRect(control, &client);
  const RECT r = Shrunk(client, 1);
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC memory = CreateCompatibleDC(dc);
  // `r` lies one pixel inside the client area, so the bitmap and the copy from r.left - 1 cover
  // the whole client area. The control's existing edge pixels are kept this way.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width + 2, height + 2);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width + 2, height + 2, dc, r.left - 1, r.top - 1, SRCCOPY);

  // The page sits one pixel inside `r`. The right and bottom lines use -1 because a RECT excludes
  // its right and bottom edges.
  const RECT p = Shrunk(r, 1);
  HPEN pen = CreatePen(PS_SOLID, 1, kFrameGrey);
  HGDIOBJ oldPen = SelectObject(memory, pen);
  MoveToEx(memory, p.left, p.top, nullptr);
  LineTo(memory, p.right - 1, p.top);
  LineTo(memory, p.right - 1, p.bottom - 1);
  LineTo(memory, p.left, p.bottom - 1);
  LineTo(memory, p.left, p.top);
  SelectObject(memory, oldPen);
  DeleteObject(pen);
  // The white page starts two pixels inside the frame line.
  const RECT inside = Shrunk(p, 2);
  FillRect(memory, &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

  // Averages the channels, for example RGB(255, 0, 0) gives 85, so coloured frames show as grey.
  const int grey = (GetRValue(record.Color) + GetGValue(record.Color) + GetBValue(record.Color)) / 3;
  record.Color = RGB(grey, grey, grey);
  DrawWatermark(memory, POINT{4, 4}, p, record);

  // Copying the finished image in one step avoids flicker. ValidateRect then marks the client area
  // as painted.
  BitBlt(dc, r.left - 1, r.top - 1, width, height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(control, dc);
  ValidateRect(control, nullptr);
}

}  // namespace korla::ui
