// Font objects, the font list and font metrics.
#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"

namespace korla::gdi {

// Gets the device-size font for the font selected into the DC: the logical height and width are
// scaled by the DC's logical-to-device transform and rounded to the nearest pixel, so an lfHeight
// of -11 under a vertical scale of 2.0 asks for -22.
std::shared_ptr<RealizedFont> FontFor(DeviceContext& dc) {
  LOGFONTW font = dc.state.font->log;
  Transform t = dc.ToDevice();
  font.lfHeight = static_cast<LONG>(std::lround(font.lfHeight * t.ScaleY()));
  font.lfWidth = static_cast<LONG>(std::lround(font.lfWidth * t.ScaleX()));
  // A shrinking transform can round a small nonzero height to zero (-1 at scale 0.4 gives
  // lround(-0.4) = 0); it is held at one pixel with the original sign, so a request that named a
  // size never becomes a height of zero.
  if (dc.state.font->log.lfHeight != 0 && font.lfHeight == 0) font.lfHeight = dc.state.font->log.lfHeight < 0 ? -1 : 1;
  return RealizedFont::Get(font);
}

}  // namespace korla::gdi

using namespace korla::gdi;

namespace {

// Text metrics of a realised font, device pixels scaled by `scale` to logical units.
template <class Metrics>
void FillMetrics(Metrics& tm, RealizedFont& font, const LOGFONTW& log, double scale) {
  const FontMetrics& m = font.metrics();
  // Device pixels are divided by the scale and rounded, so at scale 2.0 an ascent of 15 pixels
  // becomes lround(7.5) = 8 logical units.
  auto logical = [&](LONG v) { return static_cast<LONG>(std::lround(v / scale)); };
  tm.tmAscent = logical(m.ascent);
  tm.tmDescent = logical(m.descent);
  // The height is summed from the already rounded ascent and descent, so tmHeight always equals
  // tmAscent + tmDescent exactly.
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = logical(m.internalLeading);
  tm.tmExternalLeading = logical(m.externalLeading);
  tm.tmAveCharWidth = logical(m.aveCharWidth);
  tm.tmMaxCharWidth = logical(m.maxCharWidth);
  tm.tmWeight = log.lfWeight == FW_DONTCARE ? FW_NORMAL : log.lfWeight;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = kScreenDpi;
  // The character range, default and break characters are the same fixed values for every font,
  // whatever glyphs it holds.
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = log.lfItalic ? 1 : 0;
  tm.tmUnderlined = log.lfUnderline ? 1 : 0;
  tm.tmStruckOut = log.lfStrikeOut ? 1 : 0;
  // TMPF_FIXED_PITCH set means a variable pitch, as on Windows.
  tm.tmPitchAndFamily = static_cast<BYTE>((font.family().pitchAndFamily & 0xF0) | TMPF_TRUETYPE | TMPF_VECTOR | (m.fixedPitch ? 0 : TMPF_FIXED_PITCH));
  // The character set reported is the family's, not the one the LOGFONT asked for.
  tm.tmCharSet = font.family().charSet;
}

// Names the script for the four CJK character sets; every other set, DEFAULT_CHARSET included, is
// reported as Western.
const char16_t* ScriptName(BYTE charSet) {
  switch (charSet) {
    case SHIFTJIS_CHARSET: return u"Japanese";
    case HANGUL_CHARSET: return u"Hangul";
    case GB2312_CHARSET: return u"CHINESE_GB2312";
    case CHINESEBIG5_CHARSET: return u"CHINESE_BIG5";
    default: return u"Western";
  }
}

// Calls proc for each family of the list that matches (all when face is
// empty; for a named face, each of its four styles).
int Enumerate(std::u16string_view face, BYTE charSet, FONTENUMPROCW proc, LPARAM param) {
  static const struct {
    LONG weight;
    BYTE italic;
    const char16_t* style;
  } kStyles[] = {{FW_NORMAL, 0, u"Regular"}, {FW_BOLD, 0, u"Bold"}, {FW_NORMAL, 1, u"Italic"}, {FW_BOLD, 1, u"Bold Italic"}};
  // Starting at 1 means an empty list, or a face or character set matching no family, returns 1
  // without calling proc.
  int result = 1;
  for (const FontFamily& family : FontList()) {
    if (!face.empty() && !korla::text::EqualsNoCase(family.name, face)) continue;
    if (charSet != DEFAULT_CHARSET && charSet != family.charSet) continue;
    for (const auto& style : kStyles) {
      ENUMLOGFONTEXW elf{};
      LOGFONTW& lf = elf.elfLogFont;
      // Each entry describes the face at a fixed 16-pixel height, and its metrics are realised at
      // a scale of 1.0.
      lf.lfHeight = 16;
      lf.lfWeight = style.weight;
      lf.lfItalic = style.italic;
      lf.lfCharSet = family.charSet;
      lf.lfOutPrecision = 3;  // OUT_STROKE_PRECIS, as for TrueType faces
      lf.lfClipPrecision = 2;
      lf.lfQuality = 1;
      lf.lfPitchAndFamily = family.pitchAndFamily;
      korla::text::CopyTruncated(family.name, lf.lfFaceName, LF_FACESIZE);
      // The regular style's full name is the family name alone, while the others append the style,
      // as in "Tahoma Bold Italic".
      std::u16string full = family.name + (style.weight == FW_NORMAL && !style.italic ? u"" : u" " + std::u16string(style.style));
      korla::text::CopyTruncated(full, elf.elfFullName, LF_FULLFACESIZE);
      korla::text::CopyTruncated(style.style, elf.elfStyle, LF_FACESIZE);
      korla::text::CopyTruncated(ScriptName(family.charSet), elf.elfScript, LF_FACESIZE);
      NEWTEXTMETRICEXW ntm{};
      // If the font cannot be realised, the metrics stay zeroed but proc is still called for the
      // entry.
      if (auto font = RealizedFont::Get(lf)) {
        FillMetrics(ntm.ntmTm, *font, lf, 1.0);
        ntm.ntmTm.ntmSizeEM = static_cast<UINT>(font->emPixels());
        ntm.ntmTm.ntmCellHeight = static_cast<UINT>(ntm.ntmTm.tmHeight);
        ntm.ntmTm.ntmAvgWidth = static_cast<UINT>(ntm.ntmTm.tmAveCharWidth);
      }
      result = proc(&lf, reinterpret_cast<const TEXTMETRICW*>(&ntm), TRUETYPE_FONTTYPE, param);
      // A zero from proc stops the enumeration at once; otherwise the last value proc returned is
      // passed back.
      if (result == 0) return 0;
      if (face.empty()) break;  // one entry a family
    }
  }
  return result;
}

}  // namespace

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* log) {
  if (!log) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto font = std::make_shared<Font>();
  font->log = *log;
  // Terminates the copied face name, so later reads stop inside the array even when the caller
  // filled all LF_FACESIZE characters.
  font->log.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(InsertObject(font));
}

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline, DWORD strikeOut,
                         DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName) {
  // Nonzero italic, underline and strike-out flags become 1, and the other DWORD arguments are
  // narrowed to BYTE.
  LOGFONTW log{height,
               width,
               escapement,
               orientation,
               weight,
               static_cast<BYTE>(italic ? 1 : 0),
               static_cast<BYTE>(underline ? 1 : 0),
               static_cast<BYTE>(strikeOut ? 1 : 0),
               static_cast<BYTE>(charSet),
               static_cast<BYTE>(outPrecision),
               static_cast<BYTE>(clipPrecision),
               static_cast<BYTE>(quality),
               static_cast<BYTE>(pitchAndFamily),
               {}};
  korla::text::CopyTruncated(korla::text::View(faceName), log.lfFaceName, LF_FACESIZE);
  return CreateFontIndirectW(&log);
}

