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

// IsValidNameText rejects each of the seven strings listed, one per character kind. StripNameText
// removes such characters in place, so "a<b>.c" loses '<', '>' and '.' and becomes "abc".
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
  // Empty text passes both digit checks, so a caller that needs a value must test for emptiness
  // itself. A lone minus fails, and so does a minus after the first character.
  EXPECT_TRUE(IsDigitText(u""));
  EXPECT_FALSE(IsDigitText(u"1a"));
  EXPECT_TRUE(IsSignedIntegerText(u"-12"));
  EXPECT_TRUE(IsSignedIntegerText(u""));
  EXPECT_FALSE(IsSignedIntegerText(u"-"));
  EXPECT_FALSE(IsSignedIntegerText(u"1-2"));
  // CountDecimals("12.5") is 1, yet ".5", with nothing before the point, counts as 0, just like
  // "12" with no point at all.
  EXPECT_EQ(CountDecimals(u"12.5"), 1);
  EXPECT_EQ(CountDecimals(u".5"), 0);
  EXPECT_EQ(CountDecimals(u"12"), 0);
}

// Fixture that gives each test its own UI data record and an empty snapshot holder.
class Snapshot : public ::testing::Test {
 protected:
  // The field pointers are aimed at the record's own public and private parts, so reads through
  // Fields and writes made straight to Record see the same bytes. The record lives on the heap
  // behind a unique_ptr, which keeps its address fixed while a snapshot's Data refers to it.
  static std::unique_ptr<DriverUIData> MakeData() {
    auto data = std::make_unique<DriverUIData>();
    data->Fields.Public = &data->Record.Public;
    data->Fields.Private = &data->Record.Private;
    // A4 paper and media 1 are the baseline that every comparison starts from.
    data->Record.Public.dmPaperSize = DMPAPER_A4;
    data->Record.Public.dmMediaType = 1;
    return data;
  }
  std::unique_ptr<DriverUIData> data_ = MakeData();
  SnapshotHolder holder_;
};

// While ComparePage is zero, a comparison only records a snapshot: a later call after dmCopies
// changed reports kSnapshotTaken again and never a change. Once ComparePage is 1, the page number
// passed decides the answer: page 1 gives the Here result and page 2 the Elsewhere one.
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
  // Cases are listed in the same order as SnapshotKeys, so case i is checked against the key at
  // index i. The two trailing nullptr cases lie past the 22 keys.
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
  // Collects the key names and checks that each key's Key number equals its position, so
  // SnapshotKeys has no gaps and no reordering.
  std::vector<std::string> names;
  for (const SnapshotKey& key : SnapshotKeys) {
    EXPECT_EQ(key.Key, static_cast<INT>(names.size())) << "in key order";
    names.emplace_back(key.Name);
  }
  // This assert guards names.at(i) below: only the first 22 cases carry a name and are looked up.
  ASSERT_EQ(names.size(), 22u);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const bool key = c.name != nullptr;
    SCOPED_TRACE(key ? c.name : "outside the keys");
    // Only named cases index names; at(i) would throw for the cases past the keys.
    if (key) {
      EXPECT_EQ(names.at(i), c.name);
    }
    // Each case builds its own data and holder, so one case's change cannot leak into the next.
    // The snapshot is made directly, and ComparePage is set to 1 before the change is applied.
    auto data = MakeData();
    SnapshotHolder holder;
    holder.Snapshot = CreateSnapshot(data.get());
    holder.ComparePage = 1;
    c.change(data->Record);
    // A key's field must give Changed and any other setting Unchanged. Examples of the latter are
    // the media type's bits above the low 16 and BookletPrint. Page 2 yields the Elsewhere form of
    // each result and page 1 the Here form.
    EXPECT_EQ(CompareSettings(&holder, 2, data.get()), key ? kChangedElsewhere : kUnchangedElsewhere);
    EXPECT_EQ(CompareSettings(&holder, 1, data.get()), key ? kChangedHere : kUnchangedHere);
  }
}

// Without a snapshot the result is kUnchangedHere. A snapshot whose Data is a different UI data is
// never compared; it is replaced by one of the data given. So the differing paper size still
// yields kUnchangedHere, and only a later change to that data, dmCopies here, shows as
// kChangedHere.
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

// A layout as the preview chooser sees it. The defaults are one portrait page with no order,
// border, turn, mix or poster print. Member order matters, since callers below fill the first six
// members positionally.
struct Layout {
  SHORT orientation = DMORIENT_PORTRAIT, pages = 1, order = 0, border = 0, rotate = 0, mixed = 0;
  SHORT poster = 0, crop = 0, posterType = 0;
};

// Builds zeroed public and private DEVMODE parts and copies in only the layout's nine fields, so
// every other field is zero.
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

