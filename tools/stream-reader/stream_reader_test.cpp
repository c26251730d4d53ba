/*
 * Tests for the stream reader. Each job is built through the driver's stream writer (job header,
 * then header, image and trailer for each page, then job end), from halftoned test patterns or
 * random bits. The tests read it back and check page fields, decoded bits, job header and duplex
 * pause counts, and PNG output. Corruption tests change bytes at offsets computed from fixed
 * record lengths and expect a StreamError at one exact offset. Size tests rewrite the page items
 * and both JBIG headers together, so the reader sees a consistent but oversized page.
 */
#include "tools/stream-reader/stream_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <functional>
#include <random>

#include "driver/halftone.h"
#include "driver/jbig_encoder.h"
#include "driver/stream_format.h"
#include "driver/testing/capture_sink.h"
#include "tools/stream-reader/page_png.h"

namespace korla::stream_reader {
namespace {

using namespace korla::render;
using Bytes = std::vector<std::uint8_t>;

// Paper, source and density codes are fixed. Only the image size and the 1200 mode vary, and that
// mode doubles the dots across each line.
PageParameters Page(std::uint16_t pixels, std::uint16_t lines, bool mode1200) {
  PageParameters page;
  page.paperCode = 9;
  page.source = 2;
  page.pixelsPerLine = pixels;
  page.lines = lines;
  page.paperWidth = 4960;
  page.paperLength = 7015;
  page.densityCode = 2;
  page.mode1200 = mode1200;
  return page;
}

// A whole job of one page per entry, written through the stream writer.
Bytes WriteJob(const std::vector<std::pair<PageParameters, Bytes>>& pages) {
  render::testing::CaptureSink sink;
  EXPECT_TRUE(WriteJobHeader(sink));
  // Binding by value gives each page its own copy of the bits to hand to WritePageImage, so the
  // caller's vector stays intact for comparison.
  for (auto [page, bits] : pages) {
    EXPECT_TRUE(WritePageHeader(sink, page));
    // The width in dots is the pixels times the dot factor; for example, 256 pixels in the 1200
    // mode give 512 dots, which is what the first test expects in dotsAcross.
    EXPECT_TRUE(WritePageImage(sink, {page.pixelsPerLine * (page.mode1200 ? 2u : 1u), page.lines, bits}));
    EXPECT_TRUE(WritePageTrailer(sink));
  }
  EXPECT_TRUE(WriteJobEnd(sink));
  return sink.Stream();
}

// A test pattern: a grey ramp across the top half, a black frame and a white
// field with a grey bar in the bottom half.
Bytes TestPattern(int width, int height) {
  Bytes pixels(width * height, 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t& p = pixels[y * width + x];
      // Maps x from 0 to width - 1 onto 0 to 255; for width 256 the grey level equals x. A width
      // of 1 would divide by zero.
      if (y < height / 2) p = static_cast<std::uint8_t>(x * 255 / (width - 1));
      else if (x < 4 || x >= width - 4 || y >= height - 4) p = 0;
      else if (y > height * 3 / 4 && x > width / 3 && x < width * 2 / 3) p = 96;
    }
  }
  return pixels;
}

Bytes Halftoned(const Bytes& grey, int width, int height, int quality) {
  // In the 1200 mode a halftoned row covers twice the dots, as the PNG test's rowBytes of 32 *
  // factor / 8 shows.
  Bytes bits(HalftoneRowBytes(width, quality) * height, 0);
  HalftonePage({const_cast<std::uint8_t*>(grey.data()), width, height}, bits, quality);
  return bits;
}

TEST(StreamReaderTest, AKnownPageDecodesToItsHalftonedImage) {
  for (const int quality : {600, 1200}) {
    const Bytes bits = Halftoned(TestPattern(256, 96), 256, 96, quality);
    const PageParameters page = Page(256, 96, quality == 1200);
    const StreamContents contents = ReadStream(WriteJob({{page, bits}}));
    EXPECT_EQ(contents.jobHeaders, 1);
    ASSERT_EQ(contents.pages.size(), 1u);
    const StreamPage& read = contents.pages[0];
    // The job header is 141 bytes, so the first page record starts right after it.
    EXPECT_EQ(read.offset, 141u);
    EXPECT_EQ(read.dotsAcross, quality == 1200 ? 512u : 256u);
    EXPECT_EQ(read.lines, 96u);
    // Fourteen 12-byte items plus a 16-byte record header make the 184-byte page record used for
    // the offsets below.
    EXPECT_EQ(read.items.size(), 14u);
    EXPECT_EQ(read.Item(ITEM_DOT_FACTOR), quality == 1200 ? 2u : 1u);
    EXPECT_EQ(read.Item(ITEM_DENSITY), 2u);
    EXPECT_EQ(read.bits, bits);
  }
}

TEST(StreamReaderTest, ANoisePageLargerThanItsBitsComesThroughWhole) {
  // 1024 / 8 = 128 bytes a row times 512 rows gives 65536 random bytes. Random bits do not
  // compress, so their JBIG encoding comes out longer than the raw bits, as the assertion below
  // checks.
  Bytes bits(std::size_t{1024} / 8 * 512);
  std::mt19937 random(3);
  for (auto& b : bits) b = static_cast<std::uint8_t>(random());
  // The encoder is given a copy, so `bits` stays as written for the final comparison.
  Bytes copy = bits;
  const std::size_t jbigLength = EncodeJbig(1024, 512, copy).size();
  ASSERT_GT(jbigLength, bits.size());

  const StreamContents contents = ReadStream(WriteJob({{Page(1024, 512, false), bits}}));
  ASSERT_EQ(contents.pages.size(), 1u);
  EXPECT_EQ(contents.pages[0].jbigBytes, jbigLength);
  // One data record for each full chunk plus one more, e.g. 2.5 chunks of JBIG data give 3
  // records.
  EXPECT_EQ(contents.pages[0].dataRecords, jbigLength / kJbigChunkSize + 1);
  EXPECT_EQ(contents.pages[0].bits, bits);
}

// The decoder notices damage to the arithmetic-coded data some way after it:
// a fault in the second data record of a page is reported in that record.
TEST(StreamReaderTest, UndecodableDataIsPlacedInItsRecord) {
  Bytes bits(std::size_t{1024} / 8 * 512);
  std::mt19937 random(5);
  for (auto& b : bits) b = static_cast<std::uint8_t>(random());
  Bytes stream = WriteJob({{Page(1024, 512, false), bits}});
  // 141 (job header) + 184 (page record) + 36 (JBIG header record) + 16 (first data record's
  // header) + one full chunk, which the first data record holds.
  const std::size_t secondRecord = 141 + 184 + 36 + 16 + kJbigChunkSize;
  // A record's first four bytes are its big-endian total length, header included, so this is where
  // the second record ends.
  const std::size_t secondEnd = secondRecord + ReadBigEndian32(&stream[secondRecord]);
  const std::size_t fault = secondRecord + 16 + 1000;
  stream[fault] ^= 0xFF;
  stream[fault + 1] = 0xFF;  // an escape followed by a stuffing byte
  stream[fault + 2] = 0x00;
  try {
    ReadStream(stream);
    ADD_FAILURE() << "accepted";
  } catch (const StreamError& error) {
    // The decoder may notice the damage later than where it lies, but the reported offset must
    // fall between the damage and the end of its record.
    EXPECT_GE(error.offset(), fault) << error.what();
    EXPECT_LT(error.offset(), secondEnd) << error.what();
  }
}

TEST(StreamReaderTest, JobShapesTheDriverWrites) {
  // A job without pages has no header, only its end.
  render::testing::CaptureSink empty;
  // Only the job end is written, with no job header, and the reader must still accept it.
  ASSERT_TRUE(WriteJobEnd(empty));
  EXPECT_TRUE(ReadStream(empty.Stream()).pages.empty());

  // A manual-duplex replay: the stored header, fronts, the pause, backs.
  render::testing::CaptureSink replay;
  // 64 dots / 8 × 32 lines = 256 zero bytes, an all-white page.
  const Bytes blank(64 / 8 * 32, 0);
  ASSERT_TRUE(WriteJobHeader(replay));
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(WritePageHeader(replay, Page(64, 32, false)));
    // Each pass passes a fresh copy of the blank page to the writer.
    Bytes bits = blank;
    ASSERT_TRUE(WritePageImage(replay, {64, 32, bits}));
    ASSERT_TRUE(WritePageTrailer(replay));
    if (pass == 0) {
      ASSERT_TRUE(WriteDuplexPause(replay));
    }
  }
  // Pages replayed from the store after a settings change repeat the header.
  ASSERT_TRUE(WriteJobHeader(replay));
  ASSERT_TRUE(WriteJobEnd(replay));
  const StreamContents contents = ReadStream(replay.Stream());
  EXPECT_EQ(contents.pages.size(), 2u);
  EXPECT_EQ(contents.duplexPauses, 1);
  // One header opens the job and one more is repeated just before its end.
  EXPECT_EQ(contents.jobHeaders, 2);
}

