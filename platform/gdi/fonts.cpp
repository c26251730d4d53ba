#include "platform/gdi/fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include FT_TRUETYPE_TABLES_H

#include "platform/kernel/text.h"

namespace korla::gdi {

namespace {

constexpr BYTE kSwiss = VARIABLE_PITCH | FF_SWISS, kRoman = VARIABLE_PITCH | FF_ROMAN, kModern = FIXED_PITCH | FF_MODERN;

// Faces applications ask for by name, and the Debian fonts that stand in for
// them (fonts-liberation is metric-compatible with the first three). The CJK
// faces draw with WenQuanYi Zen Hei (fonts-wqy-zenhei), which holds the
// Chinese, Japanese and Korean letters: its Sharp form, which has hand-drawn
// letters at 12 to 16 pixels whose small strokes stay apart (as SimSun's own
// bitmaps do), for the faces the system draws its text with, SimSun among
// them; its Mono form for the fixed-pitch faces.
constexpr const char* kCjk = "WenQuanYi Zen Hei Sharp";
constexpr const char* kCjkMono = "WenQuanYi Zen Hei Mono";

struct Mapping {
  const char16_t* name;
  const char* installed;
  BYTE charSet;
  BYTE pitchAndFamily;
};

const Mapping kMapped[] = {
    {u"Arial", "Liberation Sans", ANSI_CHARSET, kSwiss},
    {u"Times New Roman", "Liberation Serif", ANSI_CHARSET, kRoman},
    {u"Courier New", "Liberation Mono", ANSI_CHARSET, kModern},
    {u"Arial Narrow", "Liberation Sans Narrow", ANSI_CHARSET, kSwiss},
    {u"Helvetica", "Liberation Sans", ANSI_CHARSET, kSwiss},
    {u"Times", "Liberation Serif", ANSI_CHARSET, kRoman},
    {u"Courier", "Liberation Mono", ANSI_CHARSET, kModern},
    {u"MS Sans Serif", "DejaVu Sans", ANSI_CHARSET, kSwiss},
    {u"Microsoft Sans Serif", "DejaVu Sans", ANSI_CHARSET, kSwiss},
    {u"MS Shell Dlg", "DejaVu Sans", ANSI_CHARSET, kSwiss},
    {u"MS Shell Dlg 2", "DejaVu Sans", ANSI_CHARSET, kSwiss},
    {u"Tahoma", "DejaVu Sans", ANSI_CHARSET, kSwiss},
    {u"Verdana", "DejaVu Sans", ANSI_CHARSET, kSwiss},
    {u"Segoe UI", "DejaVu Sans", ANSI_CHARSET, kSwiss},
    {u"System", "DejaVu Sans", ANSI_CHARSET, kSwiss},
    {u"Georgia", "DejaVu Serif", ANSI_CHARSET, kRoman},
    {u"Lucida Console", "DejaVu Sans Mono", ANSI_CHARSET, kModern},
    {u"Consolas", "DejaVu Sans Mono", ANSI_CHARSET, kModern},
    {u"MS Gothic", kCjkMono, SHIFTJIS_CHARSET, kModern},
    {u"MS PGothic", kCjk, SHIFTJIS_CHARSET, kSwiss},
    {u"MS UI Gothic", kCjk, SHIFTJIS_CHARSET, kSwiss},
    {u"MS Mincho", kCjkMono, SHIFTJIS_CHARSET, kModern},
    {u"SimSun", kCjk, GB2312_CHARSET, kModern},
    {u"\u5B8B\u4F53", kCjk, GB2312_CHARSET, kModern},  // SimSun by its Chinese name
    {u"NSimSun", kCjkMono, GB2312_CHARSET, kModern},
    {u"MS Song", kCjkMono, GB2312_CHARSET, kModern},
    {u"SimHei", kCjkMono, GB2312_CHARSET, kModern},
    {u"Microsoft YaHei", kCjk, GB2312_CHARSET, kSwiss},
    {u"MingLiU", kCjkMono, CHINESEBIG5_CHARSET, kModern},
    {u"PMingLiU", kCjk, CHINESEBIG5_CHARSET, kRoman},
    {u"Gulim", kCjk, HANGUL_CHARSET, kSwiss},
    {u"Batang", kCjk, HANGUL_CHARSET, kRoman},
};

// The machine's fonts are those of the project's font packages, whatever else
// the host has installed: pictures of the same window then come out the same
// on every host, and no face of another package (such as the Type 1 fonts that
// printing packages bring) is ever loaded. The host's font caches still serve.
constexpr char kMachineFonts[] = R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/truetype/wqy</dir>
  <selectfont><rejectfont><glob>/usr/share/fonts/truetype/wqy/wqy-microhei*</glob></rejectfont></selectfont>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
</fontconfig>)";

FcConfig* LoadMachineFonts() {
  FcConfig* config = FcConfigCreate();
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kMachineFonts), FcFalse) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return FcConfigCreate();  // no fonts, as on a host without the font packages
  }
  return config;
}

