#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/gdi/gdi_test_support.h"
#include "platform/kernel/text.h"

namespace korla::gdi {
namespace {

using testing::DibDC;
using testing::FontScope;

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);

// The bounding box of the pixels of one colour; empty (left > right) when there are none.
RECT InkBox(const DibDC& dib, COLORREF ink) {
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (LONG y = 0; y < dib.surface().height(); ++y)
    for (LONG x = 0; x < dib.surface().width(); ++x)
      if (dib.Color(x, y) == ink) box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
  return box;
}

int InkCount(const DibDC& dib, COLORREF ink) {
  int n = 0;
  for (LONG y = 0; y < dib.surface().height(); ++y)
    for (LONG x = 0; x < dib.surface().width(); ++x) n += dib.Color(x, y) == ink;
  return n;
}

HFONT MakeFont(int height, const char16_t* face, int escapement = 0, int weight = FW_NORMAL, bool underline = false) {
  return CreateFontW(height, 0, escapement, escapement, weight, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                     NONANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

TEST(Fonts, FaceNamesMapToInstalledFontsAndUnknownFacesToTheSubstitute) {
  DibDC dib(4, 4, 24);
  for (const char16_t* face : {u"Arial", u"Times New Roman", u"Courier New"}) {
    FontScope font(dib.dc(), MakeFont(-20, face));
    WCHAR name[LF_FACESIZE] = {};
    GetTextFaceW(dib.dc(), LF_FACESIZE, name);
    EXPECT_EQ(std::u16string(name), std::u16string(face));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dib.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);  // a negative height is the character height
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
    EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, std::u16string(face) == u"Courier New");  // the bit means variable pitch
  }
  FontScope font(dib.dc(), MakeFont(30, u"No Such Face"));
  WCHAR name[LF_FACESIZE] = {};
  GetTextFaceW(dib.dc(), LF_FACESIZE, name);
  EXPECT_EQ(std::u16string(name), u"Arial");
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dib.dc(), &tm));
  EXPECT_NEAR(tm.tmHeight, 30, 1);  // a positive height is the cell height
}

TEST(Fonts, EnumerationListsTheMachineFonts) {
  DibDC dib(4, 4, 24);
  struct Seen {
    std::set<std::u16string> faces;
    std::vector<std::u16string> styles;
    std::vector<BYTE> charSets;
  } seen;
  auto collect = [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM param) -> int {
    auto* s = reinterpret_cast<Seen*>(param);
    s->faces.insert(lf->lfFaceName);
    s->styles.push_back(reinterpret_cast<const ENUMLOGFONTW*>(lf)->elfStyle);
    s->charSets.push_back(lf->lfCharSet);
    return type == TRUETYPE_FONTTYPE ? 1 : 0;
  };
  EXPECT_EQ(EnumFontFamiliesW(dib.dc(), nullptr, collect, reinterpret_cast<LPARAM>(&seen)), 1);
  for (const char16_t* face : {u"Arial", u"Times New Roman", u"Courier New", u"DejaVu Sans"}) EXPECT_TRUE(seen.faces.count(face)) << "missing face";
  EXPECT_EQ(seen.styles.size(), seen.faces.size());  // one entry a family

  seen = Seen{};
  EnumFontFamiliesW(dib.dc(), u"times new roman", collect, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen.styles, (std::vector<std::u16string>{u"Regular", u"Bold", u"Italic", u"Bold Italic"}));

  seen = Seen{};
  LOGFONTW query{};
  query.lfCharSet = SHIFTJIS_CHARSET;
  EnumFontFamiliesExW(dib.dc(), &query, collect, reinterpret_cast<LPARAM>(&seen), 0);
  EXPECT_TRUE(seen.faces.count(u"MS Gothic"));
  EXPECT_FALSE(seen.faces.count(u"Arial"));
  for (BYTE c : seen.charSets) EXPECT_EQ(c, SHIFTJIS_CHARSET);
}

TEST(Fonts, ChineseFacesDrawTheirOwnGlyphs) {
  DibDC dib(40, 40, 24);
  // A face without the letters would draw the same empty box for each.
  auto picture = [&](const char16_t* letter) {
    dib.Fill(kWhite);
    TextOutW(dib.dc(), 4, 4, letter, 1);
    return dib.Picture(kBlack);
  };
  for (const char16_t* face : {u"SimSun", u"\u5B8B\u4F53", u"NSimSun", u"MS Song", u"SimHei", u"Microsoft YaHei"}) {
    FontScope font(dib.dc(), MakeFont(-24, face));
    WCHAR name[LF_FACESIZE] = {};
    GetTextFaceW(dib.dc(), LF_FACESIZE, name);
    EXPECT_EQ(std::u16string(name), std::u16string(face));
    std::string middle = picture(u"\u4E2D"), text = picture(u"\u6587");
    EXPECT_NE(middle, text) << "\n" << middle;
    EXPECT_GT(InkCount(dib, kBlack), 20);
    SIZE size{};
    GetTextExtentPoint32W(dib.dc(), u"\u4E2D", 1, &size);
    EXPECT_NEAR(size.cx, 24, 1) << "a letter as wide as the em";
  }
}

