// Writes the records of the printer stream as pieces: every record header,
// every item and every data block is one piece handed to a sink, which sends
// it to the spooler or keeps it for a later replay.
#pragma once

#include <cstdint>
#include <span>

namespace korla::render {

// Where a piece belongs, so that the sink can route it: the job header and the
// pages may be stored for replay; the end of the job and the duplex pause go
// straight to the printer.
enum class PieceKind { JobHeader, PageData, Direct };

class StreamSink {
 public:
  virtual ~StreamSink() = default;
  // True when the whole piece went where it belongs.
  virtual bool WritePiece(PieceKind kind, std::span<const std::uint8_t> piece) = 0;
};

// The values one page record carries. Pixels a line, lines and the paper
// sizes are 16-bit quantities of the printer.
struct PageParameters {
  std::uint32_t paperCode = 0;  // 0 for custom paper
  std::uint32_t mediaType = 0;
  std::uint32_t copies = 1;
  std::uint32_t resolutionY = 600;
  std::uint32_t source = 0;
  std::uint16_t pixelsPerLine = 0;
  std::uint16_t lines = 0;
  std::uint16_t paperWidth = 0;   // pixels, as the printer feeds the sheet
  std::uint16_t paperLength = 0;  // pixels
  std::uint32_t densityCode = 0;
  bool mode1200 = false;          // two dots across each pixel
};

// A 1-bit page: rows of dotsAcross / 8 bytes, first dot in the most
// significant bit, 1 = black. The JBIG encoder may clear the unused bits at the
// end of each row, hence the mutable bits.
struct PageImage {
  std::uint32_t dotsAcross = 0;
  std::uint32_t lines = 0;
  std::span<std::uint8_t> bits;
};

// Each returns false as soon as a piece fails; the pieces already written stay written.
bool WriteJobHeader(StreamSink& sink);
bool WritePageHeader(StreamSink& sink, const PageParameters& page);
bool WritePageImage(StreamSink& sink, const PageImage& image);
// The same for a page already compressed: the JBIG header record, then its data records.
bool WriteJbigImage(StreamSink& sink, std::uint32_t dotsAcross, std::uint32_t lines, std::span<const std::uint8_t> jbig);
// The JBIG image as data records: full 65536-byte chunks, then the rest padded
// with 1 to 32 zero bytes to a multiple of 32.
bool WriteJbigData(StreamSink& sink, std::span<const std::uint8_t> jbig);
bool WritePageTrailer(StreamSink& sink);
bool WriteJobEnd(StreamSink& sink);
bool WriteDuplexPause(StreamSink& sink);

}  // namespace korla::render