// Pixels come out square, so a viewer shows the page undistorted: the 1200
// mode's lines (twice as many dots across) are written twice, and the file
// records the resolution.
TEST(StreamReaderTest, WritesPagesAsBlackAndWhitePngWithSquarePixels) {
  for (const int quality : {600, 1200}) {
    const std::uint32_t factor = quality == 1200 ? 2 : 1;
    const Bytes bits = Halftoned(TestPattern(32, 40), 32, 40, quality);
    const StreamContents contents = ReadStream(WriteJob({{Page(32, 40, quality == 1200), bits}}));
    const std::filesystem::path path = ::testing::TempDir() + "stream-reader-page.png";
    ASSERT_TRUE(WritePagePng(path, contents.pages[0]));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_GRAY;
    // With the grey format the buffer holds one byte per pixel, width × height bytes.
    Bytes grey(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng use rows packed with no gap.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr));
    ASSERT_EQ(image.width, 32u * factor);
    ASSERT_EQ(image.height, 40u * factor);
    const std::size_t rowBytes = 32 * factor / 8;
    for (std::size_t i = 0; i < grey.size(); ++i) {
      // Each bit row appears factor times in the PNG, so PNG row r comes from bit row r / factor;
      // in the 1200 mode rows 0 and 1 both show bit row 0.
      const std::size_t x = i % image.width, line = i / image.width / factor;
      const bool black = bits[line * rowBytes + x / 8] >> (7 - x % 8) & 1;
      ASSERT_EQ(grey[i], black ? 0 : 255) << quality << " " << i;
    }

    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The simplified read gives no resolution, so the file is read again with the full reader to
    // get its pHYs chunk.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 across = 0, down = 0;
    int unit = 0;
    EXPECT_TRUE(png_get_pHYs(png, info, &across, &down, &unit));
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    std::filesystem::remove(path);
    EXPECT_EQ(unit, PNG_RESOLUTION_METER);
    // 600 dots an inch is 600 / 0.0254 ≈ 23622 dots a metre; the 1200 mode doubles it.
    EXPECT_EQ(across, 23622u * factor) << "dots a metre: " << quality << " dots an inch";
    EXPECT_EQ(down, across);
  }
}

