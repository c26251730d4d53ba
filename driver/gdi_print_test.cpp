// The rendering DLL loaded and driven by the platform's GDI through a printer
// DC: pages drawn with GDI calls come out as the printer stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "driver/stream_format.h"
#include "driver/testing/devmode_builder.h"
#include "driver/testing/stream_records.h"
#include "platform/gdi/engine/winddi.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer/printer_dc.h"
#include "platform/testing/temp_machine.h"
#include "tools/stream-reader/stream_reader.h"

namespace {

// What the printer accepted, and how many more writes it refuses with nothing written.
std::vector<std::uint8_t> printed;
int refusals = 0;
int writeCalls = 0;

}  // namespace

// The spooler end of the engine's printer output, kept by the test.
BOOL APIENTRY EngWritePrinter(HANDLE, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  ++writeCalls;
  *pcWritten = 0;
  if (refusals > 0) {
    --refusals;
    return FALSE;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(pBuf);
  printed.insert(printed.end(), bytes, bytes + cbBuf);
  *pcWritten = cbBuf;
  return TRUE;
}

namespace korla::render {
namespace {

using testing::DefaultDevmode;

constexpr char16_t kDriverPath[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\mq4870dr.dll";

class TestConnection : public gdi::printer::PrinterConnection {
 public:
  HANDLE Handle() const override { return reinterpret_cast<HANDLE>(0x7730); }
  DWORD StartJob(const DOCINFOW&, const DEVMODEW*) override { return 12; }
  void StartJobPage() override {}
  void EndJobPage() override {}
  bool EndJob() override { return true; }
  void AbortJob() override {}
};

// A black bar drawn through GDI, and the dots it must give.
constexpr RECT kBar{64, 32, 192, 48};

std::vector<std::uint8_t> BarDots(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> dots(width / 8 * height, 0);
  for (LONG y = kBar.top; y < kBar.bottom; ++y)
    for (LONG x = kBar.left; x < kBar.right; ++x) dots[y * (width / 8) + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return dots;
}

class GdiPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path host = machine_.Host(kDriverPath);
    std::filesystem::create_directories(host.parent_path());
    std::filesystem::copy_file(KORLA_MQ4870DR, host);
    printed.clear();
    refusals = 0;
    writeCalls = 0;
  }

  HDC Create(const DriverDevmode& record) {
    gdi::printer::PrinterSetup setup;
    setup.graphicsDll = kDriverPath;
    setup.deviceName = u"Test Printer";
    const auto* bytes = reinterpret_cast<const BYTE*>(&record);
    setup.devmode.assign(bytes, bytes + sizeof record);
    setup.connection = std::make_unique<TestConnection>();
    return gdi::printer::CreatePrinterDC(std::move(setup));
  }

  // One page drawn by `draw`; the stream the printer received.
  stream_reader::StreamContents PrintPage(const DriverDevmode& record, const std::function<void(HDC)>& draw) {
    HDC dc = Create(record);
    EXPECT_NE(dc, nullptr);
    if (!dc) return {};
    const DOCINFOW doc{sizeof(DOCINFOW), u"Page", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocW(dc, &doc), 12);
    EXPECT_GT(StartPage(dc), 0);
    draw(dc);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    return stream_reader::ReadStream(printed);
  }

  // One page with the bar.
  stream_reader::StreamContents PrintBar(const DriverDevmode& record) {
    return PrintPage(record, [](HDC dc) { EXPECT_TRUE(PatBlt(dc, kBar.left, kBar.top, kBar.right - kBar.left, kBar.bottom - kBar.top, BLACKNESS)); });
  }

  static machine::Facts FastClock() {
    machine::Facts facts;
    facts.timeScale = 0.001;
    return facts;
  }

  korla::testing::TempMachine machine_{FastClock()};
};

TEST_F(GdiPrintTest, OneA4PageGivesTheRecordSequenceAndTheDrawnDots) {
  HDC dc = Create(DefaultDevmode());
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4736);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 4960);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 112);
  DeleteDC(dc);

  const stream_reader::StreamContents contents = PrintBar(DefaultDevmode());
  testing::ExpectOnePageJob(testing::Records(printed), 184);
  ASSERT_EQ(contents.pages.size(), 1u);
  const stream_reader::StreamPage& page = contents.pages[0];
  ASSERT_EQ(page.dotsAcross, 4736u);
  ASSERT_EQ(page.lines, 6784u);
  EXPECT_TRUE(page.bits == BarDots(page.dotsAcross, page.lines));
}