// A result of 0 means no picture: either a single page turned by Rotate 3, or a two-page layout
// with order 2, which is outside the two-page orders 0 and 1. The expected IDs are cells of the
// full tables in the next test; for example, 772 is the last cell of the bordered, landscape,
// unturned, unmixed row.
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

// The two tables cell by cell, each row as the layout it stands for: the
// rotation index 1 from Rotate 3, the mixed flag from the MixedOrient of the
// row's orientation.
TEST(LayoutPreview, EveryCellOfTheTablesHasItsPicture) {
  // One row per combination of border, orientation, turn and mix; its 14 cells follow kColumns.
  struct Row {
    SHORT border, orientation, rotation, mixed;
    WORD cells[14];  // 2 pages: orders 0, 1; then 4, 9 and poster: orders 0 to 3
  };
  constexpr SHORT P = DMORIENT_PORTRAIT, L = DMORIENT_LANDSCAPE;
  const Row rows[] = {
      {0, P, 0, 0, {847, 839, 835, 857, 851, 876, 831, 800, 813, 812, 860, 874, 846, 879}},
      {0, P, 0, 1, {977, 1011, 1036, 995, 950, 992, 1025, 942, 1046, 996, 959, 982, 987, 1020}},
      {0, P, 1, 0, {861, 872, 804, 840, 885, 816, 836, 785, 810, 805, 828, 873, 867, 821}},
      {0, P, 1, 1, {1013, 1042, 1009, 1016, 997, 1003, 973, 1048, 1004, 1012, 1019, 1027, 962, 1005}},
      {0, L, 0, 0, {809, 875, 830, 807, 850, 877, 798, 842, 815, 790, 777, 773, 775, 771}},
      {0, L, 0, 1, {966, 944, 1002, 1017, 1037, 988, 1030, 979, 991, 1043, 980, 939, 960, 937}},
      {0, L, 1, 0, {884, 852, 834, 845, 848, 870, 811, 824, 789, 787, 882, 781, 783, 779}},
      {0, L, 1, 1, {952, 1007, 955, 971, 993, 975, 1024, 1001, 1023, 1010, 978, 965, 986, 961}},
      {1, P, 0, 0, {871, 862, 829, 801, 853, 864, 794, 786, 795, 803, 826, 849, 866, 878}},
      {1, P, 0, 1, {1038, 1014, 1021, 989, 1035, 953, 1000, 949, 948, 1047, 1032, 1022, 1045, 984}},
      {1, P, 1, 0, {841, 808, 822, 823, 825, 797, 784, 788, 819, 802, 858, 837, 863, 844}},
      {1, P, 1, 1, {983, 1031, 974, 958, 999, 956, 1015, 970, 1026, 990, 1008, 976, 945, 1041}},
      {1, L, 0, 0, {883, 868, 832, 820, 814, 843, 869, 838, 791, 818, 778, 774, 776, 772}},
      {1, L, 0, 1, {994, 1028, 941, 957, 998, 946, 943, 1034, 972, 1006, 954, 940, 969, 938}},
      {1, L, 1, 0, {856, 827, 859, 854, 833, 799, 806, 793, 792, 796, 881, 782, 880, 780}},
      {1, L, 1, 1, {985, 968, 1018, 1039, 1033, 1029, 1044, 951, 1040, 947, 967, 981, 963, 964}},
  };
  struct Column {
    SHORT pages, order;
  };
  // These are the same page and order pairs that NoTwoLayoutsShareAPicture walks.
  constexpr Column kColumns[14] = {{2, 0},  {2, 1},  {4, 0},  {4, 3},  {4, 4},  {4, 5},  {9, 0},
                                   {9, 3},  {9, 4},  {9, 5},  {22, 0}, {22, 1}, {22, 2}, {22, 3}};
  for (const Row& row : rows)
    for (int column = 0; column < 14; ++column) {
      // Filled positionally in Layout's member order. A turned row becomes Rotate 3, and a mixed
      // row takes MixedOrient 1 for landscape or 2 for portrait, the value that matches its
      // orientation.
      const Layout layout{row.orientation,
                          kColumns[column].pages,
                          kColumns[column].order,
                          row.border,
                          static_cast<SHORT>(row.rotation ? 3 : 0),
                          static_cast<SHORT>(row.mixed ? (row.orientation == L ? 1 : 2) : 0)};
      EXPECT_EQ(PreviewOf(layout), row.cells[column])
          << "border " << row.border << " orientation " << row.orientation << " rotation " << row.rotation << " mixed "
          << row.mixed << " column " << column;
    }
  // Poster print: [orientation][rotation][crop marks][poster type].
  const WORD posters[2][2][2][3] = {
      {{{144, 148, 154}, {145, 149, 155}}, {{150, 146, 156}, {147, 153, 157}}},
      {{{158, 162, 166}, {159, 163, 167}}, {{160, 164, 168}, {161, 165, 169}}},
  };
  // Poster print is indexed by orientation, turn, crop marks and poster type, with pages left at
  // 1. For example, landscape, turned, no crop marks and type 0 gives posters[1][1][0][0], which
  // is 160.
  for (int landscape : {0, 1})
    for (int rotation : {0, 1})
      for (SHORT crop : {0, 1})
        for (SHORT type : {0, 1, 2}) {
          Layout layout{.orientation = landscape ? L : P, .rotate = static_cast<SHORT>(rotation ? 3 : 0)};
          layout.poster = 1;
          layout.crop = crop;
          layout.posterType = type;
          EXPECT_EQ(PreviewOf(layout), posters[landscape][rotation][crop][type])
              << landscape << rotation << crop << type;
        }
  // One page a sheet has a picture only unturned; Rotate 1 and 2 turn by the
  // orientation and the mix.
  struct Turn {
    Layout layout;
    WORD bitmap;
  };
  // Traced from these cases: without a mix, Rotate 1 turns only a landscape layout and Rotate 2
  // only a portrait one. A matching mix swaps them, so landscape mixed with Rotate 2 lands in the
  // turned row (952), while Rotate 1 stays unturned (966).
  const Turn turns[] = {
      {{.orientation = P, .rotate = 1}, 888},   {{.orientation = L, .rotate = 1}, 0},
      {{.orientation = P, .rotate = 2}, 0},     {{.orientation = L, .rotate = 2}, 886},
      {{.orientation = P, .rotate = 3}, 0},     {{.orientation = L, .rotate = 0}, 886},
      {{.orientation = L, .pages = 2, .rotate = 1, .mixed = 1}, 966},
      {{.orientation = L, .pages = 2, .rotate = 2, .mixed = 1}, 952},
      {{.orientation = P, .pages = 2, .rotate = 1}, 847},
      {{.orientation = P, .pages = 2, .rotate = 2}, 861},
  };
  for (const Turn& t : turns)
    EXPECT_EQ(PreviewOf(t.layout), t.bitmap) << t.layout.orientation << " " << t.layout.pages << " " << t.layout.rotate;
}