// Asks fontconfig once, through a configuration of our own that is let go
// afterwards, for the machine's scalable families and the file of each style.
class Fontconfig {
 public:
  Fontconfig() : config_(LoadMachineFonts()) {}
  ~Fontconfig() { FcConfigDestroy(config_); }
  Fontconfig(const Fontconfig&) = delete;
  Fontconfig& operator=(const Fontconfig&) = delete;

  std::vector<std::string> Families() {
    std::vector<std::string> families;
    FcPattern* pattern = FcPatternBuild(nullptr, FC_SCALABLE, FcTypeBool, FcTrue, nullptr);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(config_, pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) families.emplace_back(reinterpret_cast<char*>(family));
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
  }

  // Fills in the files of a family's four styles.
  void FindFiles(FontFamily& family) {
    for (int style = 0; style < 4; ++style) {
      bool bold = style & 1, italic = style & 2;
      FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family.installed.c_str(), FC_WEIGHT, FcTypeInteger,
                                          bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR, FC_SLANT, FcTypeInteger,
                                          italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN, FC_SCALABLE, FcTypeBool, FcTrue, nullptr);
      FcConfigSubstitute(config_, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result;
      FcPattern* match = FcFontMatch(config_, pattern, &result);
      FcChar8* path = nullptr;
      if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        family.files[style] = reinterpret_cast<char*>(path);
        FcPatternGetInteger(match, FC_INDEX, 0, &family.indexes[style]);
      }
      if (match) FcPatternDestroy(match);
      FcPatternDestroy(pattern);
    }
  }

 private:
  FcConfig* config_;
};

LONG Scale(double fontUnits, double pixels, double unitsPerEm) { return static_cast<LONG>(std::lround(fontUnits * pixels / unitsPerEm)); }

}  // namespace

const std::vector<FontFamily>& FontList() {
  static const std::vector<FontFamily> list = [] {
    Fontconfig fontconfig;
    std::vector<std::string> installed = fontconfig.Families();
    std::vector<FontFamily> out;
    for (const Mapping& m : kMapped)
      if (std::find(installed.begin(), installed.end(), m.installed) != installed.end())
        out.push_back(FontFamily{m.name, m.installed, m.charSet, m.pitchAndFamily, {}, {}});
    for (const std::string& name : installed) {
      bool mono = name.find("Mono") != std::string::npos;
      bool serif = name.find("Serif") != std::string::npos;
      out.push_back(FontFamily{text::Utf8ToUtf16(name), name, ANSI_CHARSET, mono ? kModern : serif ? kRoman : kSwiss, {}, {}});
    }
    for (FontFamily& family : out) fontconfig.FindFiles(family);
    return out;
  }();
  return list;
}

const FontFamily& FamilyOf(std::u16string_view faceName) {
  const auto& list = FontList();
  for (const FontFamily& f : list)
    if (text::EqualsNoCase(f.name, faceName)) return f;
  for (const FontFamily& f : list)
    if (f.name == u"Arial") return f;
  return list.front();
}

const FontFamily* LinkedFamily() {
  // Western faces link to the face SimSun maps to, as the system's UI faces link to SimSun.
  for (const FontFamily& f : FontList())
    if (f.name == u"SimSun") return &f;
  return nullptr;
}

