#include "driver/printer_sink.h"

#include "platform/kernel/clock.h"

namespace korla::render {

namespace {
constexpr int kRetries = 3;
constexpr std::uint64_t kRetryPauseMs = 150;
}  // namespace

BOOL WriteToPrinter(HANDLE printer, const void* data, DWORD length, DWORD* written) {
  *written = 0;
  BOOL result = EngWritePrinter(printer, const_cast<void*>(data), length, written);
  for (int retry = 0; retry < kRetries && !result; ++retry) {
    clock::SleepMs(kRetryPauseMs);
    if (*written == 0) result = EngWritePrinter(printer, const_cast<void*>(data), length, written);
  }
  return result;
}

bool PrinterSink::WritePiece(PieceKind, std::span<const std::uint8_t> piece) {
  DWORD written = 0;
  return WriteToPrinter(printer_, piece.data(), static_cast<DWORD>(piece.size()), &written) &&
         written == piece.size();
}

}  // namespace korla::render
