#include "driver/page_store.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "driver/testing/capture_sink.h"
#include "platform/kernel/files.h"
#include "platform/kernel/machine.h"
#include "platform/testing/temp_machine.h"
#include "tools/stream-reader/stream_reader.h"

namespace korla::render {
namespace {

using testing::CaptureSink;

constexpr int kDots = 64;
constexpr int kLines = 8;

// A small page whose first byte carries its 1-based number, so that the decoded stream shows the order.
bool WriteNumberedPage(StreamSink& sink, int number) {
  PageParameters page;
  page.pixelsPerLine = kDots;
  page.lines = kLines;
  page.paperWidth = kDots;
  page.paperLength = kLines;
  std::vector<std::uint8_t> bits(kDots / 8 * kLines, 0);
  bits[0] = static_cast<std::uint8_t>(number);
  return WritePageHeader(sink, page) && WritePageImage(sink, {kDots, kLines, bits}) && WritePageTrailer(sink);
}

// Page numbers in the order the pages arrive.
std::vector<int> ArrivalOrder(const std::vector<std::uint8_t>& stream) {
  const stream_reader::StreamContents contents = stream_reader::ReadStream(stream);
  std::vector<int> order;
  for (const stream_reader::StreamPage& decoded : contents.pages) order.push_back(decoded.bits.at(0));
  return order;
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class PageStoreTest : public korla::testing::MachineTest {
 protected:
  // A job of `pages` pages through the store, as the page flow drives it:
  // header, pages (a blank back evens a manual-duplex job), replay, job end.
  void PrintJob(const StoreSettings& settings, int pages) {
    ASSERT_TRUE(store_.Create());
    StoreSink sink(store_, printer_, settings);
    ASSERT_TRUE(WriteJobHeader(sink));
    // Only a job that sends its first copy at once writes to the printer while printing.
    EXPECT_EQ(printer_.pieces().empty(), !settings.SendsAtOnce());
    const int total = settings.ManualDuplex() && pages % 2 ? pages + 1 : pages;
    for (int page = 1; page <= total; ++page) {
      ASSERT_TRUE(WriteNumberedPage(sink, page));
      store_.FinishPage();
    }
    ASSERT_TRUE(store_.Replay(printer_, settings));
    ASSERT_TRUE(WriteJobEnd(sink));
  }

  PageStore store_;
  CaptureSink printer_;
};

TEST(ReplayOrderTest, PassesTakeThePagesInTheOrderOfTheSettings) {
  struct Case {
    const char* name;
    StoreSettings settings;
    int n;
    ReplayPass pass;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"collated, first copy sent at once", {true, 3, false, 0}, 3, ReplayPass::AllPages, {0, 1, 2, 0, 1, 2}},
      {"reverse", {false, 1, true, 0}, 3, ReplayPass::AllPages, {2, 1, 0}},
      {"reverse collated", {true, 2, true, 0}, 3, ReplayPass::AllPages, {2, 1, 0, 2, 1, 0}},
      {"uncollated copies are the printer's", {false, 3, false, 0}, 2, ReplayPass::AllPages, {0, 1}},
      {"duplex fronts", {false, 1, false, 1}, 4, ReplayPass::Fronts, {0, 2}},
      {"duplex backs", {false, 1, false, 2}, 4, ReplayPass::Backs, {3, 1}},
      {"duplex fronts, 2 copies", {true, 2, false, 1}, 2, ReplayPass::Fronts, {0, 0}},
      {"duplex backs, 2 copies", {true, 2, false, 1}, 2, ReplayPass::Backs, {1, 1}},
      {"reversed duplex fronts", {false, 1, true, 1}, 4, ReplayPass::Fronts, {2, 0}},
      {"reversed duplex backs", {false, 1, true, 1}, 4, ReplayPass::Backs, {1, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplayOrder(c.n, c.settings, c.pass), c.order) << c.name;
}

TEST(ReplayOrderTest, EveryStoreSettingChangeNeedsAReplay) {
  const StoreSettings duplex{false, 1, false, 1};
  EXPECT_TRUE(StoreMustBeReplayed(duplex, StoreSettings{}));  // manual duplex switched off
  EXPECT_TRUE(StoreMustBeReplayed(StoreSettings{true, 2, false, 0}, StoreSettings{true, 3, false, 0}));
  EXPECT_FALSE(StoreMustBeReplayed(duplex, duplex));
  EXPECT_FALSE(StoreMustBeReplayed(StoreSettings{}, duplex));  // nothing stored yet
}

TEST_F(PageStoreTest, CollatedCopiesArriveAsWholeSetsAfterOneHeader) {
  PrintJob({true, 2, false, 0}, 3);
  const auto contents = stream_reader::ReadStream(printer_.Stream());
  EXPECT_EQ(contents.jobHeaders, 1);
  EXPECT_EQ(ArrivalOrder(printer_.Stream()), (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST_F(PageStoreTest, ReverseOrderArrivesLastPageFirst) {
  PrintJob({false, 1, true, 0}, 3);
  EXPECT_EQ(stream_reader::ReadStream(printer_.Stream()).jobHeaders, 1);
  EXPECT_EQ(ArrivalOrder(printer_.Stream()), (std::vector<int>{3, 2, 1}));
}

TEST_F(PageStoreTest, ManualDuplexSendsTheFrontsOnePauseAndTheBacks) {
  PrintJob({false, 1, false, 1}, 3);
  const std::vector<std::uint8_t> stream = printer_.Stream();
  const auto contents = stream_reader::ReadStream(stream);
  EXPECT_EQ(contents.duplexPauses, 1);
  EXPECT_EQ(ArrivalOrder(stream), (std::vector<int>{1, 3, 4, 2}));
  // The pause record lies between the second and the third page.
  const std::vector<std::uint8_t> pause = testing::Hex("00 00 00 10 00 00 00 0B 00 00 00 00 00 00 5A 5A");
  const auto at = std::search(stream.begin(), stream.end(), pause.begin(), pause.end()) - stream.begin();
  EXPECT_GT(static_cast<std::uint64_t>(at), contents.pages[1].offset);
  EXPECT_LT(static_cast<std::uint64_t>(at), contents.pages[2].offset);
}

TEST_F(PageStoreTest, FilesLieInTheUsersTemporaryFolderAndGoAtTheEndOrOnAnAbort) {
  const std::u16string temp = machine::UserTempDir() + u"\\";
  for (const bool aborted : {false, true}) {
    ASSERT_TRUE(store_.Create());
    const std::u16string pages = store_.PageStorePath(), header = store_.HeaderStorePath();
    EXPECT_TRUE(pages.starts_with(temp)) << aborted;
    EXPECT_TRUE(header.starts_with(temp)) << aborted;
    ASSERT_TRUE(Exists(pages) && Exists(header));
    StoreSink sink(store_, printer_, {false, 1, true, 0});
    ASSERT_TRUE(WriteJobHeader(sink) && WriteNumberedPage(sink, 1));
    store_.FinishPage();
    if (!aborted) {
      ASSERT_TRUE(store_.Replay(printer_, {false, 1, true, 0}));
    }
    store_.Remove();
    EXPECT_FALSE(Exists(pages)) << aborted;
    EXPECT_FALSE(Exists(header)) << aborted;
  }
  {
    PageStore dropped;  // a device state torn down in mid-job
    ASSERT_TRUE(dropped.Create());
    const std::u16string pages = dropped.PageStorePath();
    PageStore moved = std::move(dropped);  // handed to the next device state
    EXPECT_TRUE(Exists(pages));
    moved = PageStore{};
    EXPECT_FALSE(Exists(pages));
  }
}

TEST_F(PageStoreTest, PassThroughDataFollowTheStoredHeader) {
  const StoreSettings reverse{false, 1, true, 0};
  ASSERT_TRUE(store_.Create());
  StoreSink sink(store_, printer_, reverse);
  ASSERT_TRUE(WriteJobHeader(sink));
  ASSERT_TRUE(store_.ReleaseHeader(printer_));
  const std::vector<std::uint8_t> raw = {'@', 'P', 'J', 'L'};
  ASSERT_TRUE(printer_.WritePiece(PieceKind::Direct, raw));
  ASSERT_TRUE(WriteNumberedPage(sink, 1));
  store_.FinishPage();
  ASSERT_TRUE(store_.Replay(printer_, reverse));
  const std::vector<std::uint8_t> stream = printer_.Stream();
  ASSERT_EQ(printer_.pieces().size(), 3u);  // header, pass-through data, the page: no second header
  EXPECT_EQ(printer_.pieces()[1].bytes, raw);
  EXPECT_EQ(stream[0], 0x1B);
}

TEST_F(PageStoreTest, StoreSettingsChangedInMidJobLoseNoPage) {
  const StoreSettings duplex{false, 1, false, 1};
  const StoreSettings plain{};
  ASSERT_TRUE(store_.Create());
  StoreSink before(store_, printer_, duplex);
  ASSERT_TRUE(WriteJobHeader(before));
  for (int page = 1; page <= 2; ++page) {
    ASSERT_TRUE(WriteNumberedPage(before, page));
    store_.FinishPage();
  }
  ASSERT_TRUE(StoreMustBeReplayed(duplex, plain));
  ASSERT_TRUE(store_.Replay(printer_, duplex));
  StoreSink after(store_, printer_, plain);
  ASSERT_TRUE(WriteNumberedPage(after, 3));
  store_.FinishPage();  // sent, not stored: no slot
  EXPECT_EQ(store_.StoredPageCount(), 0);
  // Switched back to reverse order: the next pages are stored and replayed.
  const StoreSettings reverse{false, 1, true, 0};
  StoreSink again(store_, printer_, reverse);
  for (int page = 4; page <= 5; ++page) {
    ASSERT_TRUE(WriteNumberedPage(again, page));
    store_.FinishPage();
  }
  ASSERT_TRUE(store_.Replay(printer_, reverse));
  ASSERT_TRUE(WriteJobEnd(again));
  const auto contents = stream_reader::ReadStream(printer_.Stream());
  EXPECT_EQ(contents.jobHeaders, 1);
  EXPECT_EQ(ArrivalOrder(printer_.Stream()), (std::vector<int>{1, 2, 3, 5, 4}));
}

TEST_F(PageStoreTest, ReplayFailures) {
  const StoreSettings reverse{false, 1, true, 0};
  EXPECT_FALSE(store_.Replay(printer_, reverse));  // no files
  ASSERT_TRUE(store_.Create());
  EXPECT_FALSE(store_.Replay(printer_, reverse));  // no page stored
  StoreSink sink(store_, printer_, reverse);
  ASSERT_TRUE(WriteJobHeader(sink) && WriteNumberedPage(sink, 1));
  store_.FinishPage();
  CaptureSink refusing(1);
  EXPECT_FALSE(store_.Replay(refusing, reverse));
}

TEST_F(PageStoreTest, PageBeyondTheLastSlotFailsToBeStored) {
  ASSERT_TRUE(store_.Create());
  const std::vector<std::uint8_t> piece = {1};
  for (int page = 0; page < kMaxStoredPages; ++page) {
    ASSERT_TRUE(store_.AppendPageData(piece));
    store_.FinishPage();
  }
  EXPECT_FALSE(store_.AppendPageData(piece));
  EXPECT_EQ(store_.StoredPageCount(), kMaxStoredPages);
}

}  // namespace
}  // namespace korla::render
