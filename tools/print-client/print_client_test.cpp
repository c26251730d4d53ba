#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <goo/GooString.h>
#include <jpeglib.h>
#include <png.h>
#include <splash/Splash.h>
#include <splash/SplashBitmap.h>
#include <zlib.h>

#include "platform/testing/temp_machine.h"
#include "tools/print-client/document.h"
#include "tools/print-client/glyph_cache.h"

// The glyph bitmaps FreeType has rendered in this process: poppler makes each
// glyph it draws so, and its calls come to this definition first, which
// counts each and hands it on to FreeType's.
static int glyphsRendered = 0;
extern "C" FT_Error FT_Render_Glyph(FT_GlyphSlot slot, FT_Render_Mode mode) {
  using Render = FT_Error (*)(FT_GlyphSlot, FT_Render_Mode);
  static const auto render = reinterpret_cast<Render>(dlsym(RTLD_NEXT, "FT_Render_Glyph"));
  ++glyphsRendered;
  return render(slot, mode);
}

namespace korla::print {
namespace {

// The most memory this process has held so far.
long PeakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class PrintClientTest : public korla::testing::MachineTest {
 protected:
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = machine_.root() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A 4 x 2 picture: the left half black, the right half white.
  std::filesystem::path Png() {
    std::filesystem::path path = machine_.root() / "half.png";
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 4;
    png.height = 2;
    png.format = PNG_FORMAT_GRAY;
    const BYTE pixels[8] = {0, 0, 255, 255, 0, 0, 255, 255};
    EXPECT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels, 4, nullptr));
    return path;
  }
  std::filesystem::path Jpeg(bool progressive = false) {
    std::filesystem::path path = machine_.root() / (progressive ? "half-progressive.jpg" : "half.jpg");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = 16;
    info.image_height = 8;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    BYTE row[16];
    for (int x = 0; x < 16; ++x) row[x] = x < 8 ? 0 : 255;
    while (info.next_scanline < info.image_height) {
      JSAMPROW rows[1] = {row};
      jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return path;
  }
  // Poppler's own grey output with the renderer's settings (no anti-aliasing
  // of shapes or glyphs, no hinting), started on `document`: its fonts are its own.
  static std::unique_ptr<SplashOutputDev> PopplersOutput(PDFDoc& document) {
    SplashColor white{255, 255, 255, 255};
    auto output = std::make_unique<SplashOutputDev>(splashModeMono8, 4, false, white, true);
    output->setFontAntialias(false);
    output->setFreeTypeHinting(false, false);
    output->setVectorAntialias(false);
    output->startDoc(&document);
    return output;
  }
};

TEST_F(PrintClientTest, PicturesDecodeToBgrRows) {
  std::string error;
  auto png = ReadImage(Png(), &error);
  ASSERT_TRUE(png) << error;
  EXPECT_EQ(png->width, 4);
  EXPECT_EQ(png->stride(), 12);
  EXPECT_EQ(png->Pixel(1, 1)[0], 0);
  EXPECT_EQ(png->Pixel(3, 1)[2], 255);
  auto jpeg = ReadImage(Jpeg(), &error);
  ASSERT_TRUE(jpeg) << error;
  EXPECT_EQ(jpeg->height, 8);
  EXPECT_LT(jpeg->Pixel(2, 4)[1], 16);
  EXPECT_GT(jpeg->Pixel(13, 4)[1], 240);
}

TEST_F(PrintClientTest, MalformedPicturesAreErrors) {
  std::string png = Read(Png()), jpeg = Read(Jpeg()), progressive = Read(Jpeg(true));
  // A progressive JPEG whose frame header claims 65000 x 65000 pixels: its decoder would
  // allocate the coefficients of the whole picture once decoding starts.
  const std::size_t frame = progressive.find("\xFF\xC2");
  ASSERT_NE(frame, std::string::npos);
  std::string hugeJpeg = progressive;
  hugeJpeg.replace(frame + 5, 4, std::string("\xFD\xE8\xFD\xE8", 4));
  // A PNG whose header claims 100000 x 100000 pixels, with its checksum put right.
  std::string huge = png;
  for (int i : {16, 20}) huge.replace(i, 4, std::string("\x00\x01\x86\xA0", 4));
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.png", ""},
      {"text.png", "hello, printer"},
      {"short.png", png.substr(0, 8)},
      {"cut.png", png.substr(0, png.size() / 2)},
      {"huge.png", huge},
      {"cut.jpg", jpeg.substr(0, jpeg.size() / 2)},
      {"header.jpg", jpeg.substr(0, 20)},
      {"garbage.jpg", std::string("\xFF\xD8\xFF\xC0", 4) + std::string(64, '\x7F')},
      {"huge.jpg", hugeJpeg},
  };
  for (const Case& c : cases) {
    std::string error;
    const long before = PeakMemoryKb();
    EXPECT_FALSE(ReadImage(Write(c.name, c.bytes), &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    // Refused before anything of the claimed size was allocated.
    EXPECT_LT(PeakMemoryKb() - before, 64 * 1024) << c.name;
  }
}

TEST_F(PrintClientTest, PdfPagesRenderAndBadFilesAreErrors) {
  std::string pdf =
      "%PDF-1.4\n"
      "1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
      "2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
      "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 72 36]/Resources<</ExtGState<</Half<</ca 0.5>>>>>>/Contents 4 0 R>> endobj\n"
      "4 0 obj <</Length 49>> stream\n0 0 0 rg 0 0 36 36 re f /Half gs 36 0 18 36 re f\nendstream endobj\n"
      "trailer <</Root 1 0 R>>\n%%EOF\n";
  std::string error;
  auto document = PdfDocument::Open(Write("square.pdf", pdf), &error);
  ASSERT_TRUE(document) << error;
  EXPECT_EQ(document->pages(), 1);
  auto page = document->Render(0, 144, &error);
  ASSERT_TRUE(page) << error;
  EXPECT_EQ(page->width, 144);
  EXPECT_EQ(page->height, 72);
  // Black, half-transparent black laid on the white paper as poppler lays it, and the paper.
  EXPECT_EQ(page->Pixel(10, 10)[0], 0);
  EXPECT_EQ(page->Pixel(90, 10)[0], 127);
  EXPECT_EQ(page->Pixel(130, 10)[0], 255);
  EXPECT_FALSE(document->Render(0, 100000, &error));

  EXPECT_FALSE(PdfDocument::Open(Write("text.pdf", "not a pdf at all"), &error));
  EXPECT_FALSE(PdfDocument::Open(Write("cut.pdf", pdf.substr(0, 40)), &error));
  EXPECT_FALSE(PdfDocument::Open(machine_.root() / "missing.pdf", &error));
}

// Text at a printer's resolution, drawn by the renderer (each glyph made once
// into its own glyph cache, and laid on the page by the renderer itself
// where poppler's pipe would do no more than that), band by band and whole,
// is poppler's own rendering of the page, pixel for pixel: in black and grey,
// in the same text state again after a restore, and where poppler's own pipe
// must lay it: half transparent, in a clip that cuts glyphs, turned, through
// a transfer function. (No line stands on a whole row: poppler may place such
// a line a row apart in a band.)
TEST_F(PrintClientTest, TextDrawnByTheRendererIsPopplersRendering) {
  const std::string line = "(ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,;:!?) Tj 0 -13 Td\n";
  const std::string content =
      "BT /F1 13 Tf 6 108.3 Td " + line + line + "/F2 11 Tf 0.4 g " + line + line + "ET\n"
      "q BT /F1 13 Tf 6 56.3 Td " + line + "ET Q BT /F1 13 Tf 6 43.3 Td " + line + "ET\n"
      "q /Half gs BT /F2 11 Tf 6 30.3 Td " + line + "ET Q\n"
      "q 80 0 40 12 re W n BT /F1 13 Tf 6 4.3 Td " + line + "ET Q\n"
      "BT 0.8 0.6 -0.6 0.8 330 20.3 Tm /F1 12 Tf (Turned text) Tj ET\n"
      "q /Invert gs BT /F2 11 Tf 6 17.3 Td 0.2 g " + line + "ET Q\n";
  const std::string pdf =
      "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
      "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 400 120]/Resources<</Font<</F1 5 0 R/F2 6 0 R>>"
      "/ExtGState<</Half<</ca 0.5>>/Invert<</TR<</FunctionType 2/Domain[0 1]/C0[1]/C1[0]/N 1>>>>>>>>/Contents 4 0 R>> endobj\n"
      "4 0 obj <</Length " + std::to_string(content.size()) + ">> stream\n" + content +
      "endstream endobj\n5 0 obj <</Type/Font/Subtype/Type1/BaseFont/Helvetica>> endobj\n"
      "6 0 obj <</Type/Font/Subtype/Type1/BaseFont/Times-Roman>> endobj\ntrailer <</Root 1 0 R>>\n%%EOF\n";
  const std::filesystem::path path = Write("alphabet.pdf", pdf);
  std::string error;
  auto document = PdfDocument::Open(path, &error);
  ASSERT_TRUE(document) << error;

  // Poppler's own rendering, with the settings of the renderer.
  PDFDoc reference(std::make_unique<GooString>(path.string()));
  ASSERT_TRUE(reference.isOk());
  const auto output = PopplersOutput(reference);
  reference.displayPage(output.get(), 1, 600, 600, 0, false, true, false);
  SplashBitmap* expected = output->getBitmap();
  ASSERT_EQ(expected->getWidth(), 3333);
  ASSERT_EQ(expected->getHeight(), 1000);
  auto differing = [expected](LONG top, LONG rows, LONG stride, const BYTE* pixels) {
    int n = 0;
    for (LONG y = 0; y < rows; ++y)
      for (LONG x = 0; x < expected->getWidth(); ++x)
        n += pixels[y * stride + x] != expected->getDataPtr()[(top + y) * expected->getRowSize() + x];
    return n;
  };
  // The text is there: black, grey (0.4), that grey half transparent, the inverted grey (0.2 to 0.8).
  std::map<int, int> greys;
  for (int i = 0; i < expected->getRowSize() * expected->getHeight(); ++i) ++greys[expected->getDataPtr()[i]];
  for (const int grey : {0, 102, 178, 204}) EXPECT_GT(greys[grey], 10000) << "grey " << grey;

  const auto whole = document->Render(0, 600, &error);
  ASSERT_TRUE(whole) << error;
  EXPECT_EQ(differing(0, whole->height, whole->stride(), whole->rows.data()), 0);
  int banded = 0;
  ASSERT_TRUE(document->Render(0, 600, 150, [&](const PdfDocument::Band& band) {
    banded += differing(band.top, band.rows, band.stride, band.pixels);
    return true;
  }, &error)) << error;
  EXPECT_EQ(banded, 0);
}

// A page of the same ten letters over and over, in bands at a printer's
// resolution and again, has each letter's glyph made once: more than poppler's
// own cache keeps of a font at that size, and drawn in every band they reach.
// (Each letter lies at the same fraction of a pixel, three eighths across and
// down: Courier's 7.2-point advance and the 14.4-point lines are whole pixels
// at 600 dpi.)
TEST_F(PrintClientTest, EachGlyphIsMadeOnceAJob) {
  std::string content = "BT /F1 12 Tf 18.045 282.045 Td\n";
  for (int line = 0; line < 19; ++line) content += "(ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ) Tj 0 -14.4 Td\n";
  content += "ET\n";
  const std::string pdf =
      "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
      "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 300 300]/Resources<</Font<</F1 5 0 R>>>>/Contents 4 0 R>> endobj\n"
      "4 0 obj <</Length " + std::to_string(content.size()) + ">> stream\n" + content +
      "endstream endobj\n5 0 obj <</Type/Font/Subtype/Type1/BaseFont/Courier>> endobj\ntrailer <</Root 1 0 R>>\n%%EOF\n";
  std::string error;
  auto document = PdfDocument::Open(Write("letters.pdf", pdf), &error);
  ASSERT_TRUE(document) << error;
  for (int round = 0; round < 2; ++round) {
    const int before = glyphsRendered;
    std::size_t inked = 0;
    ASSERT_TRUE(document->Render(0, 600, 256, [&](const PdfDocument::Band& band) {
      for (const PdfDocument::Ink ink : band.ink) inked += ink.left < ink.right;
      return true;
    }, &error)) << error;
    EXPECT_GE(inked, 19u * 50) << "round " << round;  // the lines of text are drawn
    // Ten letters and the space, made for the first rendering; none for the second.
    EXPECT_LE(glyphsRendered - before, round == 0 ? 11 : 0) << "round " << round;
  }
  EXPECT_GT(glyphsRendered, 0);  // poppler's glyphs are counted
}

// The glyph cache holds no more than it was given, dropping the glyphs used
// longest ago, and keeps no glyph larger than a sixteenth of that.
TEST_F(PrintClientTest, TheGlyphCacheKeepsToItsSize) {
  // Page 1 in Helvetica at 20 points, page 2 at 150.
  std::string pdf = "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n2 0 obj <</Type/Pages/Kids[3 0 R 4 0 R]/Count 2>> endobj\n";
  for (int page = 0; page < 2; ++page) {
    const std::string content = std::string("BT /F1 ") + (page == 0 ? "20" : "150") + " Tf 10 10 Td (A) Tj ET\n";
    pdf += std::to_string(3 + page) + " 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Resources<</Font<</F1 7 0 R>>>>/Contents " +
           std::to_string(5 + page) + " 0 R>> endobj\n" + std::to_string(5 + page) + " 0 obj <</Length " + std::to_string(content.size()) +
           ">> stream\n" + content + "endstream endobj\n";
  }
  pdf += "7 0 obj <</Type/Font/Subtype/Type1/BaseFont/Helvetica>> endobj\ntrailer <</Root 1 0 R>>\n%%EOF\n";
  // Poppler's fonts of the two pages at 600 dpi, as the renderer has them
  // made (with poppler's settings, which an open document holds).
  const std::filesystem::path path = Write("sizes.pdf", pdf);
  std::string error;
  const auto settings = PdfDocument::Open(path, &error);
  ASSERT_TRUE(settings) << error;
  PDFDoc document(std::make_unique<GooString>(path.string()));
  ASSERT_TRUE(document.isOk());
  const auto output = PopplersOutput(document);
  document.displayPage(output.get(), 1, 600, 600, 0, false, true, false);
  SplashFont* small = output->getCurrentFont();
  document.displayPage(output.get(), 2, 600, 600, 0, false, true, false);
  SplashFont* large = output->getCurrentFont();
  ASSERT_TRUE(small && large && small != large);
  SplashClip& page = *output->getSplash()->getClip();

  constexpr std::size_t kSize = 64 * 1024;
  GlyphCache cache(kSize);
  const auto key = [](double size, int code) { return GlyphKey{FontKey{Ref{7, 0}, {1, 0, 0, 1}, size, 1, {1, 0, 0, 1}}, code, 0, 0}; };
  // A 150-point glyph at 600 dpi takes some 100 KiB: poppler draws it.
  cache.Keep(key(150, 'W'), *large, 800, 800, page);
  ASSERT_TRUE(cache.Find(key(150, 'W')));
  EXPECT_EQ(*cache.Find(key(150, 'W')), nullptr);
  // 20-point glyphs, 2 KiB or so each, more than fit: "A" is used again
  // before each is made, "B" never.
  const std::string codes = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (const char code : codes) {
    EXPECT_TRUE(code == 'A' || cache.Find(key(20, 'A'))) << code;
    cache.Keep(key(20, code), *small, 800, 800, page);
    EXPECT_LE(cache.bytes(), kSize) << code;
  }
  for (const char code : {'A', '9'}) {
    const auto glyph = cache.Find(key(20, code));
    ASSERT_TRUE(glyph && *glyph) << code;
    EXPECT_GT((*glyph)->w * (*glyph)->h, 50 * 50) << code;  // a 20-point glyph at 600 dpi
  }
  EXPECT_FALSE(cache.Find(key(20, 'B')));
}

// Draws a document page into a 24-bit page of 612 x 792 pixels (a letter page at 72 dpi), white unless told.
class Page {
 public:
  explicit Page(DWORD fill = WHITENESS) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 612, -792, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    PatBlt(dc_, 0, 0, 612, 792, fill);
  }
  ~Page() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // Pixels darker than mid grey in a box.
  int Dark(int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += static_cast<const BYTE*>(bits_)[y * 1836 + x * 3 + 1] < 128;
    return n;
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  void* bits_ = nullptr;
};

TEST_F(PrintClientTest, TheTestDocumentDrawsTextShapesRampAndPicture) {
  auto document = TestDocument();
  ASSERT_EQ(document->pages(), 2);
  std::string error;
  Page first, second;
  ASSERT_TRUE(document->DrawPage(first.dc(), 0, SIZE{612, 792}, 72, &error));
  EXPECT_GT(first.Dark(36, 36, 400, 70), 100);    // the title
  EXPECT_GT(first.Dark(36, 230, 500, 400), 500);  // hatched shapes
  EXPECT_EQ(first.Dark(0, 700, 612, 792), 0);     // the foot of the page stays white
  ASSERT_TRUE(document->DrawPage(second.dc(), 1, SIZE{612, 792}, 72, &error));
  EXPECT_EQ(second.Dark(40, 40, 60, 70), 20 * 30);  // the black end of the grey steps
  EXPECT_EQ(second.Dark(550, 40, 570, 70), 0);      // the white end
  EXPECT_GT(second.Dark(36, 200, 576, 750), 1000);  // the picture's hills
}

// Each drawing shows its own page, in order, out of order and again, whatever
// the renderer kept from the page before.
TEST_F(PrintClientTest, PdfPagesComeInTheOrderAskedFor) {
  // Page i of 3 (72 x 36 points) is black in its i-th third.
  std::string pdf = "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n2 0 obj <</Type/Pages/Kids[3 0 R 4 0 R 5 0 R]/Count 3>> endobj\n";
  for (int i = 0; i < 3; ++i)
    pdf += std::to_string(3 + i) + " 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 72 36]/Contents " + std::to_string(6 + i) + " 0 R>> endobj\n";
  for (int i = 0; i < 3; ++i) {
    std::string content = "0 0 0 rg " + std::to_string(24 * i) + " 0 24 36 re f\n";
    pdf += std::to_string(6 + i) + " 0 obj <</Length " + std::to_string(content.size()) + ">> stream\n" + content + "endstream endobj\n";
  }
  pdf += "trailer <</Root 1 0 R>>\n%%EOF\n";
  std::string error;
  auto opened = PdfDocument::Open(Write("thirds.pdf", pdf), &error);
  ASSERT_TRUE(opened) << error;
  auto document = PdfPages(std::move(opened));
  ASSERT_EQ(document->pages(), 3);
  // In its own size at 72 dpi: 72 x 36 at the top left, each third 24 wide.
  for (int index : {0, 1, 2, 1, 0, 2, 2}) {
    Page page;
    ASSERT_TRUE(document->DrawPage(page.dc(), index, SIZE{612, 792}, 72, &error)) << error;
    for (int third = 0; third < 3; ++third)
      EXPECT_EQ(page.Dark(24 * third + 2, 2, 24 * third + 22, 34) > 0, third == index) << "page " << index << ", third " << third;
  }
}

// Poppler's rows reach GDI only where something covers the paper: each band
// says where in each row that may be, and runs of such rows (bridging short
// gaps) are drawn across those columns; bare paper is left as it was.
TEST_F(PrintClientTest, OnlyRowsWithInkReachGdi) {
  // 72 x 300 points: a black box near the top, and a grey one and a black one side by side near the foot.
  const std::string content = "0 g 40 260 20 30 re f 0.5 g 40 10 10 20 re f 0 g 60 20 5 5 re f\n";
  const std::string pdf = "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
                          "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 72 300]/Contents 4 0 R>> endobj\n4 0 obj <</Length " +
                          std::to_string(content.size()) + ">> stream\n" + content + "endstream endobj\ntrailer <</Root 1 0 R>>\n%%EOF\n";
  std::string error;
  auto opened = PdfDocument::Open(Write("boxes.pdf", pdf), &error);
  ASSERT_TRUE(opened) << error;
  // Every pixel but white lies inside its row's span; white rows have none.
  int inkedRows = 0;
  ASSERT_TRUE(opened->Render(0, 72, 100, [&](const PdfDocument::Band& band) {
    EXPECT_EQ(band.ink.size(), static_cast<std::size_t>(band.rows));
    for (LONG y = 0; y < band.rows; ++y) {
      const PdfDocument::Ink ink = band.ink[y];
      inkedRows += ink.left < ink.right;
      for (LONG x = 0; x < band.width; ++x) {
        if (band.pixels[y * band.stride + x] != 255) {
          EXPECT_TRUE(x >= ink.left && x < ink.right) << "row " << band.top + y << " column " << x;
        }
      }
    }
    return true;
  }, &error)) << error;
  EXPECT_EQ(inkedRows, 30 + 20);

  auto document = PdfPages(std::move(opened));
  Page page(BLACKNESS);
  ASSERT_TRUE(document->DrawPage(page.dc(), 0, SIZE{612, 792}, 72, &error)) << error;
  EXPECT_EQ(page.Dark(40, 10, 60, 40), 20 * 30);   // the top box
  EXPECT_EQ(page.Dark(40, 270, 50, 290), 0);       // the grey box, lighter than mid grey
  EXPECT_EQ(page.Dark(60, 275, 65, 280), 5 * 5);   // the small black box
  EXPECT_EQ(page.Dark(51, 270, 59, 290), 0);       // paper between the boxes, in their rows
  EXPECT_EQ(page.Dark(0, 60, 72, 250), 72 * 190);  // paper in rows without ink: not drawn
  EXPECT_EQ(page.Dark(0, 10, 30, 40), 30 * 30);    // paper well left of the top box: not drawn
}

TEST_F(PrintClientTest, PicturesAreFittedToThePage) {
  std::string error;
  auto image = ReadImage(Png(), &error);
  ASSERT_TRUE(image);
  auto document = ImageDocument(std::move(*image));
  Page page;
  ASSERT_TRUE(document->DrawPage(page.dc(), 0, SIZE{612, 792}, 72, &error));
  // 4 x 2 fitted to 612 wide: 612 x 306, centred from row 243.
  EXPECT_EQ(page.Dark(0, 243, 306, 549), 306 * 306);
  EXPECT_EQ(page.Dark(306, 243, 612, 549), 0);
  EXPECT_EQ(page.Dark(0, 0, 612, 240), 0);
}

}  // namespace
}  // namespace korla::print
