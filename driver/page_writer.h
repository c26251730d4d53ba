// The sent pages of a job on their way to the stream: a page's 1-bit image is
// compressed on a worker while the page flow goes on with the next page, and
// the page's records are written, in page order, when the page flow next
// writes to the stream. The stream is the same as when each page is written
// at once; only the moment a page's records go out moves.
#pragma once

#include <array>
#include <cstdint>
#include <future>
#include <span>
#include <vector>

#include "driver/stream_writer.h"

namespace korla::render {

class PageWriter {
 public:
  PageWriter() = default;
  // Waits for the worker; a page not yet written is dropped.
  ~PageWriter();
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;

  // Zeroed rows for the next page's dots, `bytes` long: not those of the page
  // being compressed. The two sets of rows are kept for the job. Throws
  // std::bad_alloc when they cannot be had.
  std::span<std::uint8_t> NextRows(std::size_t bytes);
  // Starts compressing `image`, whose bits are the rows NextRows gave last;
  // `page` is its page record. The page before must have been written.
  void Start(const PageParameters& page, const PageImage& image);
  // Whether a page waits to be written.
  bool Pending() const { return pending_.valid(); }
  // Writes the waiting page once it is compressed: page record, JBIG image
  // and trailer. False when a piece fails or the page could not be compressed.
  bool Write(StreamSink& sink);
  // Drops the waiting page (its job was cancelled).
  void Drop();

 private:
  std::array<std::vector<std::uint8_t>, 2> rows_;
  std::size_t next_ = 0;
  PageParameters page_;
  PageImage image_;
  std::future<std::vector<std::uint8_t>> pending_;
};

}  // namespace korla::render
