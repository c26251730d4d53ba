// Jobs printed through CreateDCW on the spooler, read back from the port:
// stored and replayed pages in their orders, N-up sheets, posters and
// enlarged pages, watermarks, pass-through data, a printer that is not ready
// at first, and the temporary files of the job.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "driver/page_setup.h"
#include "driver/stream_format.h"
#include "driver/testing/devmode_builder.h"
#include "driver/testing/spooled_printer.h"
#include "driver/testing/stream_records.h"
#include "platform/gdi/engine/winddi.h"
#include "platform/spooler/write_refusals.h"

namespace korla::render {
namespace {

using testing::DefaultDevmode;
using testing::Records;

constexpr short kDmPaperA6 = 70;

DriverDevmode A6Devmode() {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = kDmPaperA6;
  return record;
}

// Page k of a document carries a black block of 64 x 8 pixels at x = 64 k on its first lines.
void DrawPageMark(HDC dc, int page) { EXPECT_TRUE(PatBlt(dc, 64 * page, 0, 64, 8, BLACKNESS)); }

// The page whose mark each sheet carries; 0 for a sheet without any.
std::vector<int> PageMarks(const stream_reader::StreamContents& contents) {
  std::vector<int> marks;
  for (const stream_reader::StreamPage& page : contents.pages) {
    int mark = 0;
    for (int k = 1; k < 8 && mark == 0; ++k)
      if (page.bits.at(8 * static_cast<std::size_t>(k)) == 0xFF) mark = k;
    marks.push_back(mark);
  }
  return marks;
}

bool Black(const stream_reader::StreamPage& page, std::size_t x, std::size_t y) {
  const std::size_t rowBytes = (page.dotsAcross + 7) / 8;
  return (page.bits.at(y * rowBytes + x / 8) & (0x80 >> (x % 8))) != 0;
}

std::size_t BlackDots(const stream_reader::StreamPage& page, RECT area) {
  std::size_t dots = 0;
  for (LONG y = area.top; y < area.bottom; ++y)
    for (LONG x = area.left; x < area.right; ++x) dots += Black(page, static_cast<std::size_t>(x), static_cast<std::size_t>(y));
  return dots;
}

// The 1-bit image a band of `width` x `lines` at `origin` of a page holding the black `rects` must give.
std::vector<std::uint8_t> ExpectedBand(const std::vector<RECT>& rects, POINT origin, std::uint32_t width, std::uint32_t lines) {
  std::vector<std::uint8_t> bits((width + 7) / 8 * lines, 0);
  for (const RECT& r : rects)
    for (LONG y = std::max<LONG>(r.top - origin.y, 0); y < std::min<LONG>(r.bottom - origin.y, static_cast<LONG>(lines)); ++y)
      for (LONG x = std::max<LONG>(r.left - origin.x, 0); x < std::min<LONG>(r.right - origin.x, static_cast<LONG>(width)); ++x)
        bits[static_cast<std::size_t>(y) * ((width + 7) / 8) + static_cast<std::size_t>(x) / 8] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
  return bits;
}

class JobPrintTest : public testing::SpooledPrinterTest {
 protected:
  std::size_t FilesIn(const std::u16string& folder) const {
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it(machine_.Host(folder), error), end; !error && it != end; it.increment(error))
      ++count;
    return count;
  }
  // Files in the user's temporary folder, where the job's stores and cells lie.
  std::size_t TemporaryFiles() const { return FilesIn(machine::UserTempDir()); }
  // Files in the spooler's folder of jobs.
  std::size_t SpoolFiles() const { return FilesIn(std::u16string(machine::kSpoolDir) + u"\\PRINTERS"); }

