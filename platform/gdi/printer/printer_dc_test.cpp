#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gdi/engine/winddi.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer/printer_dc.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/testing/temp_machine.h"

namespace korla::gdi::printer {
namespace {

constexpr char16_t kDriverPath[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TestGraphics.dll";
constexpr int kFailEnablePdev = 1;
constexpr int kBanding = 2;
constexpr int kHookBitBltOnly = 4;
constexpr int kBitmapSurface = 8;
constexpr int kNoLandscapeSurface = 16;
constexpr int kHookDrawing = 32;

// The spooler side of the tests' DCs: what it was asked, one line a call.
class RecordingConnection : public PrinterConnection {
 public:
  explicit RecordingConnection(std::string* log) : log_(log) {}
  HANDLE Handle() const override { return reinterpret_cast<HANDLE>(0x5150); }
  DWORD StartJob(const DOCINFOW& document, const DEVMODEW* devmode) override {
    *log_ += std::string("job ") + (devmode && devmode->dmOrientation == DMORIENT_LANDSCAPE ? "landscape" : "portrait") + "\n";
    return 7;
  }
  void StartJobPage() override { *log_ += "page\n"; }
  void EndJobPage() override { *log_ += "end page\n"; }
  bool EndJob() override {
    *log_ += "end job\n";
    return true;
  }
  void AbortJob() override { *log_ += "abort job\n"; }

 private:
  std::string* log_;
};

std::vector<BYTE> Devmode(SHORT orientation) {
  DEVMODEW dm{};
  dm.dmSize = sizeof(dm);
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmFields = DM_ORIENTATION;
  dm.dmOrientation = orientation;
  auto* bytes = reinterpret_cast<const BYTE*>(&dm);
  return std::vector<BYTE>(bytes, bytes + sizeof(dm));
}

class PrinterDcTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    std::filesystem::path host = machine_.Host(kDriverPath);
    std::filesystem::create_directories(host.parent_path());
    std::filesystem::copy_file(KORLA_TEST_GRAPHICS_DRIVER, host);
    driver_ = LoadLibraryW(kDriverPath);
    ASSERT_NE(driver_, nullptr);
    configure_ = reinterpret_cast<void (*)(int)>(reinterpret_cast<void*>(GetProcAddress(driver_, "TestDriverConfigure")));
    calls_ = reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(driver_, "TestDriverCalls")));
    page_ = reinterpret_cast<const BYTE* (*)(LONG*, LONG*)>(reinterpret_cast<void*>(GetProcAddress(driver_, "TestDriverPage")));
  }
  void TearDown() override { FreeLibrary(driver_); }

  HDC Create(int flags, SHORT orientation = DMORIENT_PORTRAIT) {
    configure_(flags);
    PrinterSetup setup;
    setup.graphicsDll = kDriverPath;
    setup.uiDll = kDriverPath;
    setup.deviceName = u"Test Printer";
    setup.devmode = Devmode(orientation);
    setup.connection = std::make_unique<RecordingConnection>(&spooler_);
    return CreatePrinterDC(std::move(setup));
  }
  std::string Calls() const { return calls_(); }
  // The driver's last page: '#' black, '.' white, one row a line.
  std::string Page() const {
    LONG width = 0, height = 0;
    const BYTE* bits = page_(&width, &height);
    std::string out;
    for (LONG y = 0; y < height; ++y) {
      for (LONG x = 0; x < width; ++x) out += bits[y * width + x] == 0 ? '#' : bits[y * width + x] == 255 ? '.' : '?';
      out += '\n';
    }
    return out;
  }
  static std::string Rows(int count, const std::string& row) {
    std::string out;
    for (int i = 0; i < count; ++i) out += row + "\n";
    return out;
  }

  std::string spooler_;
  HMODULE driver_ = nullptr;
  void (*configure_)(int) = nullptr;
  const char* (*calls_)() = nullptr;
  const BYTE* (*page_)(LONG*, LONG*) = nullptr;
};

