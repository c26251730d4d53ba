// The page toolkit's text checks and the settings snapshot, as pure functions.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "ui/pages/layout_preview.h"
#include "ui/pages/name_text.h"
#include "ui/pages/settings_snapshot.h"

namespace korla::ui {
namespace {

TEST(NameText, ChecksAndCleanUps) {
  EXPECT_TRUE(IsValidNameText(u"Memo two"));
  for (const char16_t* bad : {u"a.b", u"x,type", u"<", u"q?", u"a\\b", u"say \"hi\"", u"*"})
    EXPECT_FALSE(IsValidNameText(bad)) << static_cast<int>(bad[0]);
  std::u16string name = u"a<b>.c";
  StripNameText(name);
  EXPECT_EQ(name, u"abc");
  struct Trim {
    const char16_t* in;
    const char16_t* out;
  };
  for (const Trim& t : {Trim{u"\u3000", u""}, Trim{u"  x y \u3000", u"x y"}, Trim{u"", u""}}) {
    std::u16string text = t.in;
    TrimBlanks(text);
    EXPECT_EQ(text, t.out);
  }
  EXPECT_TRUE(IsDigitText(u""));
  EXPECT_FALSE(IsDigitText(u"1a"));
  EXPECT_TRUE(IsSignedIntegerText(u"-12"));
  EXPECT_TRUE(IsSignedIntegerText(u""));
  EXPECT_FALSE(IsSignedIntegerText(u"-"));
  EXPECT_FALSE(IsSignedIntegerText(u"1-2"));
  EXPECT_EQ(CountDecimals(u"12.5"), 1);
  EXPECT_EQ(CountDecimals(u".5"), 0);
  EXPECT_EQ(CountDecimals(u"12"), 0);
}

class Snapshot : public ::testing::Test {
 protected:
  static std::unique_ptr<DriverUIData> MakeData() {
    auto data = std::make_unique<DriverUIData>();
    data->Fields.Public = &data->Record.Public;
    data->Fields.Private = &data->Record.Private;
    data->Record.Public.dmPaperSize = DMPAPER_A4;
    data->Record.Public.dmMediaType = 1;
    return data;
  }
  std::unique_ptr<DriverUIData> data_ = MakeData();
  SnapshotHolder holder_;
};

TEST_F(Snapshot, AComparisonOfPageZeroOnlyTakesTheSnapshot) {
  EXPECT_EQ(CompareSettings(&holder_, 1, data_.get()), kSnapshotTaken);
  ASSERT_TRUE(holder_.Snapshot);
  data_->Record.Public.dmCopies = 9;
  EXPECT_EQ(CompareSettings(&holder_, 1, data_.get()), kSnapshotTaken) << "taken again, never a change";
  holder_.ComparePage = 1;
  EXPECT_EQ(CompareSettings(&holder_, 1, data_.get()), kUnchangedHere);
  EXPECT_EQ(CompareSettings(&holder_, 2, data_.get()), kUnchangedElsewhere);
}

// Each of the 22 keys, under its name, stands for its own field: a change of
// that field alone breaks the match. Settings outside the keys never do.
TEST_F(Snapshot, EachKeyBreaksTheMatchThroughItsFieldAndOtherSettingsDoNot) {
  struct Case {
    const char* name;  // of the key; nullptr for a setting outside the keys
    void (*change)(DriverDevmode&);
  };
  const Case cases[] = {
      {"option_scale", [](DriverDevmode& r) { r.Private.Zoom = 150; }},
      {"option_papersize", [](DriverDevmode& r) { r.Public.dmPaperSize = DMPAPER_LETTER; }},
      {"option_paperwidth", [](DriverDevmode& r) { r.Public.dmPaperWidth = 1000; }},
      {"option_paperheight", [](DriverDevmode& r) { r.Public.dmPaperLength = 2000; }},
      {"option_duplex", [](DriverDevmode& r) { r.Public.dmDuplex = DMDUP_VERTICAL; }},
      {"option_copies", [](DriverDevmode& r) { r.Public.dmCopies = 4; }},
      {"option_collect", [](DriverDevmode& r) { r.Public.dmCollate = 1; }},
      {"option_Opposite", [](DriverDevmode& r) { r.Private.ReverseOrder = 1; }},
      {"option_resolution", [](DriverDevmode& r) { r.Public.dmPrintQuality = 1200; }},
      {"option_papermidea", [](DriverDevmode& r) { r.Public.dmMediaType = 3; }},
      {"option_source", [](DriverDevmode& r) { r.Private.SourceTray = 4; }},
      {"option_feedOrient", [](DriverDevmode& r) { r.Private.FeedOrient = 2; }},
      {"option_watermark", [](DriverDevmode& r) { r.Private.Watermark.Name[3] = u'x'; }},
      {"option_nup", [](DriverDevmode& r) { r.Private.MultipleUp = 4; }},
      {"option_border", [](DriverDevmode& r) { r.Private.PageBorder = 1; }},
      {"option_order", [](DriverDevmode& r) { r.Private.PageOrder = 3; }},
      {"option_ImgOrient", [](DriverDevmode& r) { r.Public.dmOrientation = DMORIENT_LANDSCAPE; }},
      {"option_negative", [](DriverDevmode& r) { r.Private.Negative = 1; }},
      {"option_tonerSaving", [](DriverDevmode& r) { r.Private.TonerSavingMode = 1; }},
      {"option_rotate180", [](DriverDevmode& r) { r.Private.Rotate180 = 1; }},
      {"option_mirror", [](DriverDevmode& r) { r.Private.Mirror = 1; }},
      {"option_Thickness", [](DriverDevmode& r) { r.Private.Thickness = 2; }},
      {nullptr, [](DriverDevmode& r) { r.Public.dmMediaType |= 0x10000; }},  // above the 16 bits compared
      {nullptr, [](DriverDevmode& r) { r.Private.BookletPrint = 1; }},
  };
  std::vector<std::string> names;
  for (const SnapshotKey& key : SnapshotKeys) {
    EXPECT_EQ(key.Key, static_cast<INT>(names.size())) << "in key order";
    names.emplace_back(key.Name);
  }
  ASSERT_EQ(names.size(), 22u);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const bool key = c.name != nullptr;
    SCOPED_TRACE(key ? c.name : "outside the keys");
    if (key) EXPECT_EQ(names.at(i), c.name);
    auto data = MakeData();
    SnapshotHolder holder;
    holder.Snapshot = CreateSnapshot(data.get());
    holder.ComparePage = 1;
    c.change(data->Record);
    EXPECT_EQ(CompareSettings(&holder, 2, data.get()), key ? kChangedElsewhere : kUnchangedElsewhere);
    EXPECT_EQ(CompareSettings(&holder, 1, data.get()), key ? kChangedHere : kUnchangedHere);
  }
}

TEST_F(Snapshot, WithoutASnapshotOrOfAnotherUiDataNothingChanged) {
  holder_.ComparePage = 1;
  EXPECT_EQ(CompareSettings(&holder_, 1, data_.get()), kUnchangedHere) << "no snapshot";
  holder_.Snapshot = CreateSnapshot(data_.get());
  auto other = MakeData();
  other->Record.Public.dmPaperSize = DMPAPER_LETTER;
  data_.reset();  // the first UI data is gone: its snapshot must not be read
  EXPECT_EQ(CompareSettings(&holder_, 1, other.get()), kUnchangedHere);
  EXPECT_EQ(holder_.Snapshot->Data, other.get()) << "taken afresh";
  other->Record.Public.dmCopies = 4;
  EXPECT_EQ(CompareSettings(&holder_, 1, other.get()), kChangedHere);
}

struct Layout {
  SHORT orientation = DMORIENT_PORTRAIT, pages = 1, order = 0, border = 0, rotate = 0, mixed = 0;
  SHORT poster = 0, crop = 0, posterType = 0;
};

WORD PreviewOf(const Layout& l) {
  DEVMODEW pub{};
  PrivateDevmode priv{};
  pub.dmOrientation = l.orientation;
  priv.MultipleUp = l.pages;
  priv.PageOrder = l.order;
  priv.PageBorder = l.border;
  priv.Rotate = l.rotate;
  priv.MixedOrient = l.mixed;
  priv.PosterPrint = l.poster;
  priv.CropMarks = l.crop;
  priv.PosterType = l.posterType;
  return ChooseLayoutPreview(pub, priv);
}

TEST(LayoutPreview, EachLayoutHasItsPicture) {
  struct Case {
    const char* what;
    Layout layout;
    WORD bitmap;
  };
  const Case cases[] = {
      {"portrait, 2 pages, order 0", {.pages = 2}, 847},
      {"landscape, 9 pages, order 5, border", {.orientation = DMORIENT_LANDSCAPE, .pages = 9, .order = 5, .border = 1}, 818},
      {"one page portrait", {}, 888},
      {"one page landscape", {.orientation = DMORIENT_LANDSCAPE}, 886},
      {"one page turned", {.rotate = 3}, 0},
      {"4 pages, order 0 as the first", {.pages = 4}, 835},
      {"4 pages, order 3", {.pages = 4, .order = 3}, 857},
      {"2 pages, order 2 has no picture", {.pages = 2, .order = 2}, 0},
      {"poster order 3, border, landscape", {.orientation = DMORIENT_LANDSCAPE, .pages = 22, .order = 3, .border = 1}, 772},
      {"mixed portrait turned", {.pages = 2, .rotate = 1, .mixed = 2}, 1013},
      {"mixed portrait, rotation 2 undone by the mix", {.pages = 2, .rotate = 2, .mixed = 2}, 977},
      {"poster print, crop marks, type 2", {.poster = 1, .crop = 1, .posterType = 2}, 155},
      {"poster print landscape turned", {.orientation = DMORIENT_LANDSCAPE, .rotate = 3, .poster = 1}, 160},
  };
  for (const Case& c : cases) EXPECT_EQ(PreviewOf(c.layout), c.bitmap) << c.what;
}

TEST(LayoutPreview, NoTwoLayoutsShareAPicture) {
  std::set<WORD> seen;
  int layouts = 0;
  for (SHORT border : {0, 1})
    for (SHORT orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE})
      for (SHORT rotate : {0, 3})
        for (SHORT mixedOrient : {0, 1, 2})
          for (auto [pages, orders] : {std::pair<SHORT, std::vector<SHORT>>{2, {0, 1}}, {4, {0, 3, 4, 5}},
                                       {9, {0, 3, 4, 5}}, {22, {0, 1, 2, 3}}})
            for (SHORT order : orders) {
              const bool mixed = (orientation == DMORIENT_LANDSCAPE && mixedOrient == 1) ||
                                 (orientation == DMORIENT_PORTRAIT && mixedOrient == 2);
              if (mixedOrient != 0 && !mixed) continue;
              const WORD bitmap = PreviewOf({orientation, pages, order, border, rotate, mixedOrient});
              ASSERT_NE(bitmap, 0);
              seen.insert(bitmap);
              ++layouts;
            }
  EXPECT_EQ(layouts, 224);
  EXPECT_EQ(seen.size(), 224u);
  EXPECT_GE(*seen.begin(), 771);
  EXPECT_LE(*seen.rbegin(), 1048);
}

