// The watermark page's parts that need no window: the preview's geometry,
// the list names and indexes, the bitmap file checks on real files, the
// store on a real settings file, and the preview's pixels in a memory DC.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/bmp.h"
#include "platform/testing/temp_machine.h"
#include "ui/devmode/fixed_text.h"
#include "ui/pages/watermark_bitmap.h"
#include "ui/pages/watermark_geometry.h"
#include "ui/pages/watermark_list.h"
#include "ui/pages/watermark_preview.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui {
namespace {

// Starts from built-in entry 3. When `text` is empty the name doubles as the text, so passing an
// empty text still yields the name.
WatermarkData Entry(SHORT index, std::u16string_view name, std::u16string_view text = {}) {
  WatermarkData w = BuiltInWatermark(3);
  w.Index = index;
  CopyToField(w.Name, name);
  CopyToField(w.Text, text.empty() ? name : text);
  return w;
}

// Expected heights at 96 dpi are fixed pairs and not proportional: 18 and 24 both give 33.
// Escapement is in tenths of a degree, and negative angles wrap past 360, so -45 gives 3150.
TEST(WatermarkGeometry, FontHeightAndEscapement) {
  struct Case {
    int size, height;
  };
  for (const Case& c : {Case{12, 20}, Case{18, 33}, Case{24, 33}, Case{36, 41}, Case{54, 70}, Case{72, 98}, Case{200, 279}})
    EXPECT_EQ(PreviewFontHeight(c.size, 96), c.height) << c.size;
  struct Turn {
    int angle, escapement;
  };
  for (const Turn& t : {Turn{0, 0}, Turn{45, 450}, Turn{90, 900}, Turn{-45, 3150}, Turn{-90, 2700}})
    EXPECT_EQ(WatermarkEscapement(t.angle), t.escapement) << t.angle;
}

// Defaults are a four-letter text on a 113 by 159 page with a 4-pixel margin.
TextLayout Layout(const WatermarkData& w, SIZE extent, int length = 4, int width = 113, int height = 159) {
  return LayOutTextWatermark({&w, length, extent, width, height, POINT{4, 4}});
}

// Positions 1 to 9 form a three-by-three grid, and 0 is placed like the centre, 5. With a cell of
// 40 by 10, the centre x is (113 - 40) / 2 = 36, the right x is 109 - 40 = 69, the centre y is
// (159 - 10) / 2 = 74, and the bottom y is 159 - 4 - 10 = 145.
TEST(WatermarkGeometry, TheSingleCellIsPlacedByPosition) {
  WatermarkData w = Entry(3, u"Memo");
  w.Angle = 0;
  const int width = 113, height = 159, cw = 40, ch = 10;
  struct Case {
    SHORT position;
    int x, y;
  };
  // Left L = 4, right R - CW = 109 - 40, top T = 4, bottom H - T - CH.
  for (const Case& c : {Case{1, 4, 4}, Case{2, (width - cw) / 2, 4}, Case{3, 69, 4}, Case{4, 4, (height - ch) / 2},
                        Case{5, 36, 74}, Case{6, 69, 74}, Case{7, 4, 145}, Case{8, 36, 145}, Case{9, 69, 145},
                        Case{0, 36, 74}}) {
    w.Position = c.position;
    const TextLayout layout = Layout(w, SIZE{cw, ch});
    ASSERT_EQ(layout.Cells.size(), 1u);
    EXPECT_EQ(layout.Cells[0].x, c.x) << c.position;
    EXPECT_EQ(layout.Cells[0].y, c.y) << c.position;
  }
  // Position 10 uses PosX and PosY, and PosX 100 moves the text by half the width, 56.
  w.Position = 10;
  w.PosX = 100;
  w.PosY = 50;
  EXPECT_EQ(Layout(w, SIZE{cw, ch}).Dx, width / 2) << "PosX 100 moves by half the page";
  // At -45 degrees the text is turned back, so its cell is anchored from the right edge. At 90
  // degrees it is not turned back.
  w.Angle = -45;
  w.Position = 5;
  const TextLayout back = Layout(w, SIZE{cw, ch});
  EXPECT_TRUE(back.TurnedBack);
  EXPECT_EQ(back.Cells[0].x, width - (width - back.CellWidth) / 2) << "turned back: the corner is on the right";
  w.Angle = 90;
  EXPECT_FALSE(Layout(w, SIZE{cw, ch}).TurnedBack);
}

// A one-letter circle adds a quarter of the width, 5 of 20. Four letters add a sixteenth, 20 / 16
// cut to 1. An empty extent still gets a cell 1 pixel wide.
TEST(WatermarkGeometry, FramesAndRepetitionKeepCellsOfAtLeastOnePixel) {
  WatermarkData w = Entry(3, u"A");
  w.Border = 1;
  w.Size = 72;
  const TextLayout circle = Layout(w, SIZE{20, 12}, 1);
  EXPECT_TRUE(circle.Circle);
  EXPECT_EQ(circle.CellWidth, 20 + 5) << "one letter: a quarter more";
  EXPECT_EQ(Layout(w, SIZE{20, 12}, 4).CellWidth, 20 + 1) << "four letters: a sixteenth more";
  const TextLayout empty = Layout(w, SIZE{0, 0}, 0);
  EXPECT_EQ(empty.CellWidth, 1);
  // A box frame grows an extent of 20 by 10 to 24 by 12.
  w.Border = 2;
  const TextLayout box = Layout(w, SIZE{20, 10});
  EXPECT_EQ(box.Cx, 24);
  EXPECT_EQ(box.Cy, 12);
  // Repeating a zero extent must neither make empty cells nor exceed the cell limit. A 50 by 20
  // cell tiles (113 / 50 + 1) * (159 / 20 + 1) = 24 cells, the first at x 3 and the next at 53.
  w.Border = 0;
  w.Repeat = 1;
  const TextLayout tiny = Layout(w, SIZE{0, 0}, 0);
  EXPECT_EQ(tiny.CellWidth, 1);
  EXPECT_EQ(tiny.CellHeight, 1);
  EXPECT_LE(tiny.Cells.size(), static_cast<std::size_t>(kMaxWatermarkCells));
  const TextLayout rows = Layout(w, SIZE{50, 20});
  EXPECT_EQ(rows.Cells.size(), static_cast<std::size_t>((113 / 50 + 1) * (159 / 20 + 1)));
  EXPECT_EQ(rows.Cells[1].x, 3 + 50);
}

// The page is 113 by 159 at (2, 2). At scale 100 a centred bitmap fills the page and blends with
// SRCAND, while position 3 copies. Position 11 gives no tiles.
TEST(WatermarkGeometry, BitmapTiles) {
  const RECT page{2, 2, 115, 161};  // 113 x 159
  WatermarkData w = BuiltInWatermark(4);
  w.Scale = 1;
  EXPECT_TRUE(PlanBitmapWatermark(w, page, 100, 100).Tiles.empty()) << "scale below 2";
  w.Scale = 100;
  w.Transparent = 0;
  BitmapPlan whole = PlanBitmapWatermark(w, page, 100, 50);
  ASSERT_EQ(whole.Tiles.size(), 1u);
  EXPECT_EQ(whole.Rop, static_cast<DWORD>(SRCAND)) << "centred bitmaps always blend";
  EXPECT_EQ(whole.Tiles[0].X, 2);
  EXPECT_EQ(whole.Tiles[0].Width, 113);
  EXPECT_EQ(whole.Tiles[0].Height, 159);
  w.Position = 3;
  EXPECT_EQ(PlanBitmapWatermark(w, page, 100, 50).Tiles[0].X, -3);
  EXPECT_EQ(PlanBitmapWatermark(w, page, 100, 50).Rop, static_cast<DWORD>(SRCCOPY));
  w.Position = 11;
  EXPECT_TRUE(PlanBitmapWatermark(w, page, 100, 50).Tiles.empty());

  // Repeating at scale 2 turns a 1 by 1 bitmap into tiles under one pixel, so none are drawn. At
  // scale 100 a 300-pixel bitmap gives tiles of about 48 pixels, 3 across and 4 down.
  w.Repeat = 1;
  w.Scale = 2;
  EXPECT_TRUE(PlanBitmapWatermark(w, page, 1, 1).Tiles.empty()) << "tiles under one pixel";
  w.Scale = 100;
  const BitmapPlan tiles = PlanBitmapWatermark(w, page, 300, 300);  // about 48 pixels a tile
  EXPECT_EQ(tiles.Tiles.size(), 3u * 4u);
  // At scale 1000 the bitmap is larger than the page: one tile covers the page and draws from a
  // centred part of the source, so SourceX is above 0.
  w.Scale = 1000;
  const BitmapPlan cut = PlanBitmapWatermark(w, page, 400, 400);
  ASSERT_EQ(cut.Tiles.size(), 1u) << "larger than the page: one centred bitmap";
  const BitmapTile& tile = cut.Tiles[0];
  EXPECT_EQ(tile.X, page.left);
  EXPECT_EQ(tile.Width, 113);
  EXPECT_EQ(tile.Height, 159);
  EXPECT_GT(tile.SourceX, 0);
  EXPECT_LE(tile.SourceX + tile.SourceWidth, 400);
  EXPECT_LE(tile.SourceY + tile.SourceHeight, 400);
}

// The table keeps black and white and lifts mid grey, 128 to 205. PixelGrey weights green heavily:
// pure green gives 154.
TEST(WatermarkGeometry, GreyAndBrightening) {
  const auto table = BrighteningTable();
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[255], 255);
  EXPECT_EQ(table[128], 205);
  EXPECT_EQ(PixelGrey(255, 255, 255), 255);
  EXPECT_EQ(PixelGrey(0, 0, 0), 0);
  EXPECT_EQ(PixelGrey(0, 255, 0), 154);
}

