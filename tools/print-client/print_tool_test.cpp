// korla-print run as a person runs it, on a machine with the printer and its
// driver installed through the spooler: each option must reach the printer
// stream, read back with the stream reader.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <thread>

#include "driver/halftone.h"
#include "driver/stream_format.h"
#include "platform/gdi/bmp.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/shell/known_folders.h"
#include "platform/spooler/winspool.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/common_dialogs/dialog_ids.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/person_test_support.h"
#include "platform/user/property_sheet.h"
#include "tools/machine/install_printer.h"
#include "tools/print-client/pdf.h"
#include "tools/stream-reader/stream_reader.h"
#include "tools/testing/tool_process.h"

namespace korla::print {
namespace {

using namespace korla::render;
using korla::testing::RunTool;
namespace automation = korla::automation;
using automation::testing::ClearThenType;
using automation::testing::TypeOver;
using automation::testing::WorkDialog;
using stream_reader::StreamContents;
using stream_reader::StreamPage;

constexpr char kPrinter[] = "KORLA QX-T7730N Series 0000";
constexpr char kOutput[] = "C:\\job.prn";

// A PDF of two pages of 3 x 2 inches (small, so that it renders quickly): page 1
// has a black half-inch square at its top left, page 2 two of them side by side.
constexpr char kTwoPages[] =
    "%PDF-1.4\n"
    "1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
    "2 0 obj <</Type/Pages/Kids[3 0 R 5 0 R]/Count 2>> endobj\n"
    "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 216 144]/Contents 4 0 R>> endobj\n"
    "4 0 obj <</Length 26>> stream\n0 0 0 rg 0 108 36 36 re f\nendstream endobj\n"
    "5 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 216 144]/Contents 6 0 R>> endobj\n"
    "6 0 obj <</Length 42>> stream\n0 0 0 rg 0 108 36 36 re 72 108 36 36 re f\nendstream endobj\n"
    "trailer <</Root 1 0 R>>\n%%EOF\n";

// Where a page's black dots lie, in dots of 600 dpi.
struct Ink {
  std::uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;
  std::uint32_t width() const { return right > left ? right - left : 0; }
  std::uint32_t height() const { return bottom > top ? bottom - top : 0; }
};

Ink InkOf(const StreamPage& page) {
  Ink ink;
  const std::uint32_t rowBytes = (page.dotsAcross + 7) / 8, factor = std::max(page.Item(ITEM_DOT_FACTOR), 1u);
  for (std::uint32_t y = 0; y < page.lines; ++y)
    for (std::uint32_t x = 0; x < rowBytes; ++x) {
      const std::uint8_t bits = page.bits[static_cast<std::size_t>(y) * rowBytes + x];
      if (!bits) continue;
      ink.left = std::min(ink.left, (x * 8 + static_cast<std::uint32_t>(__builtin_clz(bits) - 24)) / factor);
      ink.right = std::max(ink.right, (x * 8 + 8 - static_cast<std::uint32_t>(__builtin_ctz(bits))) / factor);
      ink.top = std::min(ink.top, y);
      ink.bottom = y + 1;
    }
  return ink;
}

// Which page of kTwoPages a printed page is, whatever its scale and orientation:
// the ink of page 2 is three times as long as it is wide.
std::vector<int> PageOrder(const StreamContents& contents) {
  std::vector<int> order;
  for (const StreamPage& page : contents.pages) {
    const Ink ink = InkOf(page);
    order.push_back(std::max(ink.width(), ink.height()) > 2 * std::min(ink.width(), ink.height()) ? 2 : 1);
  }
  return order;
}

class PrintToolTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override { std::ofstream(machine_.root() / "two-pages.pdf", std::ios::binary) << kTwoPages; }