  // The page size the DC draws on.
  SIZE PageSize(const DriverDevmode& record) {
    HDC dc = CreateDCW(u"WINSPOOL", testing::kSpooledPrinter, nullptr, &record.Public);
    EXPECT_NE(dc, nullptr);
    if (!dc) return {};
    const SIZE size{GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    DeleteDC(dc);
    return size;
  }

  stream_reader::StreamContents PrintRects(const DriverDevmode& record, const std::vector<RECT>& rects) {
    return Print(&record.Public, 1, [&](HDC dc, int) {
      for (const RECT& r : rects) EXPECT_TRUE(PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, BLACKNESS));
    });
  }
};

TEST_F(JobPrintTest, StoredPagesArriveInTheOrderTheJobAsks) {
  struct OrderCase {
    const char* name;
    short copies, collate, reverse, duplex;
    std::vector<int> marks;
  };
  const OrderCase cases[] = {
      {"two collated copies", 2, DMCOLLATE_TRUE, 0, DMDUP_SIMPLEX, {1, 2, 3, 1, 2, 3}},
      {"reverse order", 1, DMCOLLATE_FALSE, 1, DMDUP_SIMPLEX, {3, 2, 1}},
      // The fronts 1 and 3; the backs: the blank fourth page, then page 2.
      {"manual duplex", 1, DMCOLLATE_FALSE, 0, DMDUP_HORIZONTAL, {1, 3, 0, 2}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    DriverDevmode record = A6Devmode();
    record.Public.dmCopies = c.copies;
    record.Public.dmCollate = c.collate;
    record.Public.dmDuplex = c.duplex;
    record.Private.ReverseOrder = c.reverse;
    const stream_reader::StreamContents contents = Print(&record.Public, 3, DrawPageMark);
    EXPECT_EQ(contents.jobHeaders, 1);
    EXPECT_EQ(PageMarks(contents), c.marks);
    EXPECT_EQ(TemporaryFiles(), 0u);

    const std::vector<testing::Record> records = Records(PortBytes());
    const auto pause = std::find_if(records.begin(), records.end(), [](const testing::Record& r) { return r.type == REC_DUPLEX_PAUSE; });
    const auto pagesBefore = std::count_if(records.begin(), pause, [](const testing::Record& r) { return r.type == REC_START_PAGE; });
    if (c.duplex == DMDUP_HORIZONTAL) {
      EXPECT_EQ(contents.duplexPauses, 1);
      EXPECT_EQ(pagesBefore, 2);
    } else {
      EXPECT_EQ(contents.duplexPauses, 0);
    }
  }
}

// Manual duplex switched off in mid-job: the stored pages go out, each front
// with its back, before the job goes on plainly.
TEST_F(JobPrintTest, ManualDuplexResetOffInMidJobKeepsTheStoredPages) {
  DriverDevmode duplex = A6Devmode();
  duplex.Public.dmDuplex = DMDUP_HORIZONTAL;
  const DriverDevmode plain = A6Devmode();
  HDC dc = CreateDCW(u"WINSPOOL", testing::kSpooledPrinter, nullptr, &duplex.Public);
  ASSERT_NE(dc, nullptr);
  const DOCINFOW doc{sizeof(DOCINFOW), u"Reset", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  for (int page = 1; page <= 4; ++page) {
    if (page == 4) {
      ASSERT_EQ(ResetDCW(dc, &plain.Public), dc);
    }
    ASSERT_GT(StartPage(dc), 0);
    DrawPageMark(dc, page);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  const stream_reader::StreamContents contents = stream_reader::ReadStream(PortBytes());
  EXPECT_EQ(contents.jobHeaders, 1);
  EXPECT_EQ(contents.duplexPauses, 1);
  EXPECT_EQ(PageMarks(contents), (std::vector<int>{1, 3, 0, 2, 4}));
  EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(JobPrintTest, TemporaryFilesAreGoneAfterAbortDoc) {
  DriverDevmode record = A6Devmode();
  record.Public.dmCopies = 2;
  record.Public.dmCollate = DMCOLLATE_TRUE;
  record.Private.MultipleUp = 2;
  HDC dc = CreateDCW(u"WINSPOOL", testing::kSpooledPrinter, nullptr, &record.Public);
  ASSERT_NE(dc, nullptr);
  const DOCINFOW doc{sizeof(DOCINFOW), u"Aborted", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  DrawPageMark(dc, 1);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(TemporaryFiles(), 3u);  // cell file, page store, header store
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_EQ(TemporaryFiles(), 0u);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(testing::kSpooledPort)));
}

// A job deleted in the spooler in the middle of a page: the DC asks the
// spooler once a step of the job, so the page's drawing goes on and its end
// fails; nothing more reaches the spooler, and the job's temporary files go.
TEST_F(JobPrintTest, AJobDeletedInMidPageFailsAtThePagesEnd) {
  DriverDevmode record = A6Devmode();
  record.Public.dmCopies = 2;
  record.Public.dmCollate = DMCOLLATE_TRUE;  // the first copy goes out as it is printed, and is stored
  HDC dc = CreateDCW(u"WINSPOOL", testing::kSpooledPrinter, nullptr, &record.Public);
  ASSERT_NE(dc, nullptr);
  const DOCINFOW doc{sizeof(DOCINFOW), u"Cancelled", nullptr, nullptr, 0};
  const int job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(dc), 0);
  DrawPageMark(dc, 1);
  EXPECT_EQ(TemporaryFiles(), 2u);  // page store, header store
  EXPECT_EQ(SpoolFiles(), 2u);      // the job's record and its spool file
  std::u16string printerName = testing::kSpooledPrinter;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(printerName.data(), &printer, &defaults));
  ASSERT_TRUE(SetJobW(printer, static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_DELETE));
  ClosePrinter(printer);
  EXPECT_EQ(SpoolFiles(), 0u);
  EXPECT_TRUE(PatBlt(dc, 0, 64, 64, 8, BLACKNESS));
  EXPECT_LE(EndPage(dc), 0);
  EXPECT_LE(StartPage(dc), 0);
  EXPECT_LE(EndDoc(dc), 0);
  EXPECT_EQ(TemporaryFiles(), 0u);
  EXPECT_EQ(SpoolFiles(), 0u);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(testing::kSpooledPort)));
}

