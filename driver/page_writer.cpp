#include "driver/page_writer.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>
#include <system_error>

#include "driver/jbig_encoder.h"
#include "driver/large_pages.h"

namespace korla::render {

namespace {

// A page's records gathered, so that the page goes to the stream as one
// piece: each piece the spooler takes costs it a look at the job.
class PageRecords : public StreamSink {
 public:
  bool WritePiece(PieceKind, std::span<const std::uint8_t> piece) override {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    return true;
  }
  std::vector<std::uint8_t> bytes;
};

}  // namespace

PageWriter::PageWriter(std::size_t workers) : workers_(std::max<std::size_t>(1, workers)) {}

PageWriter::~PageWriter() { Drop(); }

std::size_t PageWriter::DefaultWorkers() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  if (sched_getaffinity(0, sizeof processors, &processors) != 0) return 1;
  return std::clamp<std::size_t>(static_cast<std::size_t>(CPU_COUNT(&processors)), 1, kMaxWorkers);
}

std::span<std::uint8_t> PageWriter::NextRows(std::size_t bytes) {
  auto free = std::find(rowsInUse_.begin(), rowsInUse_.end(), false);
  if (free == rowsInUse_.end()) {
    rows_.emplace_back();
    rowsInUse_.push_back(false);
    free = rowsInUse_.end() - 1;
  }
  next_ = static_cast<std::size_t>(free - rowsInUse_.begin());
  Rows& rows = rows_[next_];
  if (rows.bytes < bytes) {
    rows.memory.reset();
    rows.memory.reset(new std::uint8_t[bytes]);
    rows.bytes = bytes;
    PreferLargePages(rows.memory.get(), bytes);
  }
  const std::span<std::uint8_t> page(rows.memory.get(), bytes);
  std::fill(page.begin(), page.end(), 0);
  return page;
}

void PageWriter::Start(const PageParameters& page, const PageImage& image) {
  const auto encode = [image] { return EncodeJbig(image.dotsAcross, image.lines, image.bits); };
  std::future<std::vector<std::uint8_t>> jbig;
  try {
    jbig = std::async(std::launch::async, encode);
  } catch (const std::system_error&) {
    // No thread to be had: the page waits, uncompressed, for Write.
    jbig = std::async(std::launch::deferred, encode);
  }
  pages_.push_back(Page{page, image, next_, std::move(jbig)});
  rowsInUse_[next_] = true;
}

bool PageWriter::FirstReady() const {
  return Pending() && pages_.front().jbig.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool PageWriter::Write(StreamSink& sink) {
  if (!Pending()) return true;
  Page page = std::move(pages_.front());
  pages_.pop_front();
  rowsInUse_[page.rows] = false;
  std::vector<std::uint8_t> jbig;
  try {
    jbig = page.jbig.get();
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::invalid_argument&) {
    return false;
  }
  PageRecords records;
  try {
    records.bytes.reserve(jbig.size() + 1024);
    WritePageHeader(records, page.record);
    WriteJbigImage(records, page.image.dotsAcross, page.image.lines, jbig);
    WritePageTrailer(records);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return sink.WritePiece(PieceKind::PageData, records.bytes);
}

void PageWriter::Drop() {
  // A worker's page waits for its worker as it goes; a page left to Write is never compressed.
  pages_.clear();
  std::fill(rowsInUse_.begin(), rowsInUse_.end(), false);
}

}  // namespace korla::render