// Offsets in a one-page job of a 64 x 32 page: the job header takes 141
// bytes, the page record 184, the JBIG header record 36.
constexpr std::size_t kPageRecord = 141;
// Items start after the page record's 16-byte header.
constexpr std::size_t kFirstItem = kPageRecord + 16;
constexpr std::size_t kJbigHeaderRecord = kPageRecord + 184;
constexpr std::size_t kDataRecord = kJbigHeaderRecord + 36;
constexpr std::size_t kData = kDataRecord + 16;

TEST(StreamReaderTest, RejectsEachDeviationAtItsOffset) {
  const Bytes bits = Halftoned(TestPattern(64, 32), 64, 32, 600);
  const Bytes stream = WriteJob({{Page(64, 32, false), bits}});
  Bytes copy = bits;
  const std::size_t jbig = EncodeJbig(64, 32, copy).size();
  const std::size_t padded = PaddedChunkSize(jbig);
  const std::size_t endJbig = kData + padded;
  // Two 16-byte records follow the padded JBIG data before REC_END_DOC; the cases below treat the
  // first as REC_END_JBIG.
  const std::size_t endDoc = endJbig + 32;
  // After REC_END_DOC's 16 bytes come 9 closing bytes, so endDoc + 25 is the stream's end.
  ASSERT_EQ(stream.size(), endDoc + 16 + 9);
  // Builds a corruption that overwrites one byte.
  const auto set = [](std::size_t at, std::uint8_t value) { return [=](Bytes& s) { s[at] = value; }; };

  struct Case {
    const char* what;
    std::function<void(Bytes&)> corrupt;
    std::size_t offset;
  };
  // A byte changed inside a multi-byte field is reported at the field's start, e.g. a record
  // type's last byte at 13 + 7 is reported at 13 + 4.
  const Case cases[] = {
      {"universal exit", set(3, '0'), 3},
      {"signature", set(11, 'X'), 11},
      {"parameter record type", set(13 + 7, 0x12), 13 + 4},
      {"parameter value", set(13 + 16 + 10, 1), 13 + 16 + 10},
      {"record marker", set(101 + 15, 0x5B), 101 + 14},
      {"item count", set(101 + 11, 3), 101 + 8},
      {"item-list length", set(101 + 13, 0x19), 101 + 12},
      {"item size", set(117 + 3, 13), 117},
      {"item flag", set(117 + 6, 0), 117 + 6},
      {"ITEM_DOC_2 value", set(129 + 11, 0), 129 + 8},
      {"page item order", set(kFirstItem + 5, 0x06), kFirstItem + 4},
      {"resolution", set(kFirstItem + 6 * 12 + 11, 0x59), kFirstItem + 6 * 12 + 8},
      {"pixels down against lines", set(kFirstItem + 11 * 12 + 11, 33), kFirstItem + 11 * 12 + 8},
      {"dots across against pixels", set(kFirstItem + 4 * 12 + 11, 128), kFirstItem + 4 * 12 + 8},
      {"JBIG header width", set(kJbigHeaderRecord + 16 + 7, 65), kJbigHeaderRecord + 16 + 7},
      {"JBIG image header", set(kData + 2, 2), kData + 2},
      {"padding", set(endJbig - 1, 1), endJbig - 1},
      {"missing REC_END_JBIG", set(endJbig + 7, REC_END_PAGE), endJbig + 4},
      {"unknown record type", set(endJbig + 16 + 7, 0x20), endJbig + 16 + 4},
      {"REC_END_DOC size", set(endDoc + 2, 1), endDoc},
      {"final universal exit", set(endDoc + 16 + 8, 'Y'), endDoc + 16 + 8},
      {"cut inside REC_END_DOC", [&](Bytes& s) { s.resize(endDoc + 8); }, endDoc},
      {"bytes after the job", [](Bytes& s) { s.push_back(0); }, endDoc + 25},
      {"no JBIG data", [&](Bytes& s) { s.erase(s.begin() + kDataRecord, s.begin() + endJbig); }, kDataRecord},
      {"padding of another block",
       [&](Bytes& s) {
         // Adds 32 zero bytes after the padding.
         s.insert(s.begin() + endJbig, 32, 0);
         // The record's length is grown to cover them, so the framing stays consistent and only
         // the padding's size is wrong.
         PutBigEndian32(&s[kDataRecord], static_cast<std::uint32_t>(16 + padded + 32));
       },
       kDataRecord},
      {"data after the image",
       [&](Bytes& s) { s.insert(s.begin() + endJbig, s.begin() + kDataRecord, s.begin() + endJbig); }, endJbig},
  };
  // The untouched stream must read, so each failure below comes from its own corruption.
  ASSERT_NO_THROW(ReadStream(stream));
  for (const Case& c : cases) {
    Bytes corrupted = stream;
    c.corrupt(corrupted);
    try {
      ReadStream(corrupted);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const StreamError& error) {
      EXPECT_EQ(error.offset(), c.offset) << c.what << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace korla::stream_reader

namespace korla::stream_reader {
namespace {

// A page declaring a size (its items and both JBIG headers agreeing) is read
// only up to the largest paper's pixels, 5120 x 8416, fed either way and in
// either mode; beyond it the reader refuses the size at its item instead of
// having the decoder allocate it.
TEST(StreamReaderTest, PagesLargerThanTheLargestPaperAreRefusedAtTheirSize) {
  const Bytes stream = WriteJob({{Page(64, 32, false), Bytes(64 / 8 * 32, 0)}});
  // Item i starts at kFirstItem + i × 12 and its value at 8 bytes into the item. Items 4, 5, 10,
  // 11 and 12 hold dots across, lines, pixels across, pixels down and dot factor.
  constexpr std::size_t kDotsAcross = kFirstItem + 4 * 12 + 8, kLines = kFirstItem + 5 * 12 + 8,
                        kPixelsAcross = kFirstItem + 10 * 12 + 8, kPixelsDown = kFirstItem + 11 * 12 + 8,
                        kFactor = kFirstItem + 12 * 12 + 8;
  struct Case {
    std::uint32_t across, lines, factor;
    std::size_t refusedAt;  // 0: the size is taken (the image then ends early)
  };
  // The limit holds in either orientation. 6000 × 6000 fits across but not down, so it is refused
  // at the lines item. 8448 across exceeds even 8416, so it is refused at pixels across.
  const Case cases[] = {
      {5120, 8416, 1, 0},          {5120, 8416, 2, 0},           {8416, 5120, 2, 0},
      {5120, 8417, 1, kLines},     {8448, 100, 1, kPixelsAcross}, {6000, 6000, 2, kLines},
      {0xFFFFFF, 0xFFFFFF, 2, kPixelsAcross}, {0x80000000, 1, 2, kPixelsAcross},
  };
  for (const Case& c : cases) {
    Bytes s = stream;
    // A 32-bit product: 0x80000000 × 2 wraps to 0 dots, and that case must still be refused at
    // pixels across.
    const std::uint32_t dots = c.across * c.factor;
    PutBigEndian32(&s[kDotsAcross], dots);
    PutBigEndian32(&s[kLines], c.lines);
    PutBigEndian32(&s[kPixelsAcross], c.across);
    PutBigEndian32(&s[kPixelsDown], c.lines);
    PutBigEndian32(&s[kFactor], c.factor);
    // The same JBIG header goes into the header record and the start of the image data, so both
    // agree with the items.
    const auto header = MakeJbigHeader(dots, c.lines);
    std::copy(header.begin(), header.end(), s.begin() + kJbigHeaderRecord + 16);
    std::copy(header.begin(), header.end(), s.begin() + kData);
    const std::string name = std::to_string(c.across) + " x " + std::to_string(c.lines) + " x " + std::to_string(c.factor);
    try {
      ReadStream(s);
      ADD_FAILURE() << name << ": accepted";
    } catch (const StreamError& error) {
      if (c.refusedAt) {
        EXPECT_EQ(error.offset(), c.refusedAt) << name << ": " << error.what();
      } else {
        // An accepted size still fails, because the data was encoded for 64 × 32, but only after
        // the JBIG header record.
        EXPECT_GT(error.offset(), kJbigHeaderRecord) << name << ": " << error.what();
      }
    }
  }
}

TEST(StreamReaderTest, AFileThatIsNoPrinterStreamIsToldSo) {
  // An empty input and two that do not open as a printer stream must all be named as such in the
  // message.
  for (const std::string text : {"%PDF-1.4\n", "", "\x1b%-12"}) {
    try {
      ReadStream(Bytes(text.begin(), text.end()));
      ADD_FAILURE() << text << ": accepted";
    } catch (const StreamError& error) {
      EXPECT_NE(std::string(error.what()).find("not a printer stream"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace korla::stream_reader