RealizedFont::RealizedFont(const FontFamily& family, FT_Face face, const LOGFONTW& font) : family_(&family), face_(face), font_(font) {
  double upem = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  double winAscent = os2 ? os2->usWinAscent : face->ascender, winDescent = os2 ? os2->usWinDescent : -face->descender;
  // A negative height is the em size; a positive one the cell (ascent + descent); 0 a default cell.
  LONG height = font.lfHeight == 0 ? 16 : font.lfHeight;
  double em = height < 0 ? -height : height * upem / (winAscent + winDescent);
  emPixels_ = std::max<LONG>(1, static_cast<LONG>(std::lround(em)));
  double avgUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
  double emX = font.lfWidth > 0 ? font.lfWidth * upem / avgUnits : emPixels_;
  FT_Set_Pixel_Sizes(face_, std::max<FT_UInt>(1, static_cast<FT_UInt>(std::lround(emX))), static_cast<FT_UInt>(emPixels_));

  FontMetrics& m = metrics_;
  m.ascent = Scale(winAscent, emPixels_, upem);
  m.descent = Scale(winDescent, emPixels_, upem);
  m.internalLeading = m.ascent + m.descent - emPixels_;
  double lineGap = hhea ? (hhea->Ascender - hhea->Descender + hhea->Line_Gap) - (winAscent + winDescent) : 0;
  m.externalLeading = std::max<LONG>(0, Scale(lineGap, emPixels_, upem));
  m.aveCharWidth = Scale(avgUnits, emX, upem);
  m.maxCharWidth = Scale(face->max_advance_width, emX, upem);
  m.underlinePosition = std::max<LONG>(1, Scale(-face->underline_position, emPixels_, upem));
  m.underlineThickness = std::max<LONG>(1, Scale(face->underline_thickness, emPixels_, upem));
  m.strikeoutPosition = os2 ? Scale(os2->yStrikeoutPosition, emPixels_, upem) : m.ascent / 3;
  m.strikeoutThickness = std::max<LONG>(1, os2 ? Scale(os2->yStrikeoutSize, emPixels_, upem) : m.underlineThickness);
  m.fixedPitch = FT_IS_FIXED_WIDTH(face) != 0;
}

RealizedFont::~RealizedFont() {
  std::lock_guard lock(TheFreeType().mutex);
  FT_Done_Face(face_);
}

std::shared_ptr<RealizedFont> RealizedFont::Get(const LOGFONTW& font) {
  const FontFamily& family = FamilyOf(text::View(font.lfFaceName));
  bool bold = font.lfWeight >= FW_SEMIBOLD, italic = font.lfItalic != 0;
  using Key = std::tuple<const FontFamily*, bool, bool, LONG, LONG>;
  static std::map<Key, std::shared_ptr<RealizedFont>> cache;
  FreeType& ft = TheFreeType();
  std::lock_guard lock(ft.mutex);
  Key key{&family, bold, italic, font.lfHeight, font.lfWidth};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  int style = (bold ? 1 : 0) | (italic ? 2 : 0);
  const std::string& path = family.files[style];
  FT_Face face = nullptr;
  if (path.empty() || FT_New_Face(ft.library, path.c_str(), family.indexes[style], &face) != 0) return nullptr;
  auto realized = std::make_shared<RealizedFont>(family, face, font);
  if (cache.size() >= 64) cache.clear();  // fonts in use live on through their holders
  cache[key] = realized;
  return realized;
}

RealizedFont* RealizedFont::Linked() {
  std::call_once(linkOnce_, [this] {
    const FontFamily* linked = LinkedFamily();
    if (!linked || linked == family_) return;
    // The linked face at the same em height, weight and slant; an em one
    // pixel short of its smallest hand-drawn size takes that size, so 8-point
    // dialog text (11 pixels) has the 12-pixel letters Chinese dialogs show.
    LOGFONTW font = font_;
    font.lfHeight = -emPixels_;
    std::copy(linked->name.begin(), linked->name.end(), font.lfFaceName);
    font.lfFaceName[linked->name.size()] = 0;
    linked_ = Get(font);
    if (linked_ && linked_->SmallestDrawnSize() == emPixels_ + 1) {
      font.lfHeight = -(emPixels_ + 1);
      linked_ = Get(font);
    }
  });
  return linked_.get();
}