TEST_F(JobPrintTest, FourUpPlacesEachPageInItsCell) {
  DriverDevmode record = A6Devmode();
  record.Private.MultipleUp = 4;
  const SIZE cell = PageSize(record);
  ASSERT_GT(cell.cx, 0);
  // Page k carries a bar across it at a height of its own.
  const auto barTop = [&](int page) { return page * cell.cy / 6; };
  const stream_reader::StreamContents contents = Print(&record.Public, 4, [&](HDC dc, int page) {
    EXPECT_TRUE(PatBlt(dc, 0, barTop(page), cell.cx, cell.cy / 12, BLACKNESS));
  });
  ASSERT_EQ(contents.pages.size(), 1u);
  EXPECT_EQ(TemporaryFiles(), 0u);
  const stream_reader::StreamPage& sheet = contents.pages[0];
  ASSERT_GE(sheet.dotsAcross, 2u * cell.cx);
  ASSERT_GE(sheet.lines, 2u * cell.cy);
  // The cells are centred on the sheet: pages 1 and 2 above, 3 and 4 below.
  const std::size_t left = (sheet.dotsAcross - 2 * cell.cx) / 2, top = (sheet.lines - 2 * cell.cy) / 2;
  for (int slot = 0; slot < 4; ++slot) {
    const std::size_t x = left + static_cast<std::size_t>(slot % 2) * cell.cx + cell.cx / 2;
    const std::size_t cellTop = top + static_cast<std::size_t>(slot / 2) * cell.cy;
    for (int page = 1; page <= 4; ++page) {
      SCOPED_TRACE(::testing::Message() << "cell " << slot << ", bar of page " << page);
      EXPECT_EQ(Black(sheet, x, cellTop + barTop(page) + cell.cy / 24), page == slot + 1);
    }
  }
}

TEST_F(JobPrintTest, PosterSheetsJoinIntoTheEnlargedPage) {
  DriverDevmode record = A6Devmode();
  record.Private.MultipleUp = kPosterMultipleUp;
  const SIZE page = PageSize(record);
  ASSERT_GT(page.cx, 0);
  const LONG midX = page.cx / 2, midY = page.cy / 2;
  const std::vector<RECT> rects{{100, 60, 300, 90},                      // top left
                                {midX + 40, 200, midX + 48, 900},         // top right
                                {midX - 64, midY - 32, midX + 64, midY + 32},  // across the middle
                                {page.cx - 200, page.cy - 40, page.cx, page.cy}};  // at the bottom right corner
  const stream_reader::StreamContents contents = PrintRects(record, rects);
  ASSERT_EQ(contents.pages.size(), 4u);
  const POINT origins[] = {{0, 0}, {midX, 0}, {0, midY}, {midX, midY}};
  for (std::size_t band = 0; band < 4; ++band) {
    SCOPED_TRACE(band);
    const stream_reader::StreamPage& sheet = contents.pages[band];
    EXPECT_GE(static_cast<LONG>(sheet.dotsAcross), midX);
    EXPECT_GE(static_cast<LONG>(sheet.lines), midY);
    EXPECT_TRUE(sheet.bits == ExpectedBand(rects, origins[band], sheet.dotsAcross, sheet.lines));
  }
}