// The closed counters of what a DC shows: regions of background, joined side
// to side, that do not reach the picture's edge (an "e" has one, a "B" two).
int Counters(const DibDC& dib, COLORREF background) {
  const LONG w = dib.surface().width(), h = dib.surface().height();
  std::vector<int> seen(static_cast<std::size_t>(w * h), 0);
  int closed = 0;
  for (LONG start = 0; start < w * h; ++start) {
    if (seen[static_cast<std::size_t>(start)] || dib.Color(start % w, start / w) != background) continue;
    bool reachesEdge = false;
    std::vector<LONG> todo{start};
    seen[static_cast<std::size_t>(start)] = 1;
    while (!todo.empty()) {
      const LONG at = todo.back(), x = at % w, y = at / w;
      todo.pop_back();
      reachesEdge |= x == 0 || y == 0 || x == w - 1 || y == h - 1;
      for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const LONG next = ny * w + nx;
        if (seen[static_cast<std::size_t>(next)] || dib.Color(nx, ny) != background) continue;
        seen[static_cast<std::size_t>(next)] = 1;
        todo.push_back(next);
      }
    }
    closed += !reachesEdge;
  }
  return closed;
}

// Small text keeps every stroke, whatever the face: strokes thinner than a
// pixel still take one, so the bar of an "e" or an "A" and the inner strokes
// of Chinese letters close their counters at dialog sizes.
TEST(Text, SmallLettersKeepTheirThinStrokes) {
  const struct Letter {
    char16_t c;
    int counters;
  } letters[] = {{u'e', 1}, {u'A', 1}, {u'B', 2}, {u'\u53E3', 1}, {u'\u65E5', 2}, {u'\u7530', 4}};  // 口 日 田
  DibDC dib(40, 40, 24);
  SetBkMode(dib.dc(), TRANSPARENT);
  for (const char16_t* face : {u"SimSun", u"NSimSun", u"MS Shell Dlg", u"Tahoma", u"Arial", u"Times New Roman", u"Courier New"})
    for (int height : {-11, -12, -13, -15}) {
      FontScope font(dib.dc(), MakeFont(height, face));
      for (const Letter& letter : letters) {
        dib.Fill(kWhite);
        TextOutW(dib.dc(), 8, 8, &letter.c, 1);
        EXPECT_EQ(Counters(dib, kWhite), letter.counters)
            << text::Utf16ToUtf8(face) << " " << height << " " << text::Utf16ToUtf8(std::u16string(1, letter.c)) << "\n" << dib.Picture(kBlack);
      }
    }
}

TEST(Text, GlyphsLandInsideTheTextCell) {
  DibDC dib(80, 40, 24);
  dib.Fill(kWhite);
  FontScope font(dib.dc(), MakeFont(-20, u"Arial"));
  SetBkMode(dib.dc(), TRANSPARENT);
  ASSERT_TRUE(TextOutW(dib.dc(), 10, 5, u"Hig", 3));
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(dib.dc(), u"Hig", 3, &extent));
  RECT box = InkBox(dib, kBlack);
  EXPECT_GE(box.left, 10) << testing::SaveOnFailure(dib, "text");
  EXPECT_LE(box.right, 10 + extent.cx);
  EXPECT_GE(box.top, 5);
  EXPECT_LE(box.bottom, 5 + extent.cy);
  EXPECT_GT(box.bottom - box.top, 15);  // from the cap height to the descender of g

  // Opaque background fills the cell behind the glyphs.
  dib.Fill(kWhite);
  SetBkMode(dib.dc(), OPAQUE);
  SetBkColor(dib.dc(), kRed);
  TextOutW(dib.dc(), 10, 5, u"Hig", 3);
  RECT cell = InkBox(dib, kRed);
  EXPECT_EQ(cell.left, 10);
  EXPECT_EQ(cell.top, 5);
  EXPECT_EQ(cell.right, 10 + extent.cx);
  EXPECT_EQ(cell.bottom, 5 + extent.cy);
}