// "Note" and "Note~1" are both taken, so "Note" becomes "Note~2". Passing an entry's own index
// ignores that entry, so "Memo" for index 3 stays "Memo". Commas are dropped, "<endobj>" loses its
// closing bracket, and "<x>" is kept.
TEST(WatermarkList, UniqueNames) {
  const std::vector<WatermarkData> list = {Entry(0, u"[No Watermark]", u""), Entry(1, u"Confidential"), Entry(3, u"Memo"),
                                           Entry(4, u"Note"), Entry(5, u"Note~1")};
  struct Case {
    std::u16string_view text;
    std::optional<SHORT> own;
    std::u16string_view name;
  };
  const std::u16string twentyEight(28, u'x');
  const std::vector<WatermarkData> withLong = {Entry(3, twentyEight)};
  for (const Case& c : {Case{u"Memo", std::nullopt, u"Memo~1"}, Case{u"Note", std::nullopt, u"Note~2"},
                        Case{u"Memo", SHORT{3}, u"Memo"}, Case{u"Note", SHORT{5}, u"Note~1"},
                        Case{u"Fresh", std::nullopt, u"Fresh"}, Case{u"a,type", std::nullopt, u"atype"},
                        Case{u"<endobj>", std::nullopt, u"<endobj"}, Case{u"<x>", std::nullopt, u"<x>"}})
    EXPECT_EQ(MakeUniqueWatermarkName(c.text, list, c.own), c.name) << std::string(c.text.begin(), c.text.end());
  // A 28-character name plus "~1" is accepted whole. A 40-character name is cut to 31 characters.
  EXPECT_EQ(MakeUniqueWatermarkName(twentyEight, withLong, std::nullopt), twentyEight + u"~1");
  EXPECT_EQ(MakeUniqueWatermarkName(std::u16string(40, u'y'), list, std::nullopt), std::u16string(31, u'y'));
  EXPECT_TRUE(IsWatermarkNameTaken(u"Memo", list, std::nullopt));
  EXPECT_FALSE(IsWatermarkNameTaken(u"Memo", list, SHORT{3}));
}