TEST_F(GdiPrintTest, PageItemsFollowTheDevmode) {
  struct ItemCase {
    const char* name;
    std::function<void(DriverDevmode&)> change;
    std::function<void(const stream_reader::StreamPage&)> check;
  };
  const ItemCase cases[] = {
      {"1200 mode", [](DriverDevmode& r) { r.Public.dmPrintQuality = 1200; },
       [](const stream_reader::StreamPage& p) {
         EXPECT_EQ(p.dotsAcross, 2 * 4736u);
         EXPECT_EQ(p.Item(ITEM_DOTS_ACROSS), 2 * 4736u);
         EXPECT_EQ(p.Item(ITEM_PIXELS_ACROSS), 4736u);
         EXPECT_EQ(p.Item(ITEM_DOT_FACTOR), 2u);
       }},
      {"custom paper",
       [](DriverDevmode& r) {
         r.Public.dmPaperSize = 280;
         r.Public.dmPaperWidth = 1000;
         r.Public.dmPaperLength = 1500;
       },
       [](const stream_reader::StreamPage& p) {
         ASSERT_EQ(p.items.size(), 17u);
         EXPECT_EQ(p.Item(ITEM_CUSTOM_WIDTH), 2362u);
         EXPECT_EQ(p.Item(ITEM_CUSTOM_LENGTH), 3543u);
         EXPECT_EQ(p.items[15].id, ITEM_CUSTOM_RESERVED);
         EXPECT_EQ(p.items[15].value, 0u);
         EXPECT_TRUE(p.bits == BarDots(p.dotsAcross, p.lines));
       }},
      {"three copies, darkest",
       [](DriverDevmode& r) {
         r.Public.dmCopies = 3;
         r.Private.Thickness = 2;
       },
       [](const stream_reader::StreamPage& p) {
         EXPECT_EQ(p.Item(ITEM_COPIES), 3u);
         EXPECT_EQ(p.Item(ITEM_DENSITY), 4u);
       }},
      {"collated copies, saving toner",
       [](DriverDevmode& r) {
         r.Public.dmCopies = 2;
         r.Public.dmCollate = DMCOLLATE_TRUE;
         r.Private.TonerSavingMode = 1;
       },
       [](const stream_reader::StreamPage& p) {
         EXPECT_EQ(p.Item(ITEM_COPIES), 1u);  // the second copy is replayed
         EXPECT_EQ(p.Item(ITEM_DENSITY), 0u);
       }},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    DriverDevmode record = DefaultDevmode();
    c.change(record);
    printed.clear();
    const stream_reader::StreamContents contents = PrintBar(record);
    ASSERT_EQ(contents.pages.size(), record.Public.dmCollate == DMCOLLATE_TRUE ? 2u : 1u);
    for (const stream_reader::StreamPage& page : contents.pages) c.check(page);
  }
}

bool Dot(const stream_reader::StreamPage& page, LONG x, LONG y) {
  return (page.bits[static_cast<std::size_t>(y) * (page.dotsAcross / 8) + x / 8] >> (7 - x % 8)) & 1;
}

// Filled rectangles reach the driver's DrvBitBlt with their brush realised by
// the driver: an 8 x 8 pattern takes its fast fill (the pattern enlarged four
// times from the rectangle's corner); a hatch, which that fill does not take,
// is drawn by the engine as GDI's one-pixel hatch.
TEST_F(GdiPrintTest, BrushedRectanglesComeOutInTheDriversFillOrTheEngines) {
  constexpr RECT kBox{100, 60, 228, 156};
  const WORD diagonal[8] = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};  // 0 (black) on the diagonal
  struct Case {
    const char* name;
    std::function<HBRUSH()> brush;
    std::function<bool(LONG, LONG)> line;  // at offsets from the box's corner
  } cases[] = {
      {"pattern",
       [&] {
         HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, diagonal);
         HBRUSH brush = CreatePatternBrush(bitmap);
         DeleteObject(bitmap);
         return brush;
       },
       [](LONG x, LONG y) { return x % 32 / 4 == y % 32 / 4; }},
      {"hatch", [] { return CreateHatchBrush(HS_CROSS, RGB(0, 0, 0)); },
       [&](LONG x, LONG y) { return (x + kBox.left) % 8 == 4 || (y + kBox.top) % 8 == 4; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printed.clear();
    const stream_reader::StreamContents contents = PrintPage(DefaultDevmode(), [&](HDC dc) {
      HBRUSH brush = c.brush();
      EXPECT_TRUE(FillRect(dc, &kBox, brush));
      DeleteObject(brush);
    });
    ASSERT_EQ(contents.pages.size(), 1u);
    int wrong = 0;
    for (LONG y = 0; y < 200; ++y)
      for (LONG x = 0; x < 260; ++x) {
        bool inside = x >= kBox.left && x < kBox.right && y >= kBox.top && y < kBox.bottom;
        wrong += Dot(contents.pages[0], x, y) != (inside && c.line(x - kBox.left, y - kBox.top));
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Text reaches the driver as glyphs and comes out as GDI draws it on a bitmap.
TEST_F(GdiPrintTest, TextComesOutAsGdiDrawsIt) {
  constexpr LONG kLeft = 80, kTop = 40, kWidth = 320, kHeight = 80;
  auto write = [](HDC dc, int x, int y) {
    HFONT font = CreateFontW(60, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Liberation Serif");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    EXPECT_TRUE(TextOutW(dc, x, y, u"Korla", 5));
    SelectObject(dc, old);
    DeleteObject(font);
  };
  const stream_reader::StreamContents contents = PrintPage(DefaultDevmode(), [&](HDC dc) { write(dc, kLeft, kTop); });
  ASSERT_EQ(contents.pages.size(), 1u);

  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  SelectObject(memory, bitmap);
  PatBlt(memory, 0, 0, kWidth, kHeight, WHITENESS);
  write(memory, 0, 0);
  int black = 0, wrong = 0;
  for (LONG y = 0; y < kHeight; ++y)
    for (LONG x = 0; x < kWidth; ++x) {
      bool ink = GetPixel(memory, x, y) == RGB(0, 0, 0);
      black += ink;
      wrong += Dot(contents.pages[0], kLeft + x, kTop + y) != ink;
    }
  DeleteDC(memory);
  DeleteObject(bitmap);
  EXPECT_GT(black, 500);
  EXPECT_EQ(wrong, 0);
}

TEST_F(GdiPrintTest, PrinterRefusingThreeTimesThenAcceptingGetsThePiece) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = 70;  // A6, a small page
  PrintBar(record);
  const std::vector<std::uint8_t> plain = printed;
  const int plainCalls = writeCalls;

  printed.clear();
  writeCalls = 0;
  refusals = 3;
  PrintBar(record);
  EXPECT_EQ(printed, plain);
  EXPECT_EQ(writeCalls, plainCalls + 3);
}

}  // namespace
}  // namespace korla::render
