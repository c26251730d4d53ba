#include "driver/page_writer.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "driver/testing/capture_sink.h"
#include "tools/stream-reader/stream_reader.h"

namespace korla::render {
namespace {

constexpr std::uint32_t kDots = 256, kLines = 300;

// Page n: a black band n * 10 lines down.
void DrawPage(std::span<std::uint8_t> bits, unsigned n) {
  for (std::uint32_t y = 10u * n; y < 10u * n + 8; ++y)
    for (std::uint32_t x = 0; x < kDots / 8; ++x) bits[y * (kDots / 8) + x] = static_cast<std::uint8_t>(0xF0 >> (n % 4));
}

// Several pages are compressed at once, each from rows of its own, and the
// stream has them in page order, each decoding to its own image and handed
// to the sink as one piece.
TEST(PageWriterTest, PagesCompressedSideBySideAreWrittenInOrder) {
  constexpr int kPages = 7;
  PageWriter writer(3);
  testing::CaptureSink sink;
  ASSERT_TRUE(WriteJobHeader(sink));
  std::vector<std::vector<std::uint8_t>> expected;
  std::vector<const std::uint8_t*> inFlight;
  std::set<const std::uint8_t*> rowSets;
  for (int n = 0; n < kPages; ++n) {
    const std::span<std::uint8_t> bits = writer.NextRows(kDots / 8 * kLines);
    // Never the rows of a page still waiting to be written, and zeroed though a page before drew on them.
    for (const std::uint8_t* rows : inFlight) EXPECT_NE(rows, bits.data()) << "page " << n;
    EXPECT_TRUE(std::all_of(bits.begin(), bits.end(), [](std::uint8_t b) { return b == 0; })) << "page " << n;
    rowSets.insert(bits.data());
    DrawPage(bits, static_cast<unsigned>(n));
    expected.emplace_back(bits.begin(), bits.end());
    if (writer.Full()) {
      ASSERT_TRUE(writer.Write(sink));
      inFlight.erase(inFlight.begin());
    }
    PageParameters page;
    page.pixelsPerLine = kDots;
    page.lines = kLines;
    writer.Start(page, {kDots, kLines, bits});
    inFlight.push_back(bits.data());
    EXPECT_EQ(writer.Full(), inFlight.size() == 3);
  }
  // Three pages in flight and one being drawn: four sets of rows, no more.
  EXPECT_EQ(rowSets.size(), 4u);
  while (writer.Pending()) ASSERT_TRUE(writer.Write(sink));
  const std::size_t pagePieces = static_cast<std::size_t>(
      std::count_if(sink.pieces().begin(), sink.pieces().end(), [](const auto& piece) { return piece.kind == PieceKind::PageData; }));
  EXPECT_EQ(pagePieces, static_cast<std::size_t>(kPages));
  ASSERT_TRUE(WriteJobEnd(sink));

  const stream_reader::StreamContents contents = stream_reader::ReadStream(sink.Stream());
  ASSERT_EQ(contents.pages.size(), static_cast<std::size_t>(kPages));
  for (int n = 0; n < kPages; ++n) EXPECT_TRUE(contents.pages[n].bits == expected[n]) << "page " << n;
}

// A page larger than the one before gets rows of its size, zeroed, where the
// rows of the smaller page were.
TEST(PageWriterTest, RowsGrowForALargerPage) {
  PageWriter writer(1);
  testing::CaptureSink sink;
  std::span<std::uint8_t> bits = writer.NextRows(kDots / 8 * kLines / 2);
  DrawPage(bits.first(kDots / 8 * 10), 0);
  writer.Start({}, {kDots, kLines / 2, bits});
  ASSERT_TRUE(writer.Write(sink));
  bits = writer.NextRows(kDots / 8 * kLines);
  ASSERT_EQ(bits.size(), kDots / 8 * kLines);
  EXPECT_TRUE(std::all_of(bits.begin(), bits.end(), [](std::uint8_t b) { return b == 0; }));
  std::fill(bits.begin(), bits.end(), 0xFF);  // every byte of it is the rows' own
}

// Dropped pages are never written, and their rows are free again.
TEST(PageWriterTest, DroppedPagesAreNotWritten) {
  PageWriter writer(2);
  for (int n = 0; n < 2; ++n) {
    const std::span<std::uint8_t> bits = writer.NextRows(kDots / 8 * kLines);
    writer.Start({}, {kDots, kLines, bits});
  }
  writer.Drop();
  EXPECT_FALSE(writer.Pending());
  testing::CaptureSink sink;
  EXPECT_TRUE(writer.Write(sink));
  EXPECT_TRUE(sink.pieces().empty());
}

// While it lives, the process's new threads ask for stacks larger than any
// address space: no thread can be started.
class NoNewThreads {
 public:
  NoNewThreads() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t huge;
    pthread_getattr_default_np(&huge);
    pthread_attr_setstacksize(&huge, std::size_t{1} << 50);
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
  }
  ~NoNewThreads() {
    pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }
  NoNewThreads(const NoNewThreads&) = delete;
  NoNewThreads& operator=(const NoNewThreads&) = delete;

 private:
  pthread_attr_t saved_;
};

// Without workers the pages are compressed as they are written, on the
// caller's thread: the stream is the same, and the rows are free again.
TEST(PageWriterTest, PagesWithoutAWorkerAreCompressedAsTheyAreWritten) {
  constexpr int kPages = 4;
  PageWriter writer(2);
  testing::CaptureSink sink;
  std::vector<std::vector<std::uint8_t>> expected;
  std::set<const std::uint8_t*> rowSets;
  ASSERT_TRUE(WriteJobHeader(sink));
  PageParameters page;
  page.pixelsPerLine = kDots;
  page.lines = kLines;
  {
    const NoNewThreads noThreads;
    ASSERT_THROW(std::thread([] {}).join(), std::system_error);
    for (int n = 0; n < kPages; ++n) {
      const std::span<std::uint8_t> bits = writer.NextRows(kDots / 8 * kLines);
      rowSets.insert(bits.data());
      DrawPage(bits, static_cast<unsigned>(n));
      expected.emplace_back(bits.begin(), bits.end());
      if (writer.Full()) {
        ASSERT_TRUE(writer.Write(sink));
      }
      writer.Start(page, {kDots, kLines, bits});
    }
    while (writer.Pending()) {
      ASSERT_TRUE(writer.Write(sink));
    }
  }
  EXPECT_EQ(rowSets.size(), 3u);
  ASSERT_TRUE(WriteJobEnd(sink));
  const stream_reader::StreamContents contents = stream_reader::ReadStream(sink.Stream());
  ASSERT_EQ(contents.pages.size(), static_cast<std::size_t>(kPages));
  for (int n = 0; n < kPages; ++n) EXPECT_TRUE(contents.pages[n].bits == expected[n]) << "page " << n;
}

// By default as many workers as the processors the process may run on, up to the cap.
TEST(PageWriterTest, WorkersFollowTheProcessorsAllowed) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const std::size_t pinned = PageWriter().workers();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(pinned, 1u);
  EXPECT_EQ(PageWriter().workers(), std::min(static_cast<std::size_t>(CPU_COUNT(&before)), PageWriter::kMaxWorkers));
}

}  // namespace
}  // namespace korla::render