// Contiguous or sparse lists get one past the highest index: {0, 7} gives 8. When 32 is in the
// list, the lowest free index from 3 is used instead.
TEST(WatermarkList, NextIndexStaysWithinTheLimit) {
  EXPECT_EQ(NextWatermarkIndex({Entry(0, u"a"), Entry(1, u"b"), Entry(2, u"c")}), 3);
  EXPECT_EQ(NextWatermarkIndex({Entry(0, u"a"), Entry(7, u"b")}), 8);
  EXPECT_EQ(NextWatermarkIndex({Entry(0, u"a"), Entry(3, u"b"), Entry(32, u"c")}), 4) << "the lowest free from 3";
}

// Only a drive letter, a colon, a slash of either kind and a name ending in .bmp or .dib, in any
// case, give 1. UNC, relative, drive-relative, digit-drive and double-extension paths give -5.
TEST(WatermarkBitmap, ThePathRule) {
  struct Case {
    std::u16string_view path;
    int result;
  };
  for (const Case& c : {Case{u"C:\\logos\\mark.bmp", 1}, Case{u"D:/x.bmp", 1}, Case{u"c:\\x.BMP", 1},
                        Case{u"\\\\server\\share\\x.bmp", -5}, Case{u"C:\\x.bmp.txt", -5}, Case{u"C:\\x.dib", 1},
                        Case{u"x.bmp", -5}, Case{u"C:", -5}, Case{u"1:\\x.bmp", -5}, Case{u"C:x/y.bmp", -5},
                        Case{u"//server/share/x.bmp", -5}})
    EXPECT_EQ(CheckWatermarkPath(c.path), c.result) << std::string(c.path.begin(), c.path.end());
}