TEST(Text, ExtentsAddUpCharacterWidths) {
  DibDC dib(4, 4, 24);
  FontScope font(dib.dc(), MakeFont(-16, u"Courier New"));
  INT widths[2] = {};
  ASSERT_TRUE(GetCharWidth32W(dib.dc(), 'i', 'j', widths));
  SIZE ii{}, ww{};
  GetTextExtentPoint32W(dib.dc(), u"iii", 3, &ii);
  GetTextExtentPoint32W(dib.dc(), u"WWW", 3, &ww);
  EXPECT_EQ(ii.cx, 3 * widths[0]);
  EXPECT_EQ(ii.cx, ww.cx);  // a fixed-pitch face
  EXPECT_GT(ii.cx, 0);
}

TEST(Text, EscapementTurnsTheBaseline) {
  DibDC dib(60, 120, 24);
  dib.Fill(kWhite);
  SetBkMode(dib.dc(), TRANSPARENT);
  SetTextAlign(dib.dc(), TA_BASELINE | TA_LEFT);
  FontScope font(dib.dc(), MakeFont(-20, u"Arial", 900));  // 90 degrees: the text runs upwards
  ASSERT_TRUE(TextOutW(dib.dc(), 30, 110, u"HHHH", 4));
  RECT box = InkBox(dib, kBlack);
  SIZE extent{};
  GetTextExtentPoint32W(dib.dc(), u"HHHH", 4, &extent);
  EXPECT_GT(box.bottom - box.top, 2 * (box.right - box.left)) << testing::SaveOnFailure(dib, "rotated");
  EXPECT_LE(box.bottom, 111);                  // above the reference point
  EXPECT_GE(box.top, 110 - extent.cx - 1);     // no further than the text is long
  EXPECT_LE(box.right, 31);                    // the glyphs stand left of the baseline (their tops point left)
  EXPECT_GE(box.left, 30 - 20);
}

TEST(Text, OpaqueAndClippedRectangles) {
  DibDC dib(60, 30, 24);
  dib.Fill(kWhite);
  FontScope font(dib.dc(), MakeFont(-24, u"Arial"));
  SetBkColor(dib.dc(), kRed);
  SetBkMode(dib.dc(), TRANSPARENT);
  RECT clip{5, 5, 20, 25};
  ASSERT_TRUE(ExtTextOutW(dib.dc(), 2, 2, ETO_OPAQUE | ETO_CLIPPED, &clip, u"WWWW", 4, nullptr));
  RECT ink = InkBox(dib, kBlack), red = InkBox(dib, kRed);
  EXPECT_GE(ink.left, 5) << testing::SaveOnFailure(dib, "clipped");
  EXPECT_LE(ink.right, 20);
  EXPECT_EQ(red.left, 5);
  EXPECT_EQ(red.right, 20);
  EXPECT_EQ(red.bottom, 25);
  EXPECT_EQ(dib.Color(30, 10), kWhite);  // nothing outside the rectangle
}

TEST(Text, CallerAdvancesPlaceEachCharacter) {
  DibDC dib(100, 30, 24);
  dib.Fill(kWhite);
  FontScope font(dib.dc(), MakeFont(-16, u"Arial"));
  SetBkMode(dib.dc(), TRANSPARENT);
  const INT dx[2] = {60, 10};
  ExtTextOutW(dib.dc(), 0, 0, 0, nullptr, u"ll", 2, dx);
  RECT box = InkBox(dib, kBlack);
  EXPECT_GE(box.right - box.left, 60);
}