TEST_F(JobPrintTest, ZoomAboveAHundredPrintsTheTopLeftOfTheEnlargedPage) {
  DriverDevmode record = A6Devmode();
  record.Public.dmScale = 150;
  record.Private.Zoom = 150;
  const SIZE page = PageSize(record);
  const std::vector<RECT> rects{{64, 64, 256, 128}, {page.cx - 300, page.cy - 300, page.cx - 100, page.cy - 100}};
  const stream_reader::StreamContents contents = PrintRects(record, rects);
  ASSERT_EQ(contents.pages.size(), 1u);
  const stream_reader::StreamPage& sheet = contents.pages[0];
  EXPECT_LT(static_cast<LONG>(sheet.dotsAcross), page.cx - 300);  // the second block lies off the sheet
  EXPECT_TRUE(sheet.bits == ExpectedBand(rects, {0, 0}, sheet.dotsAcross, sheet.lines));
}

TEST_F(JobPrintTest, TextWatermarkLiesWhereItIsPlaced) {
  struct PlaceCase {
    const char* name;
    short position, posX, posY;
    double centreX, centreY;  // of the page
  };
  const PlaceCase cases[] = {{"centred", 5, 0, 0, 0.5, 0.5}, {"placed", 10, 30, 25, 0.3, 0.25}};
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    DriverDevmode record = A6Devmode();
    WatermarkData& mark = record.Private.Watermark;
    mark.Type = 1;
    const std::u16string_view text = u"MARK";
    std::copy(text.begin(), text.end(), mark.Text);
    mark.Size = 24;
    mark.Position = c.position;
    mark.PosX = c.posX;
    mark.PosY = c.posY;
    mark.Darkness = 4;
    const stream_reader::StreamContents contents = Print(&record.Public, 1, [](HDC, int) {});
    ASSERT_EQ(contents.pages.size(), 1u);
    const stream_reader::StreamPage& sheet = contents.pages[0];
    const auto x = static_cast<LONG>(sheet.dotsAcross * c.centreX), y = static_cast<LONG>(sheet.lines * c.centreY);
    // 24 points are some 190 pixels high at 600 dpi; four letters are wider than high.
    const RECT around{x - 500, y - 150, x + 500, y + 150};
    EXPECT_GT(BlackDots(sheet, around), 10000u);
    const RECT all{0, 0, static_cast<LONG>(sheet.dotsAcross), static_cast<LONG>(sheet.lines)};
    EXPECT_EQ(BlackDots(sheet, all), BlackDots(sheet, around));
  }
}

// A BMP of 2 x 2 pixels, 24 bits: black at the top left, white elsewhere.
std::vector<std::uint8_t> QuarterBlackBmp() {
  std::vector<std::uint8_t> bmp(14 + 40 + 2 * 8, 0);
  const auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<std::uint32_t>(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);  // width
  put32(22, 2);  // height, bottom-up
  bmp[26] = 1;   // planes
  bmp[28] = 24;  // bits a pixel
  std::fill(bmp.begin() + 54, bmp.begin() + 54 + 6, 0xFF);       // bottom row: white, white
  std::fill(bmp.begin() + 62 + 3, bmp.begin() + 62 + 6, 0xFF);   // top row: black, white
  return bmp;
}