// A BMP file of w x h pixels of one colour.
std::vector<BYTE> BmpFile(int w, int h, std::uint32_t colour) {
  auto surface = gdi::Surface::Make(w, h, 24, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) surface->SetRaw(x, y, colour);
  return gdi::WriteBmp(*surface);
}

// Write maps a machine path to a host path and creates its folders before writing the bytes.
class WatermarkFilesTest : public testing::MachineTest {
 protected:
  void Write(std::u16string_view path, const std::vector<BYTE>& bytes) {
    const auto host = machine_.Host(path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

// The cases are a valid 4 by 4 file, an empty file, plain text, half of a valid file, and a file
// one byte over the size limit with a "BM" start. CheckBitmapFile gives 1 for not a bitmap and 2
// for too large. The truncated file passes every check yet fails to load. Missing and UNC files
// check as 0 but load as Absent.
TEST_F(WatermarkFilesTest, FileChecksOnRealFiles) {
  Write(u"C:\\pics\\logo.bmp", BmpFile(4, 4, 0));
  Write(u"C:\\pics\\empty.bmp", {});
  Write(u"C:\\pics\\text.bmp", {'h', 'e', 'l', 'l', 'o'});
  std::vector<BYTE> truncated = BmpFile(8, 8, 0);
  truncated.resize(truncated.size() / 2);
  Write(u"C:\\pics\\short.bmp", truncated);
  std::vector<BYTE> large(kMaxWatermarkBitmapBytes + 1, 0);
  large[0] = 'B';
  large[1] = 'M';
  Write(u"C:\\pics\\large.bmp", large);
  struct Case {
    std::u16string_view path;
    int check;
    bool isBitmap, copyable;
    BitmapLoad load;
  };
  for (const Case& c : {Case{u"C:\\pics\\logo.bmp", 0, true, true, BitmapLoad::Loaded},
                        Case{u"C:/pics/logo.bmp", 0, true, true, BitmapLoad::Loaded},
                        Case{u"C:\\pics\\empty.bmp", 1, false, false, BitmapLoad::NotBitmap},
                        Case{u"C:\\pics\\text.bmp", 1, false, false, BitmapLoad::NotBitmap},
                        Case{u"C:\\pics\\short.bmp", 0, true, true, BitmapLoad::NotBitmap},
                        Case{u"C:\\pics\\large.bmp", 2, true, false, BitmapLoad::NotBitmap},
                        Case{u"C:\\pics\\missing.bmp", 0, false, false, BitmapLoad::Absent},
                        Case{u"\\\\server\\share\\logo.bmp", 0, false, false, BitmapLoad::Absent}}) {
    const std::u16string path(c.path);
    const std::string label(path.begin(), path.end());
    EXPECT_EQ(CheckBitmapFile(path.c_str()), c.check) << label;
    EXPECT_EQ(IsBitmapFile(path.c_str()), c.isBitmap) << label;
    EXPECT_EQ(IsCopyableBitmap(path), c.copyable) << label;
    BitmapLoad load = BitmapLoad::Loaded;
    HBITMAP bitmap = LoadWatermarkBitmap(path, &load);
    EXPECT_EQ(load, c.load) << label;
    EXPECT_EQ(bitmap != nullptr, c.load == BitmapLoad::Loaded) << label;
    if (bitmap) DeleteObject(bitmap);
  }
}

// The store on a real settings file.
TEST_F(WatermarkFilesTest, TheStoreIsSeededSortedAndReplacedWithoutLoss) {
  // A fresh settings file is seeded with three entries. With no language module, the first name is
  // the text of the missing string.
  ASSERT_TRUE(ResetSettingsFile());
  std::vector<WatermarkData> list = ReadWatermarkList(nullptr);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(FieldText(list[0].Name), u"id:146 missing!") << "no language module: the missing string's text";
  EXPECT_EQ(FieldText(list[1].Name), u"Confidential");
  EXPECT_EQ(list[2].Index, 2);

  CWatermarkStore store;
  // After these saves and the re-save of entry 0, the file order is 1, 2, 5, 4, 0. Reading again
  // after SortWatermarkStore shows the store itself was rewritten as 0, 1, 2, 4, 5.
  for (const WatermarkData& w : {Entry(5, u"Five"), Entry(4, u"Four")}) store.SaveItem(w.Name, &w, sizeof w);
  store.DeleteItem(list[0].Name);
  store.SaveItem(list[0].Name, &list[0], sizeof list[0]);  // entry 0 now last
  const std::vector<WatermarkData> sorted = SortWatermarkStore(ReadWatermarkList(nullptr));
  std::vector<SHORT> order;
  for (const WatermarkData& w : ReadWatermarkList(nullptr)) order.push_back(w.Index);
  EXPECT_EQ(order, (std::vector<SHORT>{0, 1, 2, 4, 5}));
  EXPECT_EQ(sorted.size(), 5u);

  // Replacing by index 4 renames the entry and leaves no copy under the old name. An index not in
  // the store returns false.
  WatermarkData renamed = Entry(4, u"Quatre");
  EXPECT_TRUE(ReplaceWatermark(renamed, nullptr));
  std::vector<std::u16string> names;
  for (const WatermarkData& w : ReadWatermarkList(nullptr)) names.emplace_back(FieldText(w.Name));
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Quatre"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Four"), 0);
  EXPECT_FALSE(ReplaceWatermark(Entry(9, u"Nine"), nullptr)) << "no entry of that index";
}

// The fields are filled with no terminator. Reading them back cuts Text to at most 64 and FileName
// to at most 259 characters, and drawing the cut record must complete.
TEST_F(WatermarkFilesTest, UnterminatedTextsFromTheFileAreCut) {
  ASSERT_TRUE(ResetSettingsFile());
  WatermarkData w = Entry(3, u"Full");
  std::fill(std::begin(w.Text), std::end(w.Text), u'x');
  std::fill(std::begin(w.Typeface), std::end(w.Typeface), u'y');
  std::fill(std::begin(w.FileName), std::end(w.FileName), u'z');
  CWatermarkStore store;
  store.SaveItem(u"Full", &w, sizeof w);
  for (const WatermarkData& read : ReadWatermarkList(nullptr)) {
    EXPECT_LE(FieldText(read.Text).size(), 64u);
    EXPECT_LE(FieldText(read.FileName).size(), 259u);
    if (read.Index == 3) {
      HDC dc = CreateCompatibleDC(nullptr);
      WatermarkData copy = read;
      DrawWatermark(dc, POINT{4, 4}, RECT{0, 0, 60, 80}, copy);
      DeleteDC(dc);
    }
  }
}

// The preview's pixels in a memory DC: grey frame, white page, the text in
// its darkness and a blended bitmap that lets white through.
class PreviewPixelsTest : public WatermarkFilesTest {
 protected:
  // A negative height makes the 32-bit section top-down, so bits_ rows run from the top. The
  // memset makes the page white.
  static constexpr int kWidth = 60, kHeight = 80;
  PreviewPixelsTest() {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    section_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, section_);
    std::memset(bits_, 0xFF, kWidth * kHeight * 4);
  }
  ~PreviewPixelsTest() override {
    SelectObject(dc_, old_);
    DeleteObject(section_);
    DeleteDC(dc_);
  }
  // Reads the low, blue byte of a pixel. This stands for the whole pixel because the drawing only
  // makes greys.
  std::uint8_t Grey(int x, int y) const { return static_cast<std::uint8_t>(bits_[y * kWidth + x] & 0xFF); }
  // Counts the pixels darker than `below`.
  int Count(std::uint8_t below) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += Grey(x, y) < below;
    return n;
  }
  void Draw(WatermarkData w) { DrawWatermark(dc_, POINT{4, 4}, RECT{0, 0, kWidth, kHeight}, w); }

  HDC dc_ = nullptr;
  HBITMAP section_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