RealizedFont& RealizedFont::Holding(char32_t c) {
  FreeType& ft = TheFreeType();
  {
    std::lock_guard lock(ft.mutex);
    if (FT_Get_Char_Index(face_, c) != 0) return *this;
  }
  RealizedFont* linked = Linked();
  if (!linked) return *this;
  std::lock_guard lock(ft.mutex);
  return FT_Get_Char_Index(linked->face_, c) != 0 ? *linked : *this;
}

LONG RealizedFont::Advance(char32_t c) {
  if (RealizedFont& holder = Holding(c); &holder != this) return holder.Advance(c);
  std::lock_guard lock(TheFreeType().mutex);
  FT_Set_Transform(face_, nullptr, nullptr);
  if (FT_Load_Char(face_, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return 0;
  return static_cast<LONG>((face_->glyph->advance.x + 32) >> 6);
}

LONG RealizedFont::SmallestDrawnSize() const {
  std::lock_guard lock(TheFreeType().mutex);
  LONG smallest = 0;
  for (FT_Int i = 0; i < face_->num_fixed_sizes; ++i) {
    const auto size = static_cast<LONG>((face_->available_sizes[i].y_ppem + 32) >> 6);
    if (smallest == 0 || size < smallest) smallest = size;
  }
  return smallest;
}

GlyphImage RealizedFont::Render(char32_t c, double angle) {
  if (RealizedFont& holder = Holding(c); &holder != this) return holder.Render(c, angle);
  std::lock_guard lock(TheFreeType().mutex);
  FT_Matrix rotation{static_cast<FT_Fixed>(std::lround(std::cos(angle) * 0x10000)), static_cast<FT_Fixed>(std::lround(-std::sin(angle) * 0x10000)),
                     static_cast<FT_Fixed>(std::lround(std::sin(angle) * 0x10000)), static_cast<FT_Fixed>(std::lround(std::cos(angle) * 0x10000))};
  FT_Set_Transform(face_, &rotation, nullptr);
  GlyphImage image{0, 0, 0, 0, 0, {}};
  // Upright letters take the face's hand-drawn bitmap at their size when it has one.
  const FT_Int32 bitmaps = angle == 0 ? 0 : FT_LOAD_NO_BITMAP;
  if (FT_Load_Char(face_, c, FT_LOAD_DEFAULT | bitmaps | FT_LOAD_TARGET_MONO) != 0) return image;
  // Outlines are drawn in one bit a pixel, where a stroke thinner than a pixel
  // can pass between pixel centres and vanish (the bar of an "e" at 11
  // pixels). The font loader asks the rasteriser to ignore such dropouts
  // unless the font's own instructions turn dropout control on, so it is
  // turned on here for every face: a stroke that falls between two centres
  // takes the nearer pixel, stubs left out.
  if (face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline& outline = face_->glyph->outline;
    outline.flags = (outline.flags & ~(FT_OUTLINE_IGNORE_DROPOUTS | FT_OUTLINE_INCLUDE_STUBS)) | FT_OUTLINE_SMART_DROPOUTS;
  }
  if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO) != 0) return image;
  const FT_Bitmap& b = face_->glyph->bitmap;
  image.left = face_->glyph->bitmap_left;
  image.top = face_->glyph->bitmap_top;
  image.width = static_cast<LONG>(b.width);
  image.rows = static_cast<LONG>(b.rows);
  image.pitch = std::abs(b.pitch);
  for (LONG r = 0; r < image.rows; ++r) {
    const unsigned char* row = b.pitch >= 0 ? b.buffer + r * b.pitch : b.buffer + (image.rows - 1 - r) * image.pitch;
    image.bits.insert(image.bits.end(), row, row + image.pitch);
  }
  return image;
}

}  // namespace korla::gdi
