/*
 * Drives the page flow's entry points (start and end of document, page sends, banding, device
 * reset and escapes) on a device built from a DEVMODE, then reads the captured printer stream back
 * with the stream reader to check its records, page items and halftoned bits. PageFlowTest adds a
 * whole-job helper, PrintJob, and two readers: Printed for a finished job and PrintedSoFar for one
 * still running. PageAfterPageTest prints each drawing after pages filled white and after pages
 * filled black and compares the sheets. A test that runs several jobs in a loop calls DisableAll
 * between them, so each job starts with a fresh device state and an empty capture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "driver/testing/capture_sink.h"
#include "driver/testing/driver_fixture.h"
#include "driver/testing/rectangle_path.h"
#include "driver/testing/stream_records.h"
#include "platform/gdi/bmp.h"
#include "platform/gdi/engine/objects.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "tools/stream-reader/stream_reader.h"

namespace korla::render {
namespace {

using testing::DefaultDevmode;
using testing::Engine;
using testing::Record;
using testing::Records;
using testing::ResetEngine;

// A6 paper; most tests use it in place of the A4 default, which gives a smaller sheet.
constexpr short kDmPaperA6 = 70;

class PageFlowTest : public testing::DriverTest {
 protected:
  // One job of `pages` pages, each drawn by `draw` into the whole page (as given, the page's number from 0).
  void PrintJob(const DriverDevmode& record, int pages = 1, void (*draw)(const GreyRaster&, int) = nullptr) {
    // The device state and its surface come from the DEVMODE; State() then reads that device
    // state.
    SURFOBJ* surface = Enable(record);
    ASSERT_NE(surface, nullptr);
    // Job id 7 must survive the whole job: the first test finds it in JobId after DrvEndDoc.
    ASSERT_TRUE(DrvStartDoc(surface, nullptr, 7));
    for (int page = 0; page < pages; ++page) {
      ASSERT_TRUE(DrvStartPage(surface));
      // Drawing into Page.Whole() writes the page pixels directly rather than through the drawing
      // hooks. Pages are numbered from 0, which is what MarkPageNumber expects.
      if (draw) draw(State().Page.Whole(), page);
      ASSERT_TRUE(DrvSendPage(surface));
    }
    // DrvEndDoc sends the last sheet, replays the stored pages, writes the job end and clears
    // JobStarted.
    ASSERT_TRUE(DrvEndDoc(surface, 0));
  }

  // Ends the device state of a job, so that the next one starts afresh.
  void DisableAll() {
    // The surface goes before the device state it belongs to.
    DrvDisableSurface(pdev_);
    DrvDisablePDEV(pdev_);
    surface_ = nullptr;
    pdev_ = nullptr;
    // Emptying the capture makes the next job's Printed() read only that job's bytes.
    Engine().printed.clear();
  }

  stream_reader::StreamContents Printed() { return stream_reader::ReadStream(Engine().printed); }

  // The stream of a job still running, read as if it ended now.
  stream_reader::StreamContents PrintedSoFar() {
    // The job end goes into a separate capture and is appended to a copy of the printed bytes. The
    // running job's state and Engine().printed stay as they were, so the job can go on afterwards.
    testing::CaptureSink end;
    WriteJobEnd(end);
    std::vector<std::uint8_t> stream = Engine().printed;
    const std::vector<std::uint8_t> tail = end.Stream();
    stream.insert(stream.end(), tail.begin(), tail.end());
    return stream_reader::ReadStream(stream);
  }
};

TEST_F(PageFlowTest, OneA4PageGivesTheRecordSequence) {
  PrintJob(DefaultDevmode());
  // Checks the record sequence of a one-page job.
  testing::ExpectOnePageJob(Records(Engine().printed), 184);

  const stream_reader::StreamContents contents = Printed();
  ASSERT_EQ(contents.pages.size(), 1u);
  const stream_reader::StreamPage& page = contents.pages[0];
  // These are the width and line count that ReducedPageSitsInAPaperSizedFrame gets for the frame
  // of a reduced A4 page.
  EXPECT_EQ(page.dotsAcross, 4736u);
  EXPECT_EQ(page.lines, 6784u);
  EXPECT_EQ(page.Item(ITEM_PAPER_CODE), 9u);
  EXPECT_EQ(page.Item(ITEM_COPIES), 1u);
  EXPECT_EQ(page.Item(ITEM_DOT_FACTOR), 1u);
  EXPECT_EQ(page.Item(ITEM_SOURCE), 0u);
  // DrvStartDoc set JobId, and ClearJob does not touch it, while JobStarted and PagesSent go back
  // to 0 when the job ends.
  EXPECT_EQ(State().JobId, 7u);
  EXPECT_EQ(State().JobStarted, 0u);
  EXPECT_EQ(State().PagesSent, 0);
}

TEST_F(PageFlowTest, OnlyTheFirstPageWritesTheJobHeader) {
  // The second DrvStartPage finds kJobHeaderWritten already set and returns at once, so the stream
  // carries one header for two pages.
  PrintJob(DefaultDevmode(), 2);
  const stream_reader::StreamContents contents = Printed();
  EXPECT_EQ(contents.pages.size(), 2u);
  EXPECT_EQ(contents.jobHeaders, 1);
}

TEST_F(PageFlowTest, Mode1200DoublesDotsAcross) {
  DriverDevmode record = DefaultDevmode();
  // In the 1200 mode SendSheet doubles the image width, so dotsAcross is twice the pixels across:
  // 4736 pixels give 9472 dots with a dot factor of 2.
  record.Public.dmPrintQuality = 1200;
  PrintJob(record);
  const stream_reader::StreamContents contents = Printed();
    const stream_reader::StreamPage& page = contents.pages.at(0);
  EXPECT_EQ(page.dotsAcross, 2 * 4736u);
  EXPECT_EQ(page.Item(ITEM_DOTS_ACROSS), 2 * 4736u);
  EXPECT_EQ(page.Item(ITEM_PIXELS_ACROSS), 4736u);
  EXPECT_EQ(page.Item(ITEM_DOT_FACTOR), 2u);
}

TEST_F(PageFlowTest, CustomPaperCarriesItsSize) {
  DriverDevmode record = DefaultDevmode();
  // The DEVMODE gives width and length in tenths of a millimetre, so this paper is 100 mm by 150
  // mm. At the 600 dpi that turns A4's 210 mm into 4960 pixels, the paper comes to 2362 by 3543
  // pixels, rounded down.
  record.Public.dmPaperSize = 280;
  record.Public.dmPaperWidth = 1000;
  record.Public.dmPaperLength = 1500;
  PrintJob(record);
  EXPECT_EQ(Records(Engine().printed)[2], (Record{REC_START_PAGE, 220}));
  const stream_reader::StreamContents contents = Printed();
    const stream_reader::StreamPage& page = contents.pages.at(0);
  // A page whose printer paper code is 0 gets paper code 0 from SendSheet, and its size goes in
  // the custom items instead.
  EXPECT_EQ(page.Item(ITEM_PAPER_CODE), 0u);
  EXPECT_EQ(page.Item(ITEM_CUSTOM_WIDTH), 2362u);
  EXPECT_EQ(page.Item(ITEM_CUSTOM_LENGTH), 3543u);
  // Custom paper gives 17 items, and the reserved custom item and the density come last.
  ASSERT_EQ(page.items.size(), 17u);
  EXPECT_EQ(page.items[15].id, ITEM_CUSTOM_RESERVED);
  EXPECT_EQ(page.items[16].id, ITEM_DENSITY);
}

// Black and white survive halftoning unchanged, so a drawn pattern decodes exactly.
void DrawPattern(const GreyRaster& page, int) {
  // Draws a checkerboard of 8-pixel squares over rows 100 to 299 and columns 64 to 599, and makes
  // rows 100 to 119 solid black. A pixel is black when x/8 + y/8 is even: at x=64, y=136 that is 8
  // + 17 = 25, odd, so the pixel stays white below the solid band.
  for (int y = 100; y < 300; ++y)
    for (int x = 64; x < 600; ++x)
      if (((x / 8) + (y / 8)) % 2 == 0 || y < 120) page.pixels[static_cast<std::size_t>(y) * page.width + x] = 0;
}

TEST_F(PageFlowTest, DrawnPageDecodesToItsDots) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = kDmPaperA6;
  PrintJob(record, 1, DrawPattern);
  const stream_reader::StreamContents contents = Printed();
    const stream_reader::StreamPage& page = contents.pages.at(0);
  // A page that is neither reduced nor turned is sent at the surface's own size.
  const int width = State().Setup.SurfaceWidth;
  const int height = State().Setup.SurfaceHeight;
  ASSERT_EQ(page.dotsAcross, static_cast<std::uint32_t>(width));
  ASSERT_EQ(page.lines, static_cast<std::uint32_t>(height));

  std::vector<std::uint8_t> page8(static_cast<std::size_t>(width) * height, 255);
  DrawPattern({page8.data(), width, height}, 0);
  // Packs the reference page 8 pixels to a byte, first pixel in the top bit, with black as a set
  // bit. Pixel i goes to byte i/8, bit 0x80 >> (i % 8): pixel 67 of row 0 sets 0x10 in byte 8. The
  // whole sheet must match bit for bit.
  std::vector<std::uint8_t> expected(static_cast<std::size_t>(width) / 8 * height, 0);
  for (std::size_t i = 0; i < page8.size(); ++i)
    if (page8[i] == 0) expected[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  EXPECT_TRUE(page.bits == expected);
}

// GDI moves a drawn page onto the driver's surface with a copy.
TEST_F(PageFlowTest, PageCopiedOntoTheSurfaceIsPrinted) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = kDmPaperA6;
  // No DrvStartDoc here; DrvStartPage alone writes the job header.
  SURFOBJ* surface = Enable(record);
  ASSERT_NE(surface, nullptr);
  // A 64 by 16 block of black 8-bit pixels.
  std::vector<std::uint8_t> drawn(64 * 16, 0);
  const HSURF source = reinterpret_cast<HSURF>(EngCreateBitmap({64, 16}, 64, BMF_8BPP, BMF_TOPDOWN, drawn.data()));
  RECTL target{0, 0, 64, 16};
  POINTL from{0, 0};
  ASSERT_TRUE(DrvStartPage(surface));
  // DrvCopyBits takes the drawing through the copy hook rather than writing into the page buffer
  // directly.
  ASSERT_TRUE(DrvCopyBits(surface, EngLockSurface(source), nullptr, nullptr, &target, &from));
  EngDeleteSurface(source);
  ASSERT_TRUE(DrvSendPage(surface));
  ASSERT_TRUE(DrvEndDoc(surface, 0));
  const stream_reader::StreamContents contents = Printed();
  const stream_reader::StreamPage& page = contents.pages.at(0);
  const std::size_t rowBytes = page.dotsAcross / 8;
  // Byte 7 of row 15 covers pixels 56 to 63, the last black ones, and byte 8 starts at pixel 64,
  // just past the block. Row 16 lies below the block.
  EXPECT_EQ(page.bits[0], 0xFF);
  EXPECT_EQ(page.bits[15 * rowBytes + 7], 0xFF);
  EXPECT_EQ(page.bits[15 * rowBytes + 8], 0);
  EXPECT_EQ(page.bits[16 * rowBytes], 0);
}

TEST_F(PageFlowTest, CopiesCollationAndDensityFollowTheDevmode) {
  struct ItemCase {
    const char* name;
    short copies, collate, thickness, tonerSaving;
    std::uint32_t copiesItem, density;
    std::size_t pages;
  };
  // Each case lists copies, collate flag, thickness and toner saving, then the expected copies
  // item, density item and number of pages in the stream. Collated copies are made by replaying
  // the store, so the copies item stays 1 while two pages come out of a one-page job.
  const ItemCase cases[] = {
      {"three copies", 3, DMCOLLATE_FALSE, 1, 0, 3, 2, 1},
      {"collated copies are replayed", 2, DMCOLLATE_TRUE, 1, 0, 1, 2, 2},
      {"darkest", 1, DMCOLLATE_FALSE, 2, 0, 1, 4, 1},
      {"saving toner", 1, DMCOLLATE_FALSE, 1, 1, 1, 0, 1},
      {"thickness 3", 1, DMCOLLATE_FALSE, 3, 1, 1, 1, 1},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    DriverDevmode record = DefaultDevmode();
    record.Public.dmPaperSize = kDmPaperA6;
    record.Public.dmCopies = c.copies;
    record.Public.dmCollate = c.collate;
    record.Private.Thickness = c.thickness;
    record.Private.TonerSavingMode = c.tonerSaving;
    PrintJob(record);
    const stream_reader::StreamContents contents = Printed();
    ASSERT_EQ(contents.pages.size(), c.pages);
    for (const stream_reader::StreamPage& page : contents.pages) {
      EXPECT_EQ(page.Item(ITEM_COPIES), c.copiesItem);
      EXPECT_EQ(page.Item(ITEM_DENSITY), c.density);
    }
    // Clears the device state and the capture before the next case prints.
    DisableAll();
  }
}

// An 8-bit picture of one grey copied onto the surface at a rectangle.
void CopyGrey(SURFOBJ* surface, std::uint8_t grey, RECTL target) {
  // Builds an 8-bit top-down bitmap of one grey the size of the target rectangle and copies it
  // through DrvCopyBits. The pixel vector has to live until the copy is done, and the engine
  // surface is deleted right after.
  const SIZEL size{target.right - target.left, target.bottom - target.top};
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.cx) * size.cy, grey);
  const HSURF source = reinterpret_cast<HSURF>(EngCreateBitmap(size, size.cx, BMF_8BPP, BMF_TOPDOWN, pixels.data()));
  POINTL from{0, 0};
  ASSERT_TRUE(DrvCopyBits(surface, EngLockSurface(source), nullptr, nullptr, &target, &from));
  EngDeleteSurface(source);
}

// Drawings through the hooks, each onto a page of its own.
void DrawNothing(SURFOBJ*) {}
void CopyWhitePatch(SURFOBJ* surface) { CopyGrey(surface, 255, {100, 100, 164, 116}); }
void CopyGreyPatch(SURFOBJ* surface) { CopyGrey(surface, 128, {96, 200, 400, 260}); }
// 0xF0F0 is the PATCOPY ROP4, so the black brush fills the clipped rectangle.
void FillBlackWithPatCopy(SURFOBJ* surface) {
  gdi::engine::Brush black(0);
  RECTL rect{300, 40, 340, 90};
  gdi::engine::Clip clip;
  clip.rclBounds = rect;
  ASSERT_TRUE(DrvBitBlt(surface, nullptr, nullptr, &clip, nullptr, &rect, nullptr, nullptr, &black, nullptr, 0xF0F0));
}
void PaintInsideAClip(SURFOBJ* surface) {
  gdi::engine::Brush black(0);
  // A clip of two rectangles: only their pixels are painted. 0x0D0D is copy-pen in both mix bytes.
  gdi::engine::Clip clip = gdi::engine::Clip::Of({{50, 500, 90, 530}, {120, 510, 200, 520}});
  ASSERT_TRUE(DrvPaint(surface, &clip, &black, nullptr, 0x0D0D));
}
void StrokeARectangle(SURFOBJ* surface) {
  // Strokes the outline of a 490 by 290 rectangle inside a clip that holds it whole.
  gdi::engine::Path path = testing::RectanglePath(10, 10, 500, 300);
  gdi::engine::Clip clip;
  clip.rclBounds = {0, 0, 600, 400};
  gdi::engine::Brush black(0);
  LINEATTRS line{};
  ASSERT_TRUE(DrvStrokePath(surface, &path, &clip, nullptr, &black, nullptr, &line, 0x0D0D));
}
void DrawALine(SURFOBJ* surface) {
  gdi::engine::Brush black(0);
  gdi::engine::Clip clip;
  clip.rclBounds = {0, 0, 2000, 2000};
  // A vertical line at x = 20 from y = 700 to 900; its bounds have zero width.
  RECTL bounds{20, 700, 20, 900};
  ASSERT_TRUE(DrvLineTo(surface, &clip, &black, 20, 700, 20, 900, &bounds, 0x0D0D));
}
void WriteText(SURFOBJ* surface) {
  gdi::engine::Font font;
  std::vector<BYTE> rows(16 * 2);
  // A 16 by 16 glyph, two bytes to a row: every third row is 8 pixels solid (0xFF), the others
  // only the two end pixels (0x81). The second byte stays 0, so the right half is blank.
  for (std::size_t row = 0; row < 16; ++row) rows[2 * row] = row % 3 == 0 ? 0xFF : 0x81;
  font.AddGlyph(1, {0, 0}, {16, 16}, rows);
  // The glyph is placed three times, and the two at y = 150 are 20 pixels apart, so they don't
  // overlap.
  gdi::engine::String text = gdi::engine::String::Of(font, {{1, {200, 150}}, {1, {220, 150}}, {1, {400, 620}}});
  gdi::engine::Clip clip;
  clip.rclBounds = {0, 0, 2000, 2000};
  gdi::engine::Brush ink(0);
  ASSERT_TRUE(DrvTextOut(surface, &text, &font, &clip, nullptr, nullptr, &ink, nullptr, nullptr, 0x0D0D));
}

// Writes a picture of one grey at `path`: a watermark that shows on the page's white pixels only.
void WriteGreyPicture(const korla::testing::TempMachine& machine, const std::u16string& path, std::uint32_t grey) {
  // A 2 by 2, 24-bit picture with every pixel set to the same raw value, for example 0xA0A0A0 with
  // three equal channels. It is saved as a BMP at the host path behind the machine's path.
  const auto picture = gdi::Surface::Make(2, 2, 24, false);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) picture->SetRaw(x, y, grey);
  const std::vector<BYTE> bmp = gdi::WriteBmp(*picture);
  std::ofstream(machine.Host(path), std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
}

constexpr char16_t kGreyPicture[] = u"C:\\grey.bmp";

// A way of printing a sheet: the devmode's settings, and the pages that
// fill the sheets before a drawing's.
struct SheetCase {
  // pagesBefore is how many pages print before the drawing. Two-up uses 2 so that those pages fill
  // a whole sheet and the drawing starts a new one.
  const char* name;
  void (*tweak)(DriverDevmode&);
  int pagesBefore = 1;
};

struct DrawCase {
  const char* name;
  void (*draw)(SURFOBJ*);
};

// One drawing for each kind of hook: copy, blit, paint, stroked path, line and text.
const DrawCase kDraws[] = {
    {"nothing", DrawNothing},          {"white copy", CopyWhitePatch},      {"grey copy", CopyGreyPatch},
    {"pattern copy", FillBlackWithPatCopy}, {"clipped paint", PaintInsideAClip}, {"stroked path", StrokeARectangle},
    {"line", DrawALine},               {"text", WriteText},
};

class PageAfterPageTest : public PageFlowTest {
 protected:
  // A page prints the same whatever the pages before it left in the page
  // buffer: each drawing is printed on the sheets after those of a job's
  // first pages, once white all over and once black all over.
  void ExpectTheSameAfterAWhiteOrABlackPage(const SheetCase& sheet, std::span<const DrawCase> draws) {
    for (const DrawCase& draw : draws) {
      SCOPED_TRACE(std::string(sheet.name) + ", " + draw.name);
      DriverDevmode record = DefaultDevmode();
      record.Public.dmPaperSize = kDmPaperA6;
      sheet.tweak(record);
      std::vector<std::vector<std::vector<std::uint8_t>>> printed;
      for (const std::uint8_t before : {255, 0}) {
        SURFOBJ* surface = Enable(record);
        ASSERT_NE(surface, nullptr);
        ASSERT_TRUE(DrvStartDoc(surface, nullptr, 7));
        // A page as GDI sends it: band by band on a banding surface.
        const auto sendPage = [&](const std::function<void()>& drawBand) {
          // A banding surface gets the drawing once for every band, from DrvStartBanding until
          // DrvNextBand gives x = -1. A poster page therefore draws four times.
          if (!State().Setup.Banding) {
            ASSERT_TRUE(DrvStartPage(surface));
            drawBand();
            ASSERT_TRUE(DrvSendPage(surface));
            return;
          }
          POINTL origin{};
          ASSERT_TRUE(DrvStartBanding(surface, &origin));
          while (origin.x != -1) {
            drawBand();
            ASSERT_TRUE(DrvNextBand(surface, &origin));
          }
        };
        for (int page = 0; page < sheet.pagesBefore; ++page)
          sendPage([&] { CopyGrey(surface, before, {0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy}); });
        // PagesSent counts the sheets started so far, and the stream's sheets from that index on
        // belong to the drawing. After one poster page that index is 4, one for each band.
        const auto sheetsBefore = static_cast<std::size_t>(State().PagesSent);
        sendPage([&] { draw.draw(surface); });
        ASSERT_TRUE(DrvEndDoc(surface, 0));
        const stream_reader::StreamContents contents = Printed();
        ASSERT_GT(contents.pages.size(), sheetsBefore);
        std::vector<std::vector<std::uint8_t>> drawn;
        for (std::size_t n = sheetsBefore; n < contents.pages.size(); ++n) drawn.push_back(contents.pages[n].bits);
        printed.push_back(drawn);
        DisableAll();
      }
      // The white run's sheets must equal the black run's, bit for bit.
      EXPECT_TRUE(printed[0] == printed[1]);
    }
  }
};

// The sheet plain, in negative, mirrored, turned for landscape, reduced into a frame and in the 1200 mode.
TEST_F(PageAfterPageTest, APagePrintsTheSameAfterAWhiteOrABlackPage) {
  // Zoom 50 takes the reduced path, PlaceInFrame, and 1200 the doubled-dot path.
  const SheetCase sheets[] = {
      {"plain", [](DriverDevmode&) {}},
      {"negative", [](DriverDevmode& record) { record.Private.Negative = 1; }},
      {"mirror", [](DriverDevmode& record) { record.Private.Mirror = 1; }},
      {"landscape", [](DriverDevmode& record) { record.Public.dmOrientation = DMORIENT_LANDSCAPE; }},
      {"reduced", [](DriverDevmode& record) { record.Private.Zoom = 50; }},
      {"1200 mode", [](DriverDevmode& record) { record.Public.dmPrintQuality = 1200; }},
  };
  for (const SheetCase& sheet : sheets) ExpectTheSameAfterAWhiteOrABlackPage(sheet, kDraws);
}

// Two pages to a sheet, and a poster of four bands.
TEST_F(PageAfterPageTest, ACellOrABandPrintsTheSameAfterAWhiteOrABlackPage) {
  const SheetCase sheets[] = {
      {"two up", [](DriverDevmode& record) { record.Private.MultipleUp = 2; }, 2},
      {"poster", [](DriverDevmode& record) { record.Private.MultipleUp = 22; }},
  };
  for (const SheetCase& sheet : sheets) ExpectTheSameAfterAWhiteOrABlackPage(sheet, kDraws);
}

// A picture watermark, slow to stretch over a page, under the drawings that leave most of the page white.
TEST_F(PageAfterPageTest, AWatermarkedPagePrintsTheSameAfterAWhiteOrABlackPage) {
  // The picture is a mid grey, 0xA0 in each channel.
  WriteGreyPicture(machine_, kGreyPicture, 0xA0A0A0);
  const SheetCase watermark{"watermark", [](DriverDevmode& record) {
                              record.Private.Watermark.Type = 2;
                              std::copy_n(kGreyPicture, std::char_traits<char16_t>::length(kGreyPicture),
                                          record.Private.Watermark.FileName);
                            }};
  // Only the first three drawings run: nothing, a white copy and a grey copy.
  ExpectTheSameAfterAWhiteOrABlackPage(watermark, std::span(kDraws).first(3));
}

std::size_t BlackDots(const stream_reader::StreamPage& page) {
  // Counts set bits, the black dots, over every byte of the page with the GCC/Clang popcount
  // builtin.
  std::size_t dots = 0;
  for (const std::uint8_t byte : page.bits) dots += static_cast<std::size_t>(__builtin_popcount(byte));
  return dots;
}

// Page k of a job carries a black byte at byte k of its first line.
void MarkPageNumber(const GreyRaster& page, int number) { std::memset(page.pixels + 8 * number, 0, 8); }

std::vector<int> PageNumbers(const stream_reader::StreamContents& contents) {
  std::vector<int> numbers;
  for (const stream_reader::StreamPage& page : contents.pages) {
    // Looks only at the first 8 bytes, so it reads pages 0 to 7; a page without a mark, such as a
    // blank back, reads as -1.
    const auto black = std::find(page.bits.begin(), page.bits.begin() + 8, 0xFF);
    numbers.push_back(black == page.bits.begin() + 8 ? -1 : static_cast<int>(black - page.bits.begin()));
  }
  return numbers;
}

TEST_F(PageFlowTest, StoredPagesAreReplayedInTheOrderTheJobAsks) {
  struct OrderCase {
    const char* name;
    short copies, collate, reverse;
    std::vector<int> pages;
  };
  // Two collated copies replay the three stored pages twice, and reverse order replays them last
  // page first; either way the stream carries a single job header.
  const OrderCase cases[] = {
      {"two collated copies", 2, DMCOLLATE_TRUE, 0, {0, 1, 2, 0, 1, 2}},
      {"reverse order", 1, DMCOLLATE_FALSE, 1, {2, 1, 0}},
      {"two collated copies in reverse", 2, DMCOLLATE_TRUE, 1, {2, 1, 0, 2, 1, 0}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    DriverDevmode record = DefaultDevmode();
    record.Public.dmPaperSize = kDmPaperA6;
    record.Public.dmCopies = c.copies;
    record.Public.dmCollate = c.collate;
    record.Private.ReverseOrder = c.reverse;
    PrintJob(record, 3, MarkPageNumber);
    const stream_reader::StreamContents contents = Printed();
    EXPECT_EQ(contents.jobHeaders, 1);
    EXPECT_EQ(PageNumbers(contents), c.pages);
    DisableAll();
  }
}

TEST_F(PageFlowTest, ManualDuplexGetsABlankBackAndAPauseBetweenThePasses) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = kDmPaperA6;
  record.Public.dmDuplex = DMDUP_HORIZONTAL;
  // Three fronts are an odd count, so EvenOutDuplexPages adds a blank back before the store is
  // replayed.
  PrintJob(record, 3, MarkPageNumber);
  const stream_reader::StreamContents contents = Printed();
  EXPECT_EQ(contents.duplexPauses, 1);
  // The fronts, pages 1 and 3; then the backs: the blank fourth page, then page 2.
  EXPECT_EQ(PageNumbers(contents), (std::vector<int>{0, 2, -1, 1}));
}

TEST_F(PageFlowTest, NUpPagesShareASheet) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = kDmPaperA6;
  record.Private.MultipleUp = 4;
  // Every page is black all over. With four to a sheet, pages 1 to 4 fill the first sheet, and the
  // fifth is sent alone when the document ends.
  PrintJob(record, 5, [](const GreyRaster& page, int) { std::memset(page.pixels, 0, page.size()); });
  const stream_reader::StreamContents contents = Printed();
  ASSERT_EQ(contents.pages.size(), 2u);  // four cells, then the last one alone
  EXPECT_EQ(contents.pages[0].dotsAcross, static_cast<std::uint32_t>(State().Setup.SheetWidth));
  // The first sheet holds four black cells and the second one, so it has more than three times the
  // second's black dots.
  EXPECT_GT(BlackDots(contents.pages[0]), 3 * BlackDots(contents.pages[1]));
}

TEST_F(PageFlowTest, WatermarkGoesUnderTheFirstPageOnlyWhenAsked) {
  // A black picture, which needs no printer to render (the text's font does).
  const std::u16string path = u"C:\\black.bmp";
  WriteGreyPicture(machine_, path, 0);
  for (const short firstPageOnly : {0, 1}) {
    SCOPED_TRACE(firstPageOnly);
    DriverDevmode record = DefaultDevmode();
    record.Public.dmPaperSize = kDmPaperA6;
    WatermarkData& mark = record.Private.Watermark;
    // Type 2 is the picture watermark that EndPage applies.
    mark.Type = 2;
    std::copy(path.begin(), path.end(), mark.FileName);
    record.Private.FirstPageOnly = firstPageOnly;
    // The pages are not drawn on, so every black dot comes from the watermark.
    PrintJob(record, 2);
    const stream_reader::StreamContents contents = Printed();
    ASSERT_EQ(contents.pages.size(), 2u);
    EXPECT_GT(BlackDots(contents.pages[0]), 1000u);
    // With FirstPageOnly set, EndPage watermarks only the page whose PagesEnded is 1, which leaves
    // page 2 blank.
    EXPECT_EQ(BlackDots(contents.pages[1]) == 0, firstPageOnly == 1);
    DisableAll();
  }
}

TEST_F(PageFlowTest, TemporaryFilesAreGoneAfterACancelledJob) {
  const std::filesystem::path temp = machine_.Host(machine::UserTempDir());
  // Counts the entries in the user temp folder, and counts 0 when it cannot be read.
  const auto files = [&] {
    std::error_code error;
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(temp, error); !error && it != std::filesystem::directory_iterator();
         ++it)
      ++count;
    return count;
  };
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = kDmPaperA6;
  record.Public.dmCopies = 2;
  record.Public.dmCollate = DMCOLLATE_TRUE;
  record.Private.MultipleUp = 2;
  SURFOBJ* surface = Enable(record);
  ASSERT_NE(surface, nullptr);
  ASSERT_TRUE(DrvStartPage(surface));
  ASSERT_TRUE(DrvSendPage(surface));
  EXPECT_EQ(files(), 3u);  // cell file, page store, header store
  // The cancelled device makes DrvEndDoc take the ClearJob branch, whose Cells.Remove and
  // Store.Remove delete the files. The result stays FALSE.
  device_.aborted = true;
  EXPECT_FALSE(DrvEndDoc(surface, 0));
  EXPECT_EQ(files(), 0u);
}

TEST_F(PageFlowTest, RefusedWritesAreRetried) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = kDmPaperA6;
  PrintJob(record);
  const std::vector<std::uint8_t> plain = Engine().printed;
  const int plainCalls = Engine().writeCalls;
  DisableAll();

  ResetEngine();
  // The engine refuses the next three writes.
  Engine().refuseWrites = 3;
  PrintJob(record);
  EXPECT_EQ(Engine().printed, plain);
  // The stream is byte for byte the same, with one more write call for each refusal, so every
  // refused write was tried again.
  EXPECT_EQ(Engine().writeCalls, plainCalls + 3);
}

// A page's records go out while the next page is sent, or at the end of the
// document: a page the printer refuses fails the one or the other.
TEST_F(PageFlowTest, RefusalsBeyondTheRetriesFailThePage) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = kDmPaperA6;
  for (const bool nextPage : {true, false}) {
    SURFOBJ* surface = Enable(record);
    ASSERT_NE(surface, nullptr);
    // Four refusals are more than the header write recovers from, so this DrvStartPage fails. The
    // refusals are used up by then, and the second call writes the header.
    Engine().refuseWrites = 4;
    EXPECT_FALSE(DrvStartPage(surface));
    EXPECT_TRUE(DrvStartPage(surface));
    ASSERT_TRUE(DrvSendPage(surface));
    // From here every write is refused. The page just sent is still in the page writer, waiting to
    // be compressed and written.
    Engine().refuseWrites = 1000;
    if (nextPage) {
      // The sent page is written once its workers have compressed it: while
      // the next page is sent, or at the job's end when they are slow.
      EXPECT_FALSE(DrvStartPage(surface) && DrvSendPage(surface) && DrvEndDoc(surface, 0));
    } else {
      EXPECT_FALSE(DrvEndDoc(surface, 0));
    }
    // Writes are let through again before the device state is taken down.
    Engine().refuseWrites = 0;
    DisableAll();
  }
}

TEST_F(PageFlowTest, LandscapePageIsTurnedToTheFeed) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = kDmPaperA6;
  record.Public.dmOrientation = DMORIENT_LANDSCAPE;
  // A black square at the top left of the landscape page.
  PrintJob(record, 1, [](const GreyRaster& page, int) {
    for (int y = 0; y < 64; ++y) std::memset(page.pixels + static_cast<std::size_t>(y) * page.width, 0, 64);
  });
  const DriverPDev& state = State();
  const stream_reader::StreamContents contents = Printed();
    const stream_reader::StreamPage& page = contents.pages.at(0);
  // EndPage turns the landscape page a quarter turn to the feed, so the sheet's width is the
  // surface's height and its lines are the surface's width.
  ASSERT_EQ(page.dotsAcross, static_cast<std::uint32_t>(state.Setup.SurfaceHeight));
  ASSERT_EQ(page.lines, static_cast<std::uint32_t>(state.Setup.SurfaceWidth));
  EXPECT_EQ(page.Item(ITEM_PIXELS_ACROSS), page.dotsAcross);
  const std::size_t rowBytes = page.dotsAcross / 8;
  // The black square from the top left of the landscape page ends up at the bottom left of the fed
  // sheet.
  EXPECT_EQ(page.bits[0], 0);                                // top left: white
  EXPECT_EQ(page.bits[(page.lines - 1) * rowBytes], 0xFF);   // bottom left: black
}

TEST_F(PageFlowTest, ReducedPageSitsInAPaperSizedFrame) {
  DriverDevmode record = DefaultDevmode();
  record.Private.Zoom = 50;
  // Blackens the first 8 pixels of row 0.
  PrintJob(record, 1, [](const GreyRaster& page, int) { std::memset(page.pixels, 0, 8); });
  const stream_reader::StreamContents contents = Printed();
    const stream_reader::StreamPage& page = contents.pages.at(0);
  EXPECT_EQ(page.dotsAcross, 4736u);  // (4960 - 236) raised to 32
  EXPECT_EQ(page.lines, 6784u);       // (7015 - 236) raised to 32
  // A portrait page that is not A5 turned goes in at row 0, column 0 of the white frame, so the
  // mark stays in byte 0 and byte 1 is frame white.
  EXPECT_EQ(page.bits[0], 0xFF);
  EXPECT_EQ(page.bits[1], 0);
}

TEST_F(PageFlowTest, PosterPageComesOutAsFourBands) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = kDmPaperA6;
  record.Private.MultipleUp = 22;
  SURFOBJ* surface = Enable(record);
  ASSERT_NE(surface, nullptr);
  POINTL origin{};
  // DrvStartBanding sets BandIndex to 0 and gives the first band's origin as (0, 0).
  ASSERT_TRUE(DrvStartBanding(surface, &origin));
  std::vector<std::pair<LONG, LONG>> origins{{origin.x, origin.y}};
  while (origin.x != -1) {
    // Each call sends the band just drawn as a page, then gives the next band's origin while
    // BandIndex is below 3, and (-1, -1) after the fourth band.
    ASSERT_TRUE(DrvNextBand(surface, &origin));
    origins.push_back({origin.x, origin.y});
  }
  ASSERT_TRUE(DrvEndDoc(surface, 0));
  // The four origins split the raster into halves across and down: top left, top right, bottom
  // left, bottom right.
  const LONG right = State().Setup.RasterWidth / 2, lower = State().Setup.RasterHeight / 2;
  EXPECT_EQ(origins, (std::vector<std::pair<LONG, LONG>>{{0, 0}, {right, 0}, {0, lower}, {right, lower}, {-1, -1}}));
  EXPECT_EQ(Printed().pages.size(), 4u);
}

TEST_F(PageFlowTest, CancelledJobWritesNothingMoreAndEnds) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = kDmPaperA6;
  SURFOBJ* surface = Enable(record);
  ASSERT_NE(surface, nullptr);
  ASSERT_TRUE(DrvStartPage(surface));
  // Only the job header was written so far.
  const std::size_t headerBytes = Engine().printed.size();
  device_.aborted = true;
  SetLastError(0);
  // A cancelled device makes DrvSendPage fail without setting a last error.
  EXPECT_FALSE(DrvSendPage(surface));
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_FALSE(DrvEndDoc(surface, 0));
  // Nothing was written after the header, and DrvEndDoc still clears JobStarted.
  EXPECT_EQ(Engine().printed.size(), headerBytes);
  EXPECT_EQ(State().JobStarted, 0u);
}

TEST_F(PageFlowTest, ResetCarriesTheRunningJob) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = kDmPaperA6;
  SURFOBJ* surface = Enable(record);
  ASSERT_NE(surface, nullptr);
  ASSERT_TRUE(DrvStartDoc(surface, nullptr, 9));

  DriverDevmode fresh = DefaultDevmode();
  // A second device state built from the default DEVMODE.
  const DHPDEV before = DrvEnablePDEV(&fresh.Public, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr,
                                      printer_);
  // No page has started yet, so kJobHeaderWritten is not set. The reset copies only JobId and
  // leaves the new state's JobStarted at 0.
  ASSERT_TRUE(DrvResetPDEV(pdev_, before));
  EXPECT_EQ(reinterpret_cast<DriverPDev*>(before)->JobId, 9u);
  EXPECT_EQ(reinterpret_cast<DriverPDev*>(before)->JobStarted, 0u);

  ASSERT_TRUE(DrvStartPage(surface));
  ASSERT_TRUE(DrvSendPage(surface));
  // Once a page has gone out, the reset carries PagesSent, JobStarted and the stores over to the
  // new state.
  const DHPDEV after = DrvEnablePDEV(&fresh.Public, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr,
                                     printer_);
  ASSERT_TRUE(DrvResetPDEV(pdev_, after));
  EXPECT_EQ(reinterpret_cast<DriverPDev*>(after)->PagesSent, 1);
  EXPECT_EQ(reinterpret_cast<DriverPDev*>(after)->JobStarted, kJobHeaderWritten);
  // Both new states were created in the test itself and are disabled here.
  DrvDisablePDEV(before);
  DrvDisablePDEV(after);
}

TEST_F(PageFlowTest, ResetFromCollatedCopiesReplaysTheStoredPagesFirst) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = kDmPaperA6;
  record.Public.dmCopies = 2;
  record.Public.dmCollate = DMCOLLATE_TRUE;
  SURFOBJ* surface = Enable(record);
  ASSERT_NE(surface, nullptr);
  ASSERT_TRUE(DrvStartPage(surface));
  // Marks the page as page 0 before it is sent.
  MarkPageNumber(State().Page.Whole(), 0);
  ASSERT_TRUE(DrvSendPage(surface));

  DriverDevmode plain = DefaultDevmode();
  plain.Public.dmPaperSize = kDmPaperA6;
  const DHPDEV next = DrvEnablePDEV(&plain.Public, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr,
                                    printer_);
  // Collated copies use the store and the plain DEVMODE does not, so the reset replays the store
  // before moving it. The stream then has the sent page and its replayed copy.
  ASSERT_TRUE(DrvResetPDEV(pdev_, next));
  // The job is still running, so its stream is read with an end appended.
  EXPECT_EQ(PageNumbers(PrintedSoFar()), (std::vector<int>{0, 0}));
  EXPECT_EQ(reinterpret_cast<DriverPDev*>(next)->JobStarted, kJobHeaderWritten);
  DrvDisablePDEV(next);
}

TEST_F(PageFlowTest, PassthroughEscapeWritesItsBytes) {
  SURFOBJ* surface = Enable(DefaultDevmode());
  ASSERT_NE(surface, nullptr);
  ULONG query = PASSTHROUGH;
  // QUERYESCSUPPORT answers 1 for PASSTHROUGH and 0 for escape 5.
  EXPECT_EQ(DrvEscape(surface, QUERYESCSUPPORT, sizeof query, &query, 0, nullptr), 1u);
  query = 5;
  EXPECT_EQ(DrvEscape(surface, QUERYESCSUPPORT, sizeof query, &query, 0, nullptr), 0u);

  // A PASSTHROUGH block starts with a 16-bit little-endian byte count, here 3, so only 'a', 'b'
  // and 'c' go out and 'd' is left over.
  std::uint8_t data[] = {3, 0, 'a', 'b', 'c', 'd'};
  EXPECT_EQ(DrvEscape(surface, PASSTHROUGH, sizeof data, data, 0, nullptr), 3u);
  EXPECT_EQ(Engine().printed, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  // The count claims 9 bytes while the block carries 1, so nothing is written and the call fails
  // with invalid data.
  std::uint8_t tooLong[] = {9, 0, 'a'};
  EXPECT_EQ(DrvEscape(surface, PASSTHROUGH, sizeof tooLong, tooLong, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_DATA});
  // An escape number the driver does not handle fails with invalid function.
  EXPECT_EQ(DrvEscape(surface, 1234, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_FUNCTION});
}

}  // namespace
}  // namespace korla::render