TEST_F(PreviewPixelsTest, NoWatermarkLeavesThePageWhite) {
  Draw(BuiltInWatermark(0));
  EXPECT_EQ(Count(255), 0);
}

// Darkness 4 is out of range, so the text is black. Darkness 0 is the lightest grey, 192, so no
// pixel falls under 150 while some fall under 255.
TEST_F(PreviewPixelsTest, TextIsDrawnInItsDarkness) {
  WatermarkData w = Entry(3, u"MMMM");
  w.Size = 200;
  w.Angle = 0;
  w.Darkness = 4;
  Draw(w);
  EXPECT_GT(Count(40), 0) << "black text";
  std::memset(bits_, 0xFF, kWidth * kHeight * 4);
  w.Darkness = 0;
  Draw(w);
  EXPECT_EQ(Count(150), 0) << "the lightest grey only";
  EXPECT_GT(Count(255), 0);
}

// Built-in entry 4 is used here as the bitmap watermark. Its blended draw ANDs with the page, so
// the black half stays dark after brightening, and the white half leaves both the white page and
// the grey line unchanged.
TEST_F(PreviewPixelsTest, ABlendedBitmapLetsWhiteThrough) {
  // Left half black, right half white.
  auto surface = gdi::Surface::Make(8, 8, 24, false);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) surface->SetRaw(x, y, x < 4 ? 0x000000 : 0xFFFFFF);
  Write(u"C:\\pics\\half.bmp", gdi::WriteBmp(*surface));
  for (int x = 0; x < kWidth; ++x) bits_[40 * kWidth + x] = 0x00808080;  // a grey line on the page
  WatermarkData w = BuiltInWatermark(4);
  CopyToField(w.FileName, u"C:\\pics\\half.bmp");
  Draw(w);
  EXPECT_LT(Grey(10, 20), 60) << "the black half, brightened a little";
  EXPECT_EQ(Grey(50, 20), 255) << "white lets the page through";
  EXPECT_EQ(Grey(50, 40), 0x80) << "the page's grey shows through the white half";
}

}  // namespace
}  // namespace korla::ui
