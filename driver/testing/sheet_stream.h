// Sends grey sheets through halftoning and the stream writer and reads them
// back with the stream reader, for end-to-end checks on the decoded pages.
#pragma once

#include <initializer_list>
#include <vector>

#include "driver/grey_raster.h"
#include "driver/halftone.h"
#include "driver/stream_writer.h"
#include "driver/testing/capture_sink.h"
#include "tools/stream-reader/stream_reader.h"

namespace korla::render::testing {

// One 600-dpi page of the sheet's size (a width that is a multiple of 8).
inline bool WriteSheet(StreamSink& sink, const GreyRaster& sheet) {
  PageParameters page;
  page.pixelsPerLine = static_cast<std::uint16_t>(sheet.width);
  page.lines = static_cast<std::uint16_t>(sheet.height);
  page.paperWidth = page.pixelsPerLine;
  page.paperLength = page.lines;
  std::vector<std::uint8_t> bits(HalftoneRowBytes(sheet.width, 600) * static_cast<std::size_t>(sheet.height), 0);
  HalftonePage(sheet, bits, 600);
  return WritePageHeader(sink, page) &&
         WritePageImage(sink, {static_cast<std::uint32_t>(sheet.width), static_cast<std::uint32_t>(sheet.height), bits}) &&
         WritePageTrailer(sink);
}

// A whole job of these sheets, decoded; empty when a sheet cannot be written.
inline std::vector<stream_reader::StreamPage> PrintSheets(std::initializer_list<GreyRaster> sheets) {
  CaptureSink sink;
  if (!WriteJobHeader(sink)) return {};
  for (const GreyRaster& sheet : sheets)
    if (!WriteSheet(sink, sheet)) return {};
  if (!WriteJobEnd(sink)) return {};
  return stream_reader::ReadStream(sink.Stream()).pages;
}

// Whether the decoded page has a black dot at (x, y).
inline bool Black(const stream_reader::StreamPage& page, int x, int y) {
  const std::size_t rowBytes = (page.dotsAcross + 7) / 8;
  return page.bits.at(static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8) & (0x80 >> (x % 8));
}

}  // namespace korla::render::testing