// Walks 2 borders × 2 orientations × 2 turns × (unmixed or matching mix) × 14 page and order
// pairs, which is 224 layouts. Each must give a nonzero ID of its own, between 771 and 1048.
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
              // A MixedOrient that does not match the orientation is skipped, so each orientation
              // contributes exactly one unmixed and one mixed layout.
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
  // A memory DC made from a null DC starts with a one-pixel monochrome bitmap. Both bitmaps made
  // compatible with screen are therefore monochrome, and GetPixel returns pure black or pure
  // white.
  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP picture = CreateCompatibleBitmap(screen, 40, 40);
  HGDIOBJ old = SelectObject(screen, picture);
  PatBlt(screen, 0, 0, 40, 40, BLACKNESS);
  // The picture is selected back out before drawing, since a bitmap can be selected into only one
  // DC at a time.
  SelectObject(screen, old);
  HDC target = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 60, 60);
  HGDIOBJ oldCanvas = SelectObject(target, canvas);
  struct Probe {
    int x, y;
    COLORREF at100, at50;
  };
  // Drawn at (5, 5), the 40-pixel picture covers 5 to 44 at zoom 100. At zoom 50 the content
  // covers about half of that from the same corner, so (20, 20) is still black and (25, 25) is
  // white. The outline keeps its full size, so (44, 25) on its right edge stays black.
  const Probe probes[] = {
      {20, 20, RGB(0, 0, 0), RGB(0, 0, 0)},            // content at both sizes
      {25, 25, RGB(0, 0, 0), RGB(255, 255, 255)},      // half the picture is where the content ends at 50
      {35, 35, RGB(0, 0, 0), RGB(255, 255, 255)},      // beyond half the size only at 100
      {44, 25, RGB(0, 0, 0), RGB(0, 0, 0)},            // the right edge: content at 100, outline at 50
      {40, 40, RGB(0, 0, 0), RGB(255, 255, 255)},      // copied unchanged at 100; empty at 50
      {3, 3, RGB(255, 255, 255), RGB(255, 255, 255)},  // left of the picture
  };
  for (int zoom : {100, 50}) {
    // Cleared to white before each zoom, so nothing drawn at 100 survives into the checks at 50.
    PatBlt(target, 0, 0, 60, 60, WHITENESS);
    DrawZoomedPreview(target, POINT{5, 5}, picture, zoom);
    for (const Probe& p : probes)
      EXPECT_EQ(GetPixel(target, p.x, p.y), zoom == 100 ? p.at100 : p.at50) << zoom << " at " << p.x << "," << p.y;
  }
  // The canvas is selected out before it is deleted, since GDI objects should not be deleted while
  // selected into a DC.
  SelectObject(target, oldCanvas);
  DeleteObject(canvas);
  DeleteDC(target);
  DeleteObject(picture);
  DeleteDC(screen);
}

}  // namespace
}  // namespace korla::ui