TEST(Text, ReadingOrderFollowsTheBidirectionalAlgorithm) {
  // Each line as written, how it reads (ETO_RTLREADING or TA_RTLREADING), and
  // the left-to-right line that shows the same.
  struct Case {
    const char16_t* written;
    UINT options;
    UINT align;
    const char16_t* shown;
  } cases[] = {
      {u"abc!", ETO_RTLREADING, TA_LEFT, u"!abc"},
      {u"(ab", ETO_RTLREADING, TA_LEFT, u"ab)"},  // the bracket stands in the right-to-left run, mirrored
      {u"ab cd.", 0, TA_RTLREADING, u".ab cd"},
      {u"Paper 2", 0, TA_LEFT, u"Paper 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.written, c.written + std::char_traits<char16_t>::length(c.written)));
    DibDC read(120, 30, 24), shown(120, 30, 24);
    for (const DibDC* dib : {&read, &shown}) {
      dib->Fill(kWhite);
      SetBkMode(dib->dc(), TRANSPARENT);
    }
    FontScope readFont(read.dc(), MakeFont(-16, u"Arial")), shownFont(shown.dc(), MakeFont(-16, u"Arial"));
    SetTextAlign(read.dc(), c.align);
    ExtTextOutW(read.dc(), 4, 4, c.options, nullptr, c.written, static_cast<UINT>(std::char_traits<char16_t>::length(c.written)), nullptr);
    ExtTextOutW(shown.dc(), 4, 4, 0, nullptr, c.shown, static_cast<UINT>(std::char_traits<char16_t>::length(c.shown)), nullptr);
    EXPECT_EQ(read.Picture(kBlack), shown.Picture(kBlack));
  }
}

TEST(Text, WeightAndUnderlineAddInk) {
  DibDC dib(80, 30, 24);
  SetBkMode(dib.dc(), TRANSPARENT);
  int counts[3];
  RECT boxes[3];
  struct {
    int weight;
    bool underline;
  } styles[3] = {{FW_NORMAL, false}, {FW_BOLD, false}, {FW_NORMAL, true}};
  for (int i = 0; i < 3; ++i) {
    dib.Fill(kWhite);
    FontScope font(dib.dc(), MakeFont(-20, u"Arial", 0, styles[i].weight, styles[i].underline));
    TextOutW(dib.dc(), 2, 2, u"abc", 3);
    counts[i] = InkCount(dib, kBlack);
    boxes[i] = InkBox(dib, kBlack);
  }
  EXPECT_GT(counts[1], counts[0] * 11 / 10);
  EXPECT_GT(counts[2], counts[0]);
  EXPECT_GT(boxes[2].bottom, boxes[0].bottom);  // the underline lies below the baseline
}

TEST(Text, DrawTextCentresAndMeasures) {
  DibDC dib(100, 40, 24);
  dib.Fill(kWhite);
  FontScope font(dib.dc(), MakeFont(-12, u"Arial"));
  SetBkMode(dib.dc(), TRANSPARENT);
  RECT r{0, 0, 100, 40};
  RECT calc = r;
  int height = DrawTextW(dib.dc(), u"&Save", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  SIZE extent{};
  GetTextExtentPoint32W(dib.dc(), u"Save", 4, &extent);
  EXPECT_EQ(calc.right, extent.cx);  // the prefix mark takes no room
  EXPECT_EQ(height, extent.cy);
  DrawTextW(dib.dc(), u"Save", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT box = InkBox(dib, kBlack);
  EXPECT_NEAR((box.left + box.right) / 2, 50, 2) << testing::SaveOnFailure(dib, "drawtext");
  EXPECT_NEAR((box.top + box.bottom) / 2, 20, 3);
}

LONG ExtentIn(HDC dc, std::u16string_view text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

bool SamePixels(const DibDC& a, const DibDC& b, LONG width, LONG height) {
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x)
      if (a.Color(x, y) != b.Color(x, y)) return false;
  return true;
}

// A line wider than its rectangle is shown as its longest beginning that fits
// with "..." after it; each line on its own; DT_CALCRECT measures what is shown.
TEST(Text, EndEllipsisCutsLinesThatDoNotFit) {
  constexpr int kWidth = 200, kHeight = 40;
  DibDC measure(kWidth, kHeight, 24);
  FontScope font(measure.dc(), MakeFont(-12, u"Arial"));
  auto extent = [&](std::u16string_view text) { return ExtentIn(measure.dc(), text); };
  const std::u16string longName = u"Printer on the second floor";
  struct Case {
    std::u16string text;
    LONG width;
    UINT format;
    std::u16string shown;
    LONG shownWidth;
  } cases[] = {
      {longName, extent(u"Printer on..."), DT_SINGLELINE, u"Printer on...", extent(u"Printer on...")},
      {longName, extent(u"Printer on...") - 1, DT_SINGLELINE, u"Printer o...", extent(u"Printer o...")},
      {u"Attic", extent(u"Attic"), DT_SINGLELINE, u"Attic", extent(u"Attic")},
      {u"Attic", 2, DT_SINGLELINE, u"...", extent(u"...")},
      {u"Attic\n" + longName, extent(u"Printer on..."), 0, u"Attic\nPrinter on...", extent(u"Printer on...")},
  };
  for (const auto& c : cases) {
    RECT calc{10, 5, 10 + c.width, kHeight};
    DrawTextW(measure.dc(), c.text.c_str(), -1, &calc, c.format | DT_CALCRECT | DT_END_ELLIPSIS);
    EXPECT_EQ(calc.right - calc.left, c.shownWidth) << text::Utf16ToUtf8(c.shown);
    DibDC cut(kWidth, kHeight, 24), plain(kWidth, kHeight, 24);
    for (DibDC* dib : {&cut, &plain}) {
      dib->Fill(kWhite);
      SelectObject(dib->dc(), GetCurrentObject(measure.dc(), OBJ_FONT));
      RECT r{10, 5, 10 + c.width, kHeight};
      if (dib == &cut) DrawTextW(dib->dc(), c.text.c_str(), -1, &r, c.format | DT_END_ELLIPSIS);
      else DrawTextW(dib->dc(), c.shown.c_str(), -1, &r, c.format);
    }
    EXPECT_TRUE(SamePixels(cut, plain, kWidth, kHeight)) << text::Utf16ToUtf8(c.shown) << testing::SaveOnFailure(cut, "ellipsis");
  }
}

// DT_WORDBREAK breaks a line where it would pass the width: after the spaces
// between words, and between the characters of Chinese text, which has no
// spaces, keeping a comma or closing bracket off a line's start and an opening
// bracket off its end; a word without a place to break stays whole.
TEST(Text, WordBreakBreaksBetweenWordsAndBetweenChineseCharacters) {
  constexpr int kWidth = 240, kHeight = 90;
  DibDC measure(kWidth, kHeight, 24);
  FontScope font(measure.dc(), MakeFont(-12, u"Arial"));
  auto extent = [&](std::u16string_view text) { return ExtentIn(measure.dc(), text); };
  struct Case {
    std::u16string text;
    LONG width;
    std::u16string shown;  // the lines expected
  } cases[] = {
      {u"Hello world again", extent(u"Hello world"), u"Hello world\nagain"},
      {u"Supercalifragilistic yes", extent(u"Super"), u"Supercalifragilistic\nyes"},
      // 打印机暂停后，请从出纸盘取出
      {u"\u6253\u5370\u673A\u6682\u505C\u540E\uFF0C\u8BF7\u4ECE\u51FA\u7EB8\u76D8\u53D6\u51FA",
       extent(u"\u6253\u5370\u673A\u6682\u505C"),
       u"\u6253\u5370\u673A\u6682\u505C\n\u540E\uFF0C\u8BF7\u4ECE\u51FA\n\u7EB8\u76D8\u53D6\u51FA"},
      // 放回纸盒（不要翻转）
      {u"\u653E\u56DE\u7EB8\u76D2\uFF08\u4E0D\u8981\u7FFB\u8F6C\uFF09",
       extent(u"\u653E\u56DE\u7EB8\u76D2\uFF08"),
       u"\u653E\u56DE\u7EB8\u76D2\n\uFF08\u4E0D\u8981\u7FFB\n\u8F6C\uFF09"},
      // A line ends at LF CR as at CR LF, LF or CR: the CR is no character of the next line.
      {u"one\n\rtwo\r\nthree\rfour", kWidth, u"one\ntwo\nthree\nfour"},
      // Latin and Chinese side by side: "USB 打印机"
      {u"USB \u6253\u5370\u673A", extent(u"USB \u6253"), u"USB \u6253\n\u5370\u673A"},
  };
  for (const auto& c : cases) {
    RECT calc{0, 0, c.width, kHeight};
    DrawTextW(measure.dc(), c.text.c_str(), -1, &calc, DT_WORDBREAK | DT_CALCRECT);
    RECT shownCalc{0, 0, kWidth, kHeight};
    DrawTextW(measure.dc(), c.shown.c_str(), -1, &shownCalc, DT_CALCRECT);
    EXPECT_EQ(calc.bottom, shownCalc.bottom) << text::Utf16ToUtf8(c.shown);
    DibDC wrapped(kWidth, kHeight, 24), plain(kWidth, kHeight, 24);
    for (DibDC* dib : {&wrapped, &plain}) {
      dib->Fill(kWhite);
      SelectObject(dib->dc(), GetCurrentObject(measure.dc(), OBJ_FONT));
      RECT r{0, 0, dib == &wrapped ? c.width : kWidth, kHeight};
      DrawTextW(dib->dc(), dib == &wrapped ? c.text.c_str() : c.shown.c_str(), -1, &r, DT_NOCLIP | (dib == &wrapped ? DT_WORDBREAK : 0));
    }
    EXPECT_TRUE(SamePixels(wrapped, plain, kWidth, kHeight)) << text::Utf16ToUtf8(c.shown) << testing::SaveOnFailure(wrapped, "wordbreak");
  }
}

}  // namespace
}  // namespace korla::gdi
