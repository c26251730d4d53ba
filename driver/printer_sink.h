// Sends the pieces of the printer stream to the spooler through the engine.
#pragma once

#include "driver/engine_interface.h"
#include "driver/stream_writer.h"

namespace korla::render {

// One WritePrinter with the spooler's refusals retried: up to three more
// attempts 150 ms apart, calling again only while nothing was written.
BOOL WriteToPrinter(HANDLE printer, const void* data, DWORD length, DWORD* written);

class PrinterSink : public StreamSink {
 public:
  explicit PrinterSink(HANDLE printer) : printer_(printer) {}
  // True only when the whole piece was written.
  bool WritePiece(PieceKind kind, std::span<const std::uint8_t> piece) override;

 private:
  HANDLE printer_;
};

}  // namespace korla::render
