#include "driver/stream_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "driver/jbig_encoder.h"
#include "driver/stream_format.h"
#include "driver/testing/capture_sink.h"

namespace korla::render {
namespace {

using testing::CaptureSink;
using testing::Hex;

const std::vector<std::uint8_t> kJobHeader = Hex(
    "1B 25 2D 31 32 33 34 35 58  4A 5A 4A 5A"
    "00 00 00 58 00 00 00 11 00 00 00 00 00 00 5A 5A"
    "00 00 00 51 00 73 00 6E 00 96 00 7A 00 64 00 96 00 C8 00 64 00 51"
    "00 64 00 64 00 64 00 64 00 64 00 64 00 64 00 64 00 64 00 64 00 64 00 64 00 64"
    "00 78 00 87 00 96 00 B4 00 C8 00 78 00 96 00 BE 01 5E 01 90 00 64 00 64"
    "00 00 00 28 00 00 00 00 00 00 00 02 00 18 5A 5A"
    "00 00 00 0C 00 01 01 00 00 00 00 00"
    "00 00 00 0C 00 02 01 00 00 00 00 01");

// One A4 portrait page in the 600 mode: 4736 x 6784 pixels on paper of 4960 x 7015.
PageParameters A4Page() {
  PageParameters page;
  page.paperCode = 9;
  page.mediaType = 1;
  page.copies = 1;
  page.source = 2;
  page.pixelsPerLine = 4736;
  page.lines = 6784;
  page.paperWidth = 4960;
  page.paperLength = 7015;
  page.densityCode = 2;
  return page;
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<std::uint8_t> DataRecord(std::span<const std::uint8_t> data, std::size_t paddedSize) {
  std::vector<std::uint8_t> record(kRecordHeaderSize + paddedSize, 0);
  PutBigEndian32(&record[0], static_cast<std::uint32_t>(record.size()));
  PutBigEndian32(&record[4], REC_JBIG_DATA);
  PutBigEndian16(&record[14], kRecordMarker);
  std::copy(data.begin(), data.end(), record.begin() + kRecordHeaderSize);
  return record;
}

// Item values of a start-of-page record, by id.
std::map<std::uint16_t, std::uint32_t> ItemsOf(const std::vector<std::uint8_t>& record) {
  std::map<std::uint16_t, std::uint32_t> items;
  for (std::size_t at = kRecordHeaderSize; at + kItemSize <= record.size(); at += kItemSize)
    items[ReadBigEndian16(&record[at + 4])] = ReadBigEndian32(&record[at + 8]);
  return items;
}

TEST(StreamWriterTest, OneA4PageIn600ModeIsTheExactRecordSequence) {
  const PageParameters page = A4Page();
  std::vector<std::uint8_t> bits(std::size_t{4736} / 8 * 6784, 0);
  for (std::size_t row = 100; row < 200; ++row) bits[row * 592 + 10] = 0xFF;
  std::vector<std::uint8_t> copy = bits;
  const std::vector<std::uint8_t> jbig = EncodeJbig(4736, 6784, copy);
  ASSERT_LT(jbig.size(), kJbigChunkSize);

  CaptureSink sink;
  ASSERT_TRUE(WriteJobHeader(sink));
  ASSERT_TRUE(WritePageHeader(sink, page));
  ASSERT_TRUE(WritePageImage(sink, {4736, 6784, bits}));
  ASSERT_TRUE(WritePageTrailer(sink));
  ASSERT_TRUE(WriteJobEnd(sink));

  const auto expected = Concat({
      kJobHeader,
      Hex("00 00 00 B8 00 00 00 02 00 00 00 0E 00 A8 5A 5A"
          "00 00 00 0C 00 04 01 00 00 00 00 01"    // copies
          "00 00 00 0C 00 06 01 00 00 00 00 01"    // media type
          "00 00 00 0C 00 03 01 00 00 00 00 09"    // paper code A4
          "00 00 00 0C 00 07 01 00 00 00 00 01"
          "00 00 00 0C 00 0C 01 00 00 00 12 80"    // dots across 4736
          "00 00 00 0C 00 0D 01 00 00 00 1A 80"    // lines 6784
          "00 00 00 0C 00 08 01 00 00 00 02 58"    // 600
          "00 00 00 0C 00 09 01 00 00 00 02 58"    // 600
          "00 00 00 0C 00 16 01 00 00 00 00 01"
          "00 00 00 0C 00 05 01 00 00 00 00 02"    // upper tray
          "00 00 00 0C 00 11 01 00 00 00 12 80"    // pixels across
          "00 00 00 0C 00 12 01 00 00 00 1A 80"    // pixels down
          "00 00 00 0C 00 10 01 00 00 00 00 01"    // dot factor
          "00 00 00 0C FF 00 01 00 00 00 00 02"    // density
          "00 00 00 24 00 00 00 04 00 00 00 00 00 00 5A 5A"
          "00 00 01 00 00 00 12 80 00 00 1A 80 00 00 00 80 00 00 03 5C"),
      DataRecord(jbig, PaddedChunkSize(jbig.size())),
      Hex("00 00 00 10 00 00 00 06 00 00 00 00 00 00 5A 5A"
          "00 00 00 10 00 00 00 03 00 00 00 00 00 00 5A 5A"
          "00 00 00 10 00 00 00 01 00 00 00 00 00 00 5A 5A"
          "1B 25 2D 31 32 33 34 35 58"),
  });
  EXPECT_EQ(sink.Stream(), expected);

  // Every header, item and data block is a piece of its own, routed by its part of the job.
  std::vector<std::size_t> sizes;
  for (const auto& piece : sink.pieces()) sizes.push_back(piece.bytes.size());
  std::vector<std::size_t> expectedSizes = {9, 4, 16, 72, 16, 12, 12, 16};
  expectedSizes.insert(expectedSizes.end(), 14, 12);
  const std::vector<std::size_t> rest = {16, 20, 16, PaddedChunkSize(jbig.size()), 16, 16, 16, 9};
  expectedSizes.insert(expectedSizes.end(), rest.begin(), rest.end());
  EXPECT_EQ(sizes, expectedSizes);
  for (std::size_t i = 0; i < sink.pieces().size(); ++i) {
    const PieceKind kind = i < 7 ? PieceKind::JobHeader : i < sizes.size() - 2 ? PieceKind::PageData : PieceKind::Direct;
    EXPECT_EQ(sink.pieces()[i].kind, kind) << "piece " << i;
  }
}

TEST(StreamWriterTest, The1200ModeDoublesTheDotsAcross) {
  PageParameters page = A4Page();
  page.mode1200 = true;
  CaptureSink sink;
  ASSERT_TRUE(WritePageHeader(sink, page));
  std::vector<std::uint8_t> bits(std::size_t{2 * 4736} / 8 * 64, 0);
  ASSERT_TRUE(WritePageImage(sink, {2 * 4736, 64, bits}));

  const auto stream = sink.Stream();
  const auto items = ItemsOf({stream.begin(), stream.begin() + 184});
  EXPECT_EQ(items.at(ITEM_DOTS_ACROSS), 9472u);
  EXPECT_EQ(items.at(ITEM_PIXELS_ACROSS), 4736u);
  EXPECT_EQ(items.at(ITEM_DOT_FACTOR), 2u);
  EXPECT_EQ(ReadBigEndian32(&stream[184 + kRecordHeaderSize + 4]), 9472u);  // JBIG XD
}

TEST(StreamWriterTest, CustomPaperCarriesItems24To26BeforeTheDensity) {
  struct Case {
    bool mode1200;
    std::uint16_t paperWidth, paperLength;
    std::uint32_t customWidth, customLength;
  };
  // Pixels 2400 x 3200; a paper narrower than the dots across gets the dots + 118.
  const Case cases[] = {
      {false, 2600, 3400, 2600, 3400},
      {false, 2300, 3100, 2518, 3318},
      {true, 2600, 3400, 4918, 3400},  // compared with the doubled dots across
      {true, 4900, 3400, 4900, 3400},
  };
  for (const Case& c : cases) {
    PageParameters page;
    page.paperCode = 0;
    page.pixelsPerLine = 2400;
    page.lines = 3200;
    page.paperWidth = c.paperWidth;
    page.paperLength = c.paperLength;
    page.densityCode = 4;
    page.mode1200 = c.mode1200;
    CaptureSink sink;
    ASSERT_TRUE(WritePageHeader(sink, page));
    const auto stream = sink.Stream();
    ASSERT_EQ(stream.size(), 220u);
    EXPECT_EQ(std::vector<std::uint8_t>(stream.begin(), stream.begin() + 16),
              Hex("00 00 00 DC 00 00 00 02 00 00 00 11 00 CC 5A 5A"));
    std::vector<std::uint16_t> ids;
    for (std::size_t at = 16; at < 220; at += 12) ids.push_back(ReadBigEndian16(&stream[at + 4]));
    EXPECT_EQ(std::vector<std::uint16_t>(ids.end() - 4, ids.end()),
              (std::vector<std::uint16_t>{24, 25, 26, 0xFF00}));
    const auto items = ItemsOf(stream);
    EXPECT_EQ(items.at(ITEM_CUSTOM_WIDTH), c.customWidth);
    EXPECT_EQ(items.at(ITEM_CUSTOM_LENGTH), c.customLength);
    EXPECT_EQ(items.at(ITEM_CUSTOM_RESERVED), 0u);
    EXPECT_EQ(items.at(ITEM_DENSITY), 4u);
  }
}

TEST(StreamWriterTest, JbigDataIsCutIntoFullChunksAndOnePaddedRest) {
  struct Case {
    std::size_t length;
    std::vector<std::size_t> recordSizes;
  };
  const Case cases[] = {
      {1, {16 + 32}},
      {31, {16 + 32}},
      {32, {16 + 64}},  // an aligned rest still gets a whole block of padding
      {65536, {65552}},
      {65600, {65552, 112}},
      {2 * 65536 + 100, {65552, 65552, 16 + 128}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> jbig(c.length);
    std::iota(jbig.begin(), jbig.end(), std::uint8_t{1});
    CaptureSink sink;
    ASSERT_TRUE(WriteJbigData(sink, jbig));
    const auto stream = sink.Stream();
    std::vector<std::size_t> sizes;
    std::vector<std::uint8_t> data;
    for (std::size_t at = 0; at < stream.size(); at += sizes.back()) {
      sizes.push_back(ReadBigEndian32(&stream[at]));
      EXPECT_EQ(ReadBigEndian32(&stream[at + 4]), REC_JBIG_DATA);
      data.insert(data.end(), stream.begin() + at + 16, stream.begin() + at + sizes.back());
    }
    EXPECT_EQ(sizes, c.recordSizes) << c.length;
    ASSERT_GE(data.size(), c.length);
    EXPECT_TRUE(std::equal(jbig.begin(), jbig.end(), data.begin())) << c.length;
    EXPECT_TRUE(std::all_of(data.begin() + c.length, data.end(), [](std::uint8_t b) { return b == 0; }));
  }
}

TEST(StreamWriterTest, PauseRecordGoesStraightToThePrinter) {
  CaptureSink sink;
  ASSERT_TRUE(WriteDuplexPause(sink));
  ASSERT_EQ(sink.pieces().size(), 1u);
  EXPECT_EQ(sink.pieces()[0].kind, PieceKind::Direct);
  EXPECT_EQ(sink.Stream(), Hex("00 00 00 10 00 00 00 0B 00 00 00 00 00 00 5A 5A"));
}

TEST(StreamWriterTest, AFailingPieceStopsTheRecordWriter) {
  for (std::size_t refused = 0; refused < 7; ++refused) {
    CaptureSink sink(refused);
    EXPECT_FALSE(WriteJobHeader(sink));
    EXPECT_EQ(sink.attempts(), refused + 1);
  }
  CaptureSink sink(3);
  std::vector<std::uint8_t> bits(64 * 8, 0xAA);
  EXPECT_FALSE(WritePageImage(sink, {64, 64, bits}));
  EXPECT_EQ(sink.attempts(), 4u);
}

TEST(StreamWriterTest, PageBitsShorterThanThePageFailThePageImage) {
  CaptureSink sink;
  std::vector<std::uint8_t> bits(64 * 8 - 1, 0);
  EXPECT_FALSE(WritePageImage(sink, {64, 64, bits}));
}

}  // namespace
}  // namespace korla::render
