// Reads a printer stream, checks every record against the format (framing,
// sizes, item lists, order, padding) and decodes each page's JBIG image.
// Any deviation is a StreamError naming the byte offset where it lies.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace korla::stream_reader {

class StreamError : public std::runtime_error {
 public:
  StreamError(std::uint64_t offset, const std::string& what);
  std::uint64_t offset() const { return offset_; }

 private:
  std::uint64_t offset_;
};

struct PageItem {
  std::uint16_t id = 0;
  std::uint32_t value = 0;
};

struct StreamPage {
  std::uint64_t offset = 0;  // of its start-of-page record
  std::vector<PageItem> items;
  std::uint32_t dotsAcross = 0;
  std::uint32_t lines = 0;
  std::size_t jbigBytes = 0;    // length of the JBIG image, padding not counted
  std::size_t dataRecords = 0;
  // Rows of (dotsAcross + 7) / 8 bytes, first dot in the most significant bit, 1 = black.
  std::vector<std::uint8_t> bits;

  std::uint32_t Item(std::uint16_t id) const;  // 0 when the page has no such item
};

// What a job held besides its pages' contents.
struct JobCounts {
  std::size_t pages = 0;
  int jobHeaders = 0;  // more than one when pages were replayed from a store
  int duplexPauses = 0;
};

struct StreamContents {
  std::vector<StreamPage> pages;
  int jobHeaders = 0;
  int duplexPauses = 0;
};

// Names of record types and item ids; RecordName gives null for an unknown type.
const char* RecordName(std::uint32_t type);
const char* ItemName(std::uint16_t id);

// Reads the stream as a printer prints it: each page is checked, decoded and
// handed to `onPage`, and freed when `onPage` returns, before the next page is
// read; so what the reader holds is one page whatever the job's length.
// Throws StreamError; the pages before the fault have been handed on.
JobCounts ReadStream(std::span<const std::uint8_t> stream, const std::function<void(const StreamPage&)>& onPage);

// Keeps every page, for a caller that looks at a job of a few pages as a
// whole. Throws StreamError.
StreamContents ReadStream(std::span<const std::uint8_t> stream);

}  // namespace korla::stream_reader