// A 40 x 40 picture, black but for its frame, drawn at zoom 100 and 50.
TEST(LayoutPreview, TheZoomShrinksTheContentInsideTheOutline) {
  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP picture = CreateCompatibleBitmap(screen, 40, 40);
  HGDIOBJ old = SelectObject(screen, picture);
  PatBlt(screen, 0, 0, 40, 40, BLACKNESS);
  SelectObject(screen, old);
  HDC target = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 60, 60);
  HGDIOBJ oldCanvas = SelectObject(target, canvas);
  struct Probe {
    int x, y;
    COLORREF at100, at50;
  };
  const Probe probes[] = {
      {20, 20, RGB(0, 0, 0), RGB(0, 0, 0)},            // content at both sizes
      {25, 25, RGB(0, 0, 0), RGB(255, 255, 255)},      // half the picture is where the content ends at 50
      {35, 35, RGB(0, 0, 0), RGB(255, 255, 255)},      // beyond half the size only at 100
      {44, 25, RGB(0, 0, 0), RGB(0, 0, 0)},            // the right edge: content at 100, outline at 50
      {40, 40, RGB(0, 0, 0), RGB(255, 255, 255)},      // copied unchanged at 100; empty at 50
      {3, 3, RGB(255, 255, 255), RGB(255, 255, 255)},  // left of the picture
  };
  for (int zoom : {100, 50}) {
    PatBlt(target, 0, 0, 60, 60, WHITENESS);
    DrawZoomedPreview(target, POINT{5, 5}, picture, zoom);
    for (const Probe& p : probes)
      EXPECT_EQ(GetPixel(target, p.x, p.y), zoom == 100 ? p.at100 : p.at50) << zoom << " at " << p.x << "," << p.y;
  }
  SelectObject(target, oldCanvas);
  DeleteObject(canvas);
  DeleteDC(target);
  DeleteObject(picture);
  DeleteDC(screen);
}

}  // namespace
}  // namespace korla::ui
