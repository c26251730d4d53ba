// The sent pages of a job on their way to the stream: each page's 1-bit image
// is compressed on a worker of its own, several pages at once, while the page
// flow goes on with the next page; the pages' records are written in page
// order when the page flow next writes to the stream. The stream is the same
// as when each page is written at once; only the moment a page's records go
// out moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <span>
#include <vector>

#include "driver/stream_writer.h"

namespace korla::render {

class PageWriter {
 public:
  // Pages compressed at once beyond which more workers do not make a job
  // faster: the page flow makes the pages on one thread, and compressing
  // even a photograph takes at most about five times as long as making it.
  // Each worker keeps a page's rows.
  static constexpr std::size_t kMaxWorkers = 6;

  // As many pages compressed at once as the processors this process may run
  // on, at most kMaxWorkers.
  PageWriter() : PageWriter(DefaultWorkers()) {}
  // At most `workers` pages compressed at once (at least one).
  explicit PageWriter(std::size_t workers);
  // Waits for the workers; pages not yet written are dropped.
  ~PageWriter();
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;

  static std::size_t DefaultWorkers();
  std::size_t workers() const { return workers_; }

  // Zeroed rows for the next page's dots, `bytes` long: none of a page not yet
  // written. One set more than the workers is kept for the job, each made
  // when first needed. Throws std::bad_alloc when they cannot be had.
  std::span<std::uint8_t> NextRows(std::size_t bytes);
  // Starts compressing `image`, whose bits are the rows NextRows gave last;
  // `page` is its page record. There must be room (see Full). When no worker
  // can be started, the page is compressed on the caller's thread as it is
  // written. Throws std::bad_alloc when the page cannot be kept; its rows
  // are free again then.
  void Start(const PageParameters& page, const PageImage& image);
  // Whether a page waits to be written.
  bool Pending() const { return !pages_.empty(); }
  // Whether as many pages as there are workers wait: the next is started
  // only once the first of them is written.
  bool Full() const { return pages_.size() >= workers_; }
  // Whether the first waiting page is compressed, so that writing it does not wait.
  bool FirstReady() const;
  // Writes the first waiting page once it is compressed: page record, JBIG
  // image and trailer, as one piece of page data. False when a piece fails or the page could not be
  // compressed; the page is gone either way.
  bool Write(StreamSink& sink);
  // Drops the waiting pages (their job was cancelled).
  void Drop();

 private:
  struct Page {
    PageParameters record;
    PageImage image;
    std::size_t rows;  // index into rows_
    std::future<std::vector<std::uint8_t>> jbig;
  };

  // A set of rows, kept for the job at the largest size a page asked for (in
  // large pages where the system has them).
  struct Rows {
    std::unique_ptr<std::uint8_t[]> memory;
    std::size_t bytes = 0;
  };

  std::size_t workers_;
  std::vector<Rows> rows_;
  std::vector<bool> rowsInUse_;
  std::size_t next_ = 0;  // the rows NextRows gave last
  std::deque<Page> pages_;
};

}  // namespace korla::render