TEST_F(PrinterDcTest, TwoPagesAnEscapeAndAResetReachTheDriverInWindowsOrder) {
  HDC dc = Create(0);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 40);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 100);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 2);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  DOCINFOW doc{sizeof(DOCINFOW), u"Letter", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(dc, &doc), 7);
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_TRUE(PatBlt(dc, 5, 5, 10, 4, BLACKNESS));
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_EQ(Page(), Rows(5, std::string(40, '.')) + Rows(4, "....." + std::string(10, '#') + std::string(25, '.')) + Rows(21, std::string(40, '.')));

  const char passthrough[] = {3, 0, 'a', 'b', 'c'};
  EXPECT_EQ(ExtEscape(dc, PASSTHROUGH, sizeof(passthrough), passthrough, 0, nullptr), 3);
  std::vector<BYTE> landscape = Devmode(DMORIENT_LANDSCAPE);
  EXPECT_EQ(ResetDCW(dc, reinterpret_cast<DEVMODEW*>(landscape.data())), dc);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 30);
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_TRUE(PatBlt(dc, 0, 0, 1, 1, BLACKNESS));
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_EQ(Page().substr(0, 31), "#" + std::string(29, '.') + "\n");
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));

  EXPECT_EQ(Calls(),
            "DocumentEvent 1\n"
            "EnableDriver\n"
            "EnablePDEV\n"
            "CompletePDEV\n"
            "EnableSurface\n"
            "DocumentEvent 2\n"
            "DocumentEvent 5\n"
            "StartDoc 7 Letter\n"
            "DocumentEvent 13\n"
            "DocumentEvent 6\n"
            "StartPage\n"
            "BitBlt 0000 5,5,15,9 clip trivial brush -\n"
            "DocumentEvent 7\n"
            "SendPage\n"
            "DocumentEvent 11\n"
            "Escape 19 5\n"
            "DocumentEvent 3\n"
            "EnablePDEV landscape\n"
            "CompletePDEV\n"
            "ResetPDEV\n"
            "DisableSurface\n"
            "DisablePDEV\n"
            "EnableSurface\n"
            "DocumentEvent 4\n"
            "DocumentEvent 6\n"
            "StartPage\n"
            "BitBlt 0000 0,0,1,1 clip trivial brush -\n"
            "DocumentEvent 7\n"
            "SendPage\n"
            "DocumentEvent 8\n"
            "EndDoc 0\n"
            "DocumentEvent 12\n"
            "DocumentEvent 10\n"
            "DisableSurface\n"
            "DisablePDEV\n"
            "DisableDriver\n");
  EXPECT_EQ(spooler_, "job portrait\npage\nend page\npage\nend page\nend job\n");
}

// Each band gets the page's calls that reach it, moved to the band's origin and clipped to it.
TEST_F(PrinterDcTest, ABandedSurfaceGetsThePageBandByBand) {
  HDC dc = Create(kBanding);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Bands", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_TRUE(PatBlt(dc, 0, 8, 40, 5, BLACKNESS));  // rows 8 to 12 cross the first band's end
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_EQ(Page(), Rows(8, std::string(40, '.')) + Rows(5, std::string(40, '#')) + Rows(17, std::string(40, '.')));
  EndDoc(dc);
  DeleteDC(dc);
  std::string calls = Calls();
  EXPECT_NE(calls.find("DocumentEvent 6\n"
                       "DocumentEvent 7\n"
                       "StartBanding\n"
                       "BitBlt 0000 0,8,40,13 clip 0,8,40,10 brush -\n"
                       "NextBand 10\n"
                       "BitBlt 0000 0,-2,40,3 clip 0,0,40,3 brush -\n"
                       "NextBand 20\n"
                       "NextBand end\n"
                       "DocumentEvent 8\n"),
            std::string::npos)
      << calls;
  EXPECT_EQ(calls.find("StartPage"), std::string::npos);
  EXPECT_EQ(calls.find("SendPage"), std::string::npos);
}