  // The driver and the printer, on a raw TCP/IP port of this machine's loopback.
  void Install(std::uint16_t port) {
    ASSERT_NO_THROW(tools::InstallPrinter({text::Utf8ToUtf16(kPrinter), u"127.0.0.1", port, KORLA_BIN_DIR}));
    // These tests read the printer stream only; the manual-duplex guide that
    // a two-sided job starts would wait for a person, and has tests of its own.
    std::filesystem::remove(machine_.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\Flipwise.exe"));
  }

  std::string Document() const { return (machine_.root() / "two-pages.pdf").string(); }

  korla::testing::ToolResult Print(std::vector<std::string> args) {
    args.insert(args.begin(), {KORLA_BIN_DIR "/korla-print", "--printer", kPrinter});
    return RunTool(args);
  }

  // Runs `tool`, which shows the sheet titled `title` and ends once it is
  // closed, while `person` works the sheet.
  korla::testing::ToolResult WorkSheet(const std::function<korla::testing::ToolResult()>& tool, const std::u16string& title,
                                       const std::function<void(HWND)>& person) {
    korla::testing::ToolResult run;
    std::thread client([&] { run = tool(); });
    HWND sheet = automation::WaitForWindow(nullptr, title.c_str());
    EXPECT_NE(sheet, nullptr) << text::Utf16ToUtf8(title);
    if (sheet && automation::Settle(sheet, automation::HangGuard())) person(sheet);
    // A sheet a failed step left open would keep the tool waiting for ever: close it.
    if (sheet && HasFailure()) automation::ClickCloseBox(sheet);
    client.join();
    return run;
  }

  // Prints the document after `person` has worked the printing preferences
  // sheet, which korla-print shows first.
  korla::testing::ToolResult PrintWithPreferences(const std::function<void(HWND)>& person,
                                                  std::vector<std::string> options = {}) {
    options.insert(options.end(), {"--preferences", "--output", kOutput, Document()});
    return WorkSheet([&] { return Print(options); }, u"KORLA QX-T7730N Series 0000 Printing Preferences", person);
  }

  // The stream written to kOutput.
  StreamContents Output() {
    std::ifstream in(machine_.Host(text::Utf8ToUtf16(kOutput)), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return stream_reader::ReadStream(bytes);
  }
};

// One print of the document with some options, and what the stream must then hold.
struct OptionCase {
  const char* name;
  std::vector<std::string> options;
  std::uint32_t paper = 1, source = 0, dotFactor = 1, copies = 1, media = 1;
  std::vector<int> order = {1, 2};
  int duplexPauses = 0;
  bool turned = false;         // the square no longer at the sheet's top left
  std::uint32_t square = 300;  // the square's side in dots of 600 dpi
};

const OptionCase kOptionCases[] = {
    {.name = "NoOptions", .options = {}},
    {.name = "Quality1200", .options = {"--quality", "1200"}, .dotFactor = 2},
    {.name = "Landscape", .options = {"--landscape"}, .turned = true},
    {.name = "CollatedCopies", .options = {"--copies", "3", "--collate"}, .order = {1, 2, 1, 2, 1, 2}},
    {.name = "UncollatedCopies", .options = {"--copies", "3", "--no-collate"}, .copies = 3},
    {.name = "TwoSided", .options = {"--duplex", "long"}, .duplexPauses = 1},
    {.name = "Scale50", .options = {"--scale", "50"}, .square = 150},
    {.name = "PaperA5", .options = {"--paper", "a5"}, .paper = 11},
    {.name = "LegalByHand", .options = {"--paper", "legal", "--source", "manual"}, .paper = 5, .source = 1},
    {.name = "Media3", .options = {"--media", "3"}, .media = 3},
};

// A case is named by its name in test listings, which stay the same from build to build.
void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

class PrintOptionTest : public PrintToolTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(PrintOptionTest, ReachesThePrinterStream) {
  const OptionCase& c = GetParam();
  Install(9);
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"--output", kOutput, Document()});
  const auto run = Print(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const StreamContents contents = Output();
  EXPECT_EQ(PageOrder(contents), c.order);
  EXPECT_EQ(contents.duplexPauses, c.duplexPauses);
  ASSERT_FALSE(contents.pages.empty());
  const StreamPage& page = contents.pages[0];
  EXPECT_EQ(page.Item(ITEM_PAPER_CODE), c.paper);
  EXPECT_EQ(page.Item(ITEM_SOURCE), c.source);
  EXPECT_EQ(page.Item(ITEM_DOT_FACTOR), c.dotFactor);
  EXPECT_EQ(page.Item(ITEM_COPIES), c.copies);
  EXPECT_EQ(page.Item(ITEM_MEDIA_TYPE), c.media);
  const Ink ink = InkOf(page);
  EXPECT_EQ(ink.top > page.lines / 2 || ink.left > page.dotsAcross / 2, c.turned);
  EXPECT_NEAR(ink.width(), c.square, 4);
  EXPECT_NEAR(ink.height(), c.square, 4);
}

INSTANTIATE_TEST_SUITE_P(Options, PrintOptionTest, ::testing::ValuesIn(kOptionCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// A PDF page printed through the whole path (poppler band by band, GDI, the
// driver's halftoning and its compression on a worker, the stream) is, dot for
// dot, the page rendered whole by poppler in grey and halftoned: text, a rule
// and a glyph line across the renderer's band boundary, grey and
// half-transparent fills and a grey ramp.
TEST_F(PrintToolTest, APrintedPdfPageIsItsGreyRenderingHalftoned) {
  Install(9);
  // 4 x 2.5 inches: 2400 x 1500 pixels at 600 dpi, inside the printable area, so drawn one for one at its top left.
  const std::string content =
      "BT /F1 14 Tf 20 52 Td (Band boundary: Qjgy 0123 fi) Tj ET\n"
      "0.5 w 20 57.12 m 268 57.12 l S\n"
      "0.6 g 20 100 80 40 re f\n"
      "q 150 0 0 30 120 120 cm BI /W 16 /H 1 /CS /G /BPC 8 /F /AHx ID 00112233445566778899AABBCCDDEEFF> EI Q\n"
      "q /Half gs 0 g 60 110 80 40 re f Q\n";
  const std::string pdf =
      "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
      "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 288 180]/Resources<</Font<</F1 5 0 R>>/ExtGState<</Half<</ca 0.5>>>>>>"
      "/Contents 4 0 R>> endobj\n4 0 obj <</Length " + std::to_string(content.size()) + ">> stream\n" + content +
      "endstream endobj\n5 0 obj <</Type/Font/Subtype/Type1/BaseFont/Helvetica>> endobj\ntrailer <</Root 1 0 R>>\n%%EOF\n";
  const std::filesystem::path path = machine_.root() / "reference.pdf";
  std::ofstream(path, std::ios::binary) << pdf;

  const auto run = Print({"--quality", "600", "--output", kOutput, path.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const StreamContents contents = Output();
  ASSERT_EQ(contents.pages.size(), 1u);
  const StreamPage& printed = contents.pages[0];

  std::string error;
  auto document = PdfDocument::Open(path, &error);
  ASSERT_TRUE(document) << error;
  const auto rendered = document->Render(0, 600, &error);
  ASSERT_TRUE(rendered) << error;
  ASSERT_EQ(rendered->width, 2400);
  ASSERT_EQ(rendered->height, 1500);
  const int width = static_cast<int>(printed.dotsAcross), lines = static_cast<int>(printed.lines);
  std::vector<std::uint8_t> sheet(static_cast<std::size_t>(width) * lines, 255);
  for (LONG y = 0; y < rendered->height; ++y) std::copy_n(rendered->Pixel(0, y), rendered->width, sheet.data() + static_cast<std::size_t>(y) * width);
  std::vector<std::uint8_t> bits(HalftoneRowBytes(width, 600) * lines, 0);
  HalftonePage(GreyRaster{sheet.data(), width, lines}, bits, 600);
  ASSERT_EQ(printed.bits.size(), bits.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < bits.size(); ++i) differing += printed.bits[i] != bits[i];
  EXPECT_EQ(differing, 0u);
  // Not a blank page: ink above and below row 1024, where the renderer's first band ends.
  const Ink ink = InkOf(printed);
  EXPECT_LT(ink.top, 1024u);
  EXPECT_GT(ink.bottom, 1024u);
}

// korla-print --preferences shows the driver's sheet in its own process; a
// person on this side answers it.
TEST_F(PrintToolTest, PreferencesShownBeforePrintingDecideTheJob) {
  Install(9);
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::function<void(HWND)> person;
    std::vector<int> order;
    std::uint32_t dotFactor, copies;
    int duplexPauses;
    const char* note;
  };
  const Case cases[] = {
      {"3 collated two-sided copies at 1200 dpi", {},
       [](HWND sheet) {
         EXPECT_TRUE(automation::SetText(sheet, 1019, u"3"));
         EXPECT_TRUE(automation::Check(sheet, 1008, BST_CHECKED));
         EXPECT_TRUE(automation::Click(sheet, 1125));
         EXPECT_TRUE(automation::Click(sheet, 1243));
         EXPECT_TRUE(automation::Click(sheet, IDOK));
       },
       // Collated copies are printed one by one; the fronts of all, then their backs.
       {1, 1, 1, 2, 2, 2}, 2, 1, 1, ""},
      {"Cancel keeps the options given", {"--copies", "2", "--no-collate"},
       [](HWND sheet) {
         EXPECT_EQ(automation::ReadControl(sheet, 1019)->text, u"2");
         EXPECT_TRUE(automation::Click(sheet, 1243));
         EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
       },
       {1, 2}, 1, 2, 0, "printing preferences cancelled"},
      {"4 pages a sheet, landscape", {},
       [](HWND sheet) {
         EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Layout"));
         EXPECT_TRUE(automation::ChooseItem(sheet, 1044, u"4 pages per sheet"));
         EXPECT_TRUE(automation::Click(sheet, 1240));
         EXPECT_TRUE(automation::Click(sheet, IDOK));
       },
       {}, 1, 1, 0, ""},
  };
  for (const Case& c : cases) {
    const auto run = PrintWithPreferences(c.person, c.options);
    ASSERT_EQ(run.status, 0) << c.what << run.err;
    EXPECT_NE(run.out.find(c.note) == std::string::npos && run.err.find(c.note) == std::string::npos, true) << c.what;
    const StreamContents contents = Output();
    if (c.order.empty())  // both pages on one sheet
      EXPECT_EQ(contents.pages.size(), 1u) << c.what;
    else
      EXPECT_EQ(PageOrder(contents), c.order) << c.what;
    EXPECT_EQ(contents.duplexPauses, c.duplexPauses) << c.what;
    ASSERT_FALSE(contents.pages.empty()) << c.what;
    EXPECT_EQ(contents.pages[0].Item(ITEM_DOT_FACTOR), c.dotFactor) << c.what;
    EXPECT_EQ(contents.pages[0].Item(ITEM_COPIES), c.copies) << c.what;
  }
}

// The printers folder's Printing Preferences (korla-machine printing-preferences)
// are what the user's next jobs start from, before the Printing Defaults the
// printer has for every user.
TEST_F(PrintToolTest, PrintingPreferencesOfThePrintersFolderAreWhereJobsStart) {
  Install(9);
  struct Step {
    const char* command;
    const char16_t* title;
    const char16_t* copies;
    std::uint32_t printed;  // the copies korla-print then prints without options
  };
  for (const Step& step : {Step{"printing-preferences", u" Printing Preferences", u"3", 3},
                           Step{"printing-defaults", u" Printing Defaults", u"2", 3}}) {
    const auto shown = WorkSheet([&] { return RunTool({KORLA_BIN_DIR "/korla-machine", step.command, kPrinter}); },
                                 text::Utf8ToUtf16(kPrinter) + step.title, [&](HWND sheet) {
                                   EXPECT_TRUE(automation::SetText(sheet, 1019, step.copies));
                                   EXPECT_TRUE(automation::Click(sheet, IDOK));
                                 });
    ASSERT_EQ(shown.status, 0) << step.command << shown.err;
    ASSERT_EQ(Print({"--output", kOutput, Document()}).status, 0) << step.command;
    const StreamContents contents = Output();
    ASSERT_FALSE(contents.pages.empty()) << step.command;
    EXPECT_EQ(contents.pages[0].Item(ITEM_COPIES), step.printed) << step.command;
  }
}

// A paper and source chosen on the sheet's paper page are what the printer
// is told.
TEST_F(PrintToolTest, ThePaperPageDecidesPaperAndSource) {
  Install(9);
  const auto run = PrintWithPreferences([](HWND sheet) {
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Paper/Quality"));
    EXPECT_TRUE(automation::ChooseItem(sheet, 1404, u"A5"));
    EXPECT_TRUE(automation::ChooseItem(sheet, 1393, u"Manual Feed"));
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  ASSERT_EQ(run.status, 0) << run.err;
  const StreamContents contents = Output();
  ASSERT_EQ(contents.pages.size(), 2u);
  for (const StreamPage& page : contents.pages) {
    EXPECT_EQ(page.Item(ITEM_PAPER_CODE), 11u);
    EXPECT_EQ(page.Item(ITEM_SOURCE), 1u);
  }
}

// A custom paper saved in the preferences' custom paper dialog is printed
// as a custom size.
TEST_F(PrintToolTest, ACustomPaperSavedInThePreferencesIsPrintedAtItsSize) {
  Install(9);
  const auto run = PrintWithPreferences([](HWND sheet) {
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Paper/Quality"));
    WorkDialog(sheet, 1407, u"Custom Paper", [](HWND dialog) {
      EXPECT_TRUE(automation::Click(dialog, 1110));  // millimetres
      ClearThenType(dialog, 1358, u"100.5");
      ClearThenType(dialog, 1442, u"150.3");
      ClearThenType(dialog, 1009, u"Slip");  // leaving the edits took the sizes
      EXPECT_TRUE(automation::Click(dialog, IDOK));  // saves, then ends
    });
    EXPECT_EQ(automation::ReadControl(sheet, 1404)->text, u"Slip(100.5 \u00D7 150.3 mm)");
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  ASSERT_EQ(run.status, 0) << run.err;
  const StreamContents contents = Output();
  ASSERT_FALSE(contents.pages.empty());
  const StreamPage& page = contents.pages[0];
  EXPECT_EQ(page.Item(ITEM_PAPER_CODE), 0u) << "a custom size";
  EXPECT_NEAR(page.Item(ITEM_CUSTOM_WIDTH), 2374, 1);   // 100.5 mm at 600 dpi
  EXPECT_NEAR(page.Item(ITEM_CUSTOM_LENGTH), 3550, 1);  // 150.3 mm
}

// Negative printing chosen in the advanced options inks the page where the
// document leaves it blank.
TEST_F(PrintToolTest, NegativePrintingFromTheAdvancedOptionsInvertsThePage) {
  Install(9);
  const auto run = PrintWithPreferences([](HWND sheet) {
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Layout"));
    WorkDialog(sheet, 1413, u"Advanced Options", [](HWND dialog) {
      EXPECT_TRUE(automation::Click(dialog, 1394));
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  ASSERT_EQ(run.status, 0) << run.err;
  const StreamContents contents = Output();
  ASSERT_FALSE(contents.pages.empty());
  const StreamPage& page = contents.pages[0];
  const Ink ink = InkOf(page);
  EXPECT_GT(ink.width(), page.dotsAcross / 2) << "the blank page is inked";
  EXPECT_GT(ink.height(), page.lines / 2);
}

// The black dots of a page.
std::size_t InkedDots(const StreamPage& page) {
  std::size_t dots = 0;
  for (const std::uint8_t bits : page.bits) dots += static_cast<std::size_t>(__builtin_popcount(bits));
  return dots;
}

// Works the editor a button of the watermark page opens, until it ends.
void WorkWatermarkEditor(HWND sheet, int button, const char16_t* title, const std::function<void(HWND)>& person) {
  EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Watermark"));
  WorkDialog(sheet, button, title, person);
}

// A text watermark and a bitmap watermark made in the preferences' watermark
// editors are printed under the document: the pages carry far more ink than
// the document alone.
TEST_F(PrintToolTest, WatermarksMadeInThePreferencesArePrintedUnderThePages) {
  Install(9);
  ASSERT_EQ(Print({"--output", kOutput, Document()}).status, 0);
  const std::size_t plain = InkedDots(Output().pages.at(0));

  auto run = PrintWithPreferences([](HWND sheet) {
    WorkWatermarkEditor(sheet, 1185, u"New Text Watermark", [](HWND dialog) {
      ClearThenType(dialog, 1218, u"KORLA");
      EXPECT_TRUE(automation::ChooseItem(dialog, 1010, u"288"));
      EXPECT_TRUE(automation::ChooseItem(dialog, 1393, u"Black"));
      ClearThenType(dialog, 1228, u"30");
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t withText = InkedDots(Output().pages.at(0));
  EXPECT_GT(withText, plain * 2) << "the text watermark is printed";

  // Left half black, right half white: stretched over the page, it inks half of it.
  auto surface = gdi::Surface::Make(16, 16, 24, false);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) surface->SetRaw(x, y, x < 8 ? 0x000000 : 0xFFFFFF);
  const std::vector<BYTE> bmp = gdi::WriteBmp(*surface);
  std::filesystem::create_directories(machine_.Host(u"C:\\pics"));
  std::ofstream(machine_.Host(u"C:\\pics\\logo.bmp"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  run = PrintWithPreferences([](HWND sheet) {
    WorkWatermarkEditor(sheet, 1186, u"New Bitmap Watermark", [](HWND dialog) {
      WorkDialog(dialog, 1208, u"Open", [](HWND open) {
        EXPECT_TRUE(automation::SetText(open, cmb13, u"C:\\pics\\logo.bmp"));
        EXPECT_TRUE(automation::Click(open, IDOK));
      });
      ClearThenType(dialog, 1173, u"Logo");
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  ASSERT_EQ(run.status, 0) << run.err;
  const StreamContents contents = Output();
  ASSERT_FALSE(contents.pages.empty());
  const StreamPage& page = contents.pages[0];
  EXPECT_GT(InkedDots(page), static_cast<std::size_t>(page.dotsAcross) * page.lines / 4) << "half the page is inked";
  bool copied = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(machine_.Host(u"C:\\")))
    copied = copied || (entry.path().filename() == "logo.bmp" && entry.path().parent_path().filename() == "Config");
  EXPECT_TRUE(copied) << "the bitmap's copy in the shared Config folder";
}

TEST_F(PrintToolTest, ChoicesThePrinterRefusesAreToldWithWhatIsPrinted) {
  Install(9);
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> words;  // in the note on the error stream
    std::uint16_t item;
    std::uint32_t printed;
  };
  const Case cases[] = {
      {{"--quality", "300"}, {"--quality 300", "600"}, ITEM_DOT_FACTOR, 1},
      {{"--paper", "8"}, {"--paper 8", "no such paper", "Letter"}, ITEM_PAPER_CODE, 1},
      {{"--source", "1"}, {"--source 1", "no such source", "Automatic"}, ITEM_SOURCE, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--output", kOutput, Document()});
    const auto run = Print(args);
    EXPECT_EQ(run.status, 0) << c.options[0] << run.err;
    for (const std::string& word : c.words) EXPECT_NE(run.err.find(word), std::string::npos) << word << " not in: " << run.err;
    const StreamContents contents = Output();
    ASSERT_EQ(contents.pages.size(), 2u) << c.options[0];
    EXPECT_EQ(contents.pages[0].Item(c.item), c.printed) << c.options[0];
  }
}

TEST_F(PrintToolTest, AJobThroughTheRawPortArrivesWithItsOptions) {
  const std::filesystem::path jobs = machine_.root() / "jobs";
  korla::testing::RunningTool port({KORLA_BIN_DIR "/korla-raw-port", "--out", jobs.string(), "--port", "0"});
  const std::string listening = port.ReadLineStartingWith("listening on 127.0.0.1:");
  ASSERT_FALSE(listening.empty());
  Install(static_cast<std::uint16_t>(std::stoi(listening.substr(listening.rfind(':') + 1))));

  const auto run = Print({"--copies", "2", "--no-collate", "--paper", "a4", Document()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("two-pages.pdf\" sent to " + std::string(kPrinter)), std::string::npos) << run.out;
  const std::string job = port.ReadLineStartingWith("job ");
  ASSERT_EQ(job.rfind("job " + (jobs / "job-1.prn").string(), 0), 0u) << job;
  std::ifstream in(jobs / "job-1.prn", std::ios::binary);
  const StreamContents contents = stream_reader::ReadStream(std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}});
  EXPECT_EQ(PageOrder(contents), (std::vector<int>{1, 2}));
  EXPECT_EQ(contents.pages[0].Item(ITEM_COPIES), 2u);
  EXPECT_EQ(contents.pages[0].Item(ITEM_PAPER_CODE), 9u);
}

TEST_F(PrintToolTest, AJobThatDidNotReachThePrinterIsAnError) {
  // A bound port that does not listen refuses connections.
  const int closed = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length), 0);
  Install(ntohs(address.sin_port));

  const auto run = Print({Document()});
  ::close(closed);
  EXPECT_EQ(run.status, 1);
  for (const char* word : {"did not reach", "refused", "stays in the queue"})
    EXPECT_NE(run.err.find(word), std::string::npos) << word << " not in: " << run.err;

  // The job waiting in the queue is named after its document.
  HANDLE printer = nullptr;
  std::u16string name = text::Utf8ToUtf16(kPrinter);
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  BYTE jobs[4096];
  DWORD needed = 0, count = 0;
  ASSERT_TRUE(EnumJobsW(printer, 0, 10, 1, jobs, sizeof jobs, &needed, &count));
  ClosePrinter(printer);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const JOB_INFO_1W*>(jobs)->pDocument), u"two-pages.pdf");
}

// Mistakes a person makes on the command line are named with what is accepted;
// nothing is printed.
TEST_F(PrintToolTest, BadArgumentsAndDocumentsAreNamed) {
  std::ofstream(machine_.root() / "notes.txt") << "not a picture\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> words;  // on the error stream
  } cases[] = {
      {{"--duplex", "sideways"}, 2, {"--duplex sideways", "none", "long", "short"}},
      {{"--paper", "tabloid"}, 2, {"--paper tabloid", "letter", "a4", "executive"}},
      {{"--source", "upper"}, 2, {"--source upper", "auto", "manual"}},
      {{"--copies", "0"}, 2, {"--copies 0", "1 to 999"}},
      {{"--scale"}, 2, {"--scale needs a value"}},
      {{"--bogus"}, 2, {"--bogus", "--help"}},
      {{"one.pdf", "two.pdf"}, 2, {"two.pdf", "one document"}},
      {{(machine_.root() / "notes.txt").string()}, 1, {"notes.txt", "not a PDF, PNG or JPEG file"}},
      {{(machine_.root() / "missing.pdf").string()}, 1, {"missing.pdf", "no such file"}},
  };
  for (const Case& c : cases) {
    const auto run = Print(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    for (const std::string& word : c.words) EXPECT_NE(run.err.find(word), std::string::npos) << word << " not in: " << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(text::Utf8ToUtf16(kOutput))));
}

TEST_F(PrintToolTest, HelpSaysWhatEachOptionDoes) {
  const auto run = RunTool({KORLA_BIN_DIR "/korla-print", "--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--printer", "--copies", "--collate", "--no-collate", "--duplex", "--landscape", "--paper", "--source",
                             "--quality", "--scale", "--media", "--name", "--output"})
    EXPECT_NE(run.out.find(std::string("  ") + option), std::string::npos) << option;
}

TEST_F(PrintToolTest, TheMainScriptRefusesAMissingDocument) {
  const auto run = RunTool({"/bin/bash", KORLA_SOURCE_DIR "/scripts/main.sh", (machine_.root() / "missing.pdf").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("missing.pdf: no such readable file"), std::string::npos) << run.err;
}


// Favorites live in the user's settings file: a sheet in one process saves
// one, a sheet in the next process finds it, replaces it and deletes it.
class FavoritesAcrossProcessesTest : public PrintToolTest {
 protected:
  std::filesystem::path SettingsFile() {
    WCHAR appData[MAX_PATH] = {};
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData), S_OK);
    return *machine::MapPath(std::u16string(appData) + u"\\KORLA\\KVT30\\KVT30settings.dat");
  }

  // Clicks Save and answers the question about the existing name.
  static void SaveOverExisting(HWND sheet, int answer) {
    EXPECT_EQ(automation::testing::AnswerBoxOf([sheet] { EXPECT_TRUE(automation::Click(sheet, kSave)); }, u"Warning", answer),
              u"A favorite of this name exists. Replace it?");
  }

  static std::vector<std::u16string> Favorites(HWND sheet) { return automation::ReadControl(sheet, kFavorites)->items; }

  static constexpr int kFavorites = 1009, kSave = 1181, kDelete = 1182, kCopies = 1019, kCollate = 1008;
};

TEST_F(FavoritesAcrossProcessesTest, ASavedFavoriteIsFoundReplacedAndDeletedByTheNextSheet) {
  Install(9);
  ASSERT_FALSE(std::filesystem::exists(SettingsFile())) << "first use: no settings file";
  auto run = PrintWithPreferences([](HWND sheet) {
    EXPECT_EQ(Favorites(sheet), std::vector<std::u16string>{u"Default Settings"});
    TypeOver(sheet, kCopies, u"2");
    EXPECT_TRUE(automation::Check(sheet, kCollate, BST_CHECKED));
    TypeOver(sheet, kFavorites, u"Memo");
    EXPECT_TRUE(automation::Click(sheet, kSave));
    EXPECT_EQ(Favorites(sheet), (std::vector<std::u16string>{u"Default Settings", u"Memo"}));
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(SettingsFile()));

  run = PrintWithPreferences([](HWND sheet) {
    EXPECT_EQ(Favorites(sheet), (std::vector<std::u16string>{u"Default Settings", u"Memo"}));
    EXPECT_TRUE(automation::ChooseItem(sheet, kFavorites, u"Memo"));
    EXPECT_EQ(automation::ReadControl(sheet, kCopies)->text, u"2");
    EXPECT_EQ(automation::ReadControl(sheet, kCollate)->check, BST_CHECKED);
    TypeOver(sheet, kCopies, u"3");
    EXPECT_TRUE(automation::Check(sheet, kCollate, BST_UNCHECKED));
    EXPECT_EQ(automation::ReadControl(sheet, kFavorites)->text, u"Untitled") << "a copy change";
    TypeOver(sheet, kFavorites, u"Memo");
    SaveOverExisting(sheet, IDNO);
    SaveOverExisting(sheet, IDYES);
    EXPECT_EQ(Favorites(sheet), (std::vector<std::u16string>{u"Default Settings", u"Memo"}));
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Output().pages[0].Item(ITEM_COPIES), 3u) << "the replaced favorite's copies, not collated";

  run = PrintWithPreferences([](HWND sheet) {
    EXPECT_TRUE(automation::ChooseItem(sheet, kFavorites, u"Memo"));
    EXPECT_EQ(automation::ReadControl(sheet, kCopies)->text, u"3") << "the replaced favorite";
    EXPECT_EQ(automation::ReadControl(sheet, kCollate)->check, BST_UNCHECKED);
    EXPECT_TRUE(automation::Click(sheet, kDelete));
    EXPECT_EQ(Favorites(sheet), std::vector<std::u16string>{u"Default Settings"});
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
  run = PrintWithPreferences([](HWND sheet) {
    EXPECT_EQ(Favorites(sheet), std::vector<std::u16string>{u"Default Settings"}) << "deleted for good";
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
}

}  // namespace
}  // namespace korla::print