int WINAPI EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM param) {
  // An unknown DC or a null callback returns 0, the same value a callback returns to stop.
  if (!LookupDC(dc) || !proc) return 0;
  return Enumerate(korla::text::View(family), DEFAULT_CHARSET, proc, param);
}

int WINAPI EnumFontFamiliesExW(HDC dc, LPLOGFONTW font, FONTENUMPROCW proc, LPARAM param, DWORD flags) {
  if (!LookupDC(dc) || !font || !proc) return 0;
  // The face comes from lfFaceName and only families of lfCharSet are listed, unless it is
  // DEFAULT_CHARSET.
  return Enumerate(korla::text::View(font->lfFaceName), font->lfCharSet, proc, param);
}

BOOL WINAPI GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics) {
  auto context = LookupDC(dc);
  if (!context || !metrics) return FALSE;
  auto font = FontFor(*context);
  if (!font) return FALSE;
  *metrics = TEXTMETRICW{};
  // Every metric here, widths included, is divided by the vertical scale.
  FillMetrics(*metrics, *font, context->state.font->log, context->ToDevice().ScaleY());
  return TRUE;
}

BOOL WINAPI GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths) {
  auto context = LookupDC(dc);
  // widths must hold last - first + 1 entries; for first == last that is one, the form the tests
  // use.
  if (!context || !widths || last < first) return FALSE;
  auto font = FontFor(*context);
  if (!font) return FALSE;
  double scale = context->ToDevice().ScaleX();
  // Each advance is converted with the horizontal scale and rounded separately, so a sum of these
  // widths can differ from a width measured over the whole string in device pixels.
  for (UINT c = first; c <= last; ++c) widths[c - first] = static_cast<INT>(std::lround(font->Advance(c) / scale));
  return TRUE;
}

int WINAPI GetTextFaceW(HDC dc, int count, LPWSTR face) {
  auto context = LookupDC(dc);
  if (!context) return 0;
  // Reports the name of the family the selected face resolves to through FamilyOf, which can
  // differ from the lfFaceName that was asked for.
  const std::u16string& name = FamilyOf(korla::text::View(context->state.font->log.lfFaceName)).name;
  // A null buffer returns the length the name needs, counting its terminator.
  if (!face) return static_cast<int>(name.size() + 1);
  if (count <= 0) return 0;
  return static_cast<int>(korla::text::CopyTruncated(name, face, static_cast<std::size_t>(count)));
}
