// Font linking: characters a Western face lacks are measured and drawn from
// the Chinese face SimSun maps to, at the same em height (or at the smallest
// hand-drawn size of that face, when the em is one pixel short of it).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/gdi/gdi_test_support.h"
#include "platform/kernel/text.h"

namespace korla::gdi {
namespace {

using testing::DibDC;
using testing::FontScope;

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

bool IsChinese(char16_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

HFONT MakeFont(int height, const char16_t* face) {
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                     NONANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

// The em height in pixels of the font selected into a DC.
int EmOf(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return tm.tmHeight - tm.tmInternalLeading;
}

INT AdvanceOf(HDC dc, char16_t c) {
  INT width = 0;
  GetCharWidth32W(dc, c, c, &width);
  return width;
}

// Where a text stands, one character at a time on one baseline: Chinese
// characters drawn with SimSun at the Western face's em height (an em of 11
// pixels, one short of SimSun's smallest hand-drawn size, at 12), the others
// with the Western face, each after the advances of those before it. Returns
// the summed advances.
LONG DrawOneByOne(const DibDC& dib, const char16_t* face, int height, std::u16string_view text, int x, int y) {
  FontScope western(dib.dc(), MakeFont(height, face));
  const int em = EmOf(dib.dc());
  HFONT chinese = MakeFont(-(em == 11 ? 12 : em), u"SimSun");
  for (char16_t c : text) {
    HGDIOBJ before = IsChinese(c) ? SelectObject(dib.dc(), chinese) : nullptr;
    TextOutW(dib.dc(), x, y, &c, 1);
    x += AdvanceOf(dib.dc(), c);
    if (before) SelectObject(dib.dc(), before);
  }
  DeleteObject(chinese);
  return x;
}

bool SamePixels(const DibDC& a, const DibDC& b) {
  for (LONG y = 0; y < a.surface().height(); ++y)
    for (LONG x = 0; x < a.surface().width(); ++x)
      if (a.Color(x, y) != b.Color(x, y)) return false;
  return true;
}

TEST(FontLink, WesternFacesDrawAndMeasureChineseFromTheLinkedFace) {
  struct Case {
    const char16_t* face;
    int height;
    std::u16string text;
  } cases[] = {
      {u"MS Shell Dlg", -11, u"\u6253\u5370\u673A"},                 // 打印机
      {u"MS Sans Serif", -13, u"Printer \u6253\u5370\u673A ready"},  // Latin around Chinese
      {u"Tahoma", 16, u"\u5C31\u7EEA: OK"},                          // a cell height, not an em
      {u"Arial", -20, u"A\u4E2D|B\u6587"},
      {u"Times New Roman", -18, u"\u4E2D\u6587 text"},
  };
  constexpr LONG kWidth = 320, kHeight = 40, kBaseline = 28;
  for (const auto& c : cases) {
    SCOPED_TRACE(text::Utf16ToUtf8(c.face) + ": " + text::Utf16ToUtf8(c.text));
    DibDC drawn(kWidth, kHeight, 24), expected(kWidth, kHeight, 24);
    for (const DibDC* dib : {&drawn, &expected}) {
      dib->Fill(kWhite);
      SetBkMode(dib->dc(), TRANSPARENT);
      SetTextAlign(dib->dc(), TA_BASELINE);
    }
    LONG advances = DrawOneByOne(expected, c.face, c.height, c.text, 4, kBaseline) - 4;

    FontScope font(drawn.dc(), MakeFont(c.height, c.face));
    int count = static_cast<int>(c.text.size());
    ASSERT_TRUE(TextOutW(drawn.dc(), 4, kBaseline, c.text.data(), count));
    EXPECT_TRUE(SamePixels(drawn, expected)) << testing::SaveOnFailure(drawn, "linked") << " "
                                             << testing::SaveOnFailure(expected, "one-by-one");
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(drawn.dc(), c.text.data(), count, &extent));
    EXPECT_EQ(extent.cx, advances);
    RECT calc{0, 0, kWidth, kHeight};
    DrawTextW(drawn.dc(), c.text.data(), count, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(calc.right, advances);

    // DrawText puts the glyphs where TextOut does.
    drawn.Fill(kWhite);
    TEXTMETRICW tm{};
    GetTextMetricsW(drawn.dc(), &tm);
    RECT r{4, kBaseline - tm.tmAscent, kWidth, kHeight};
    DrawTextW(drawn.dc(), c.text.data(), count, &r, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_TRUE(SamePixels(drawn, expected)) << testing::SaveOnFailure(drawn, "drawtext");
  }
}

// At dialog size (8 points, 11 pixels) the Chinese letters are the hand-drawn
// 12-pixel ones, whose small strokes stay apart: the four dots under 默 are dots, at
// least three of them single pixels side by side under its left part, not a
// bar or a blot.
TEST(FontLink, SmallChineseLettersKeepTheirStrokesApart) {
  DibDC dib(40, 30, 24);
  dib.Fill(kWhite);
  FontScope font(dib.dc(), MakeFont(-11, u"MS Shell Dlg"));
  SetBkMode(dib.dc(), TRANSPARENT);
  TextOutW(dib.dc(), 4, 4, u"\u9ED8", 1);
  const auto ink = [&](LONG x, LONG y) { return x >= 0 && dib.Color(x, y) == kBlack; };
  LONG left = 40, right = -1, bottom = -1;
  for (LONG y = 0; y < 30; ++y)
    for (LONG x = 0; x < 40; ++x)
      if (ink(x, y)) left = std::min(left, x), right = std::max(right, x), bottom = std::max(bottom, y);
  ASSERT_GE(bottom, 2);
  int mostDots = 0;
  std::string shown;
  for (LONG y = bottom - 2; y <= bottom; ++y) {
    int dots = 0;
    for (LONG x = left; x <= left + (right - left) * 6 / 10; ++x) {
      dots += ink(x, y) && !ink(x - 1, y) && !ink(x + 1, y);
      shown += ink(x, y) ? '#' : '.';
    }
    shown += '\n';
    mostDots = std::max(mostDots, dots);
  }
  EXPECT_GE(mostDots, 3) << "the foot of the left part:\n" << shown;
}

TEST(FontLink, WordBreaksFollowTheLinkedAdvances) {
  DibDC dib(200, 60, 24);
  FontScope font(dib.dc(), MakeFont(-12, u"Tahoma"));
  INT chinese = 0;
  {
    FontScope simsun(dib.dc(), MakeFont(-12, u"SimSun"));
    chinese = AdvanceOf(dib.dc(), u'\u6253');
  }
  INT space = AdvanceOf(dib.dc(), u' ');
  ASSERT_GT(chinese, space);
  TEXTMETRICW tm{};
  GetTextMetricsW(dib.dc(), &tm);
  const std::u16string text = u"\u6253\u5370\u673A \u5C31\u7EEA";  // 打印机 就绪
  // Chinese text breaks between its characters too.
  struct Case {
    LONG width;
    int lines;
    LONG widest;
  } cases[] = {{5 * chinese + space, 1, 5 * chinese + space},
               {5 * chinese + space - 1, 2, 4 * chinese + space},
               {3 * chinese, 2, 3 * chinese}};
  for (const auto& c : cases) {
    RECT calc{0, 0, c.width, 60};
    EXPECT_EQ(DrawTextW(dib.dc(), text.c_str(), -1, &calc, DT_CALCRECT | DT_WORDBREAK), c.lines * tm.tmHeight) << c.width;
    EXPECT_EQ(calc.right, c.widest) << c.width;
  }
}

// A character neither face holds is the Western face's own missing-glyph box;
// characters the face holds keep its glyphs.
TEST(FontLink, CharactersTheLinkedFaceLacksDrawTheFacesMissingGlyph) {
  DibDC dib(60, 40, 24);
  auto picture = [&](const char16_t* face, char16_t c, INT* advance) {
    dib.Fill(kWhite);
    FontScope font(dib.dc(), MakeFont(-24, face));
    TextOutW(dib.dc(), 4, 4, &c, 1);
    *advance = AdvanceOf(dib.dc(), c);
    return dib.Picture(kBlack);
  };
  for (char16_t c : {u'A', u'\u0378'}) {  // a letter, and a code point no font has
    INT western = 0, chinese = 0;
    std::string own = picture(u"MS Shell Dlg", c, &western);
    EXPECT_NE(own.find('#'), std::string::npos) << "\n" << own;
    EXPECT_NE(own, picture(u"SimSun", c, &chinese)) << "\n" << own;
    EXPECT_NE(western, chinese);
  }
  INT first = 0, second = 0;
  EXPECT_EQ(picture(u"Tahoma", u'\u0378', &first), picture(u"Tahoma", u'\u0379', &second)) << "the same box for each";
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace korla::gdi