// A drawing call reaches the hook the surface asks for; a driver that hooks
// nothing gets the page GDI drew, copied by the engine.
TEST_F(PrinterDcTest, ThePageTakesTheHookTheSurfaceAsksFor) {
  struct Case {
    int flags;
    const char* transfer;
  } cases[] = {{0, "StartPage\nBitBlt 0000 38,0,40,30 clip trivial brush -\nDocumentEvent 7\nSendPage\n"},
               {kHookBitBltOnly, "StartPage\nBitBlt 0000 38,0,40,30 clip trivial brush -\nDocumentEvent 7\nSendPage\n"},
               {kBitmapSurface, "StartPage\nDocumentEvent 7\nSendPage\n"}};
  for (const Case& c : cases) {
    HDC dc = Create(c.flags);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Hooks", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(PatBlt(dc, 38, 0, 2, 30, BLACKNESS));
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_EQ(Page(), Rows(30, std::string(38, '.') + "##")) << c.flags;
    std::string calls = Calls();
    EXPECT_NE(calls.find(c.transfer), std::string::npos) << calls;
    EndDoc(dc);
    DeleteDC(dc);
  }
}

// A page of a line, a hatched rectangle, a path, a bitmap and text, drawn on a DC of the test driver.
void DrawDocumentPage(HDC dc) {
  MoveToEx(dc, 2, 6, nullptr);
  LineTo(dc, 30, 6);
  HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
  HGDIOBJ brush = SelectObject(dc, hatch);
  SetBkMode(dc, TRANSPARENT);  // the line shows between the hatch's lines
  Rectangle(dc, 4, 4, 13, 13);
  SelectObject(dc, GetStockObject(GRAY_BRUSH));
  POINT triangle[] = {{20, 4}, {28, 12}, {20, 12}};
  Polygon(dc, triangle, 3);
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  DeleteObject(hatch);
  BeginPath(dc);
  MoveToEx(dc, 30, 4, nullptr);
  LineTo(dc, 36, 10);
  LineTo(dc, 30, 10);
  CloseFigure(dc);
  EndPath(dc);
  StrokePath(dc);

  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const BYTE pixels[] = {0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0};
  StretchDIBits(dc, 2, 16, 4, 4, 0, 0, 2, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(dc, 8, 16, 2, 2, 0, 0, 2, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
  SetPixel(dc, 38, 28, RGB(0, 0, 0));

  HFONT font = CreateFontW(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Liberation Sans");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  IntersectClipRect(dc, 0, 0, 40, 24);
  TextOutW(dc, 14, 16, u"Hi", 2);
  SelectObject(dc, old);
  DeleteObject(font);
}

// Each drawing call reaches its hook with the operation, brush and clip
// Windows gives it; the hatch brush is realised by the driver. Banded, each
// band gets the calls again; a driver that hooks nothing gets the same page drawn by GDI.
TEST_F(PrinterDcTest, DrawingCallsReachTheDriversHooks) {
  std::string unbanded;
  for (int flags : {kHookDrawing, kHookDrawing | kBanding, kBitmapSurface}) {
    HDC dc = Create(flags);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Drawn", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    DrawDocumentPage(dc);
    ASSERT_GT(EndPage(dc), 0);
    EndDoc(dc);
    DeleteDC(dc);
    std::string calls = Calls();
    // Unbanded, the calls reach the driver as they are made; banded, once the page ends.
    std::size_t from = calls.find(flags & kBanding ? "DocumentEvent 7\n" : "StartPage\n"), to = calls.find("DocumentEvent 8\n");
    ASSERT_NE(to, std::string::npos);
    if (flags == kHookDrawing) {
      EXPECT_EQ(calls.substr(from, to - from),
                "StartPage\n"
                "LineTo 2,6,30,6 0D0D clip trivial brush solid 0\n"
                "RealizeBrush hatch 4 8x8 colours 0/255\n"
                "BitBlt AAF0 4,4,12,12 clip trivial brush pattern\n"
                "FillPath 0D0D 320,64,448,192 clip trivial brush solid 128\n"
                "StrokePath 0D0D cosmetic 480,64,576,160 clip trivial brush solid 0\n"
                "StretchBlt 2,16,6,20 from 0,0,2,2 mode 1 clip trivial\n"
                "BitBlt CCCC 8,16,10,18 source 2x2 at 0,0 clip trivial brush -\n"
                "BitBlt F0F0 38,28,39,29 clip trivial brush solid 0\n"
                "TextOut 2 glyphs 0D0D clip 14,18,22,24 brush solid 0\n"
                "DocumentEvent 7\n"
                "SendPage\n");
      unbanded = Page();
      // The transparent hatch leaves the line showing between its own lines (row 6).
      EXPECT_EQ(unbanded.substr(4 * 41, 3 * 41),
                "....########........?.........#.........\n"
                "....#...............??........##........\n"
                "..##################???########.#.......\n");
      continue;
    }
    if (flags == kBitmapSurface) {
      EXPECT_EQ(calls.substr(from, to - from), "StartPage\nDocumentEvent 7\nSendPage\n");
      EXPECT_EQ(Page(), unbanded);
      continue;
    }
    // Bands of 10 rows: each gets the calls that reach it, moved by its origin.
    EXPECT_EQ(calls.substr(from, to - from),
              "DocumentEvent 7\n"
              "StartBanding\n"
              "LineTo 2,6,30,6 0D0D clip trivial brush solid 0\n"
              "RealizeBrush hatch 4 8x8 colours 0/255\n"
              "BitBlt AAF0 4,4,12,12 clip 4,4,12,10 brush pattern\n"
              "FillPath 0D0D 320,64,448,192 clip 20,4,29,10 brush solid 128\n"
              "StrokePath 0D0D cosmetic 480,64,576,160 clip 29,3,38,10 brush solid 0\n"
              "NextBand 10\n"
              "RealizeBrush hatch 4 8x8 colours 0/255\n"
              "BitBlt AAF0 4,-6,12,2 clip 4,0,12,2 brush pattern\n"
              "FillPath 0D0D 320,-96,448,32 clip 20,0,29,3 brush solid 128\n"
              "StrokePath 0D0D cosmetic 480,-96,576,0 clip 29,0,38,2 brush solid 0\n"
              "StretchBlt 2,6,6,10 from 0,0,2,2 mode 1 clip trivial\n"
              "BitBlt CCCC 8,6,10,8 source 2x2 at 0,0 clip trivial brush -\n"
              "TextOut 2 glyphs 0D0D clip 14,8,22,10 brush solid 0\n"
              "NextBand 20\n"
              "BitBlt F0F0 38,8,39,9 clip trivial brush solid 0\n"
              "TextOut 2 glyphs 0D0D clip 14,0,22,4 brush solid 0\n"
              "NextBand end\n");
    EXPECT_EQ(Page(), unbanded);
  }
}

// A 1:1 copy from a DIB in the page's own format reaches the driver as the
// caller's rows, read where they lie; any other source is converted first.
TEST_F(PrinterDcTest, AGreyDibInThePagesFormatReachesTheDriverUncopied) {
  struct GreyDib {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  };
  GreyDib grey{{sizeof(BITMAPINFOHEADER), 6, -4, 1, 8, BI_RGB, 0, 0, 0, 0, 0}, {}};
  for (int i = 0; i < 256; ++i) grey.colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  GreyDib inverted = grey;
  for (int i = 0; i < 256; ++i) inverted.colors[i] = grey.colors[255 - i];
  // Row by row: a black pixel at (3, 1) and (4, 2), the rest white (for the inverted palette, the other way round).
  BYTE rows[4][8] = {};
  for (auto& row : rows) std::fill_n(row, 8, BYTE{255});
  rows[1][3] = rows[2][4] = 0;
  struct Case {
    const char* name;
    const GreyDib* dib;
    const char* call;
    const char* drawn;  // rows 1 and 2 of the page from column 10 on, 3 pixels each
  } cases[] = {
      {"grey palette", &grey, "BitBlt CCCC 10,1,13,3 source 6x4 at 2,1 clip trivial brush -\n", ".#.\n..#\n"},
      {"another palette", &inverted, "BitBlt CCCC 10,1,13,3 source 3x2 at 0,0 clip trivial brush -\n", "#.#\n##.\n"},
  };
  for (const Case& c : cases) {
    HDC dc = Create(kHookDrawing);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Grey", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StretchDIBits(dc, 10, 1, 3, 2, 2, 1, 3, 2, rows, reinterpret_cast<const BITMAPINFO*>(c.dib), DIB_RGB_COLORS, SRCCOPY), 2);
    ASSERT_GT(EndPage(dc), 0);
    const std::string page = Page();
    EXPECT_EQ(page.substr(41 + 10, 3) + "\n" + page.substr(2 * 41 + 10, 3) + "\n", c.drawn) << c.name;
    EXPECT_NE(Calls().find("StartPage\n" + std::string(c.call) + "DocumentEvent 7\n"), std::string::npos) << c.name << "\n" << Calls();
    EndDoc(dc);
    DeleteDC(dc);
  }
}

TEST_F(PrinterDcTest, AResetWhoseSurfaceFailsAbandonsTheDocument) {
  HDC dc = Create(kNoLandscapeSurface);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Turned", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  std::vector<BYTE> landscape = Devmode(DMORIENT_LANDSCAPE);
  EXPECT_EQ(ResetDCW(dc, reinterpret_cast<DEVMODEW*>(landscape.data())), nullptr);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(ExtEscape(dc, PASSTHROUGH, 0, nullptr, 0, nullptr), 0);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(spooler_, "job portrait\nabort job\n");
}

TEST_F(PrinterDcTest, AFailedEnableMakesCreationFailCleanly) {
  EXPECT_EQ(Create(kFailEnablePdev), nullptr);
  EXPECT_EQ(Calls(), "DocumentEvent 1\nEnableDriver\nEnablePDEV\nDisableDriver\n");
}

TEST_F(PrinterDcTest, AMissingDriverFailsCreation) {
  configure_(0);
  PrinterSetup setup;
  setup.graphicsDll = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\Missing.dll";
  setup.connection = std::make_unique<RecordingConnection>(&spooler_);
  EXPECT_EQ(CreatePrinterDC(std::move(setup)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(PrinterDcTest, AbortDocCancelsTheJobAndTheDriverSeesIt) {
  HDC dc = Create(0);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Gone", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  DeleteDC(dc);
  std::string calls = Calls();
  EXPECT_NE(calls.find("DocumentEvent 9\nEndDoc 1 aborted\n"), std::string::npos) << calls;
  EXPECT_EQ(spooler_, "job portrait\npage\nabort job\n");
}

TEST_F(PrinterDcTest, DeletingADcInADocumentAbortsIt) {
  HDC dc = Create(0);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Left", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(spooler_, "job portrait\nabort job\n");
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(PrinterDcTest, DocumentCallsOnOtherDcsFail) {
  HDC memory = CreateCompatibleDC(nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"No", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(memory, &doc), SP_ERROR);
  EXPECT_EQ(ExtEscape(memory, PASSTHROUGH, 0, nullptr, 0, nullptr), 0);
  EXPECT_EQ(ResetDCW(memory, nullptr), nullptr);
  DeleteDC(memory);
}

}  // namespace
}  // namespace korla::gdi::printer