// The picture lies over the page as drawn, also over a poster's enlarged page,
// whose sheets each carry their part of it; its path may be written with
// either separator, as the watermark page accepts it.
TEST_F(JobPrintTest, PictureWatermarkIsStretchedOverThePage) {
  const std::vector<std::uint8_t> bmp = QuarterBlackBmp();
  std::ofstream(machine_.Host(u"C:\\Users\\Public\\mark.bmp"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  struct Case {
    std::u16string_view path;
    short multipleUp;
  };
  for (const Case& c : {Case{u"C:\\Users\\Public\\mark.bmp", 1}, Case{u"C:/Users/Public/mark.bmp", 1},
                        Case{u"C:\\Users\\Public\\mark.bmp", kPosterMultipleUp}}) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()) + " " + std::to_string(c.multipleUp));
    DriverDevmode record = A6Devmode();
    record.Private.MultipleUp = c.multipleUp;
    record.Private.Watermark.Type = 2;
    std::copy(c.path.begin(), c.path.end(), record.Private.Watermark.FileName);
    const SIZE page = PageSize(record);
    const stream_reader::StreamContents contents = Print(&record.Public, 1, [](HDC, int) {});
    const bool poster = c.multipleUp == kPosterMultipleUp;
    ASSERT_EQ(contents.pages.size(), poster ? 4u : 1u);
    for (std::size_t band = 0; band < contents.pages.size(); ++band) {
      SCOPED_TRACE(band);
      const stream_reader::StreamPage& sheet = contents.pages[band];
      const LONG originX = band % 2 * page.cx / 2, originY = band / 2 * page.cy / 2;
      // Away from the edges between the quarters of the page, every fourth dot of every fourth line is checked.
      constexpr LONG kEdge = 32;
      std::size_t wrong = 0;
      for (LONG y = 0; y < static_cast<LONG>(sheet.lines); y += 4)
        for (LONG x = 0; x < static_cast<LONG>(sheet.dotsAcross); x += 4) {
          const LONG dx = originX + x - page.cx / 2, dy = originY + y - page.cy / 2;
          if (dx > -kEdge && dx < kEdge && dy < kEdge) continue;
          if (dy > -kEdge && dy < kEdge && dx < kEdge) continue;
          wrong += Black(sheet, static_cast<std::size_t>(x), static_cast<std::size_t>(y)) != (dx < 0 && dy < 0);
        }
      EXPECT_EQ(wrong, 0u);
    }
  }
}

// Raw data sent while the job header waits in the store (pages in reverse) go out after it.
TEST_F(JobPrintTest, PassthroughDataFollowTheStoredJobHeader) {
  DriverDevmode record = A6Devmode();
  record.Private.ReverseOrder = 1;
  const std::string raw = "@RAW-DATA@";
  HDC dc = CreateDCW(u"WINSPOOL", testing::kSpooledPrinter, nullptr, &record.Public);
  ASSERT_NE(dc, nullptr);
  const DOCINFOW doc{sizeof(DOCINFOW), u"Raw", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  for (int page = 1; page <= 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    if (page == 1) {
      std::string input(2, '\0');
      input[0] = static_cast<char>(raw.size());
      input += raw;
      EXPECT_EQ(ExtEscape(dc, PASSTHROUGH, static_cast<int>(input.size()), input.data(), 0, nullptr),
                static_cast<int>(raw.size()));
    }
    DrawPageMark(dc, page);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::vector<std::uint8_t> stream = PortBytes();
  const auto at = std::search(stream.begin(), stream.end(), raw.begin(), raw.end());
  ASSERT_NE(at, stream.end());
  const std::size_t offset = static_cast<std::size_t>(at - stream.begin());
  stream.erase(at, at + static_cast<std::ptrdiff_t>(raw.size()));
  const std::vector<testing::Record> records = Records(stream);
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[1].type, REC_START_DOC);
  EXPECT_EQ(offset, kUniversalExit.size() + 4 + records[0].size + records[1].size);  // right after the job header
  EXPECT_EQ(PageMarks(stream_reader::ReadStream(stream)), (std::vector<int>{2, 1}));
}

TEST_F(JobPrintTest, PrinterRefusingThreeTimesThenAcceptingGetsThePiece) {
  const DriverDevmode record = A6Devmode();
  const stream_reader::StreamContents plain = Print(&record.Public, 1, DrawPageMark);
  const std::vector<std::uint8_t> plainBytes = PortBytes();
  spooler::RefuseNextWrites(3);
  const stream_reader::StreamContents refused = Print(&record.Public, 1, DrawPageMark);
  EXPECT_EQ(PortBytes(), plainBytes);
  EXPECT_EQ(PageMarks(refused), (std::vector<int>{1}));
}

}  // namespace
}  // namespace korla::render
