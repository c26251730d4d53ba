// Feeds arbitrary bytes to the status pipe decoder, in reads of sizes the
// input's first byte chooses, until the stream ends or says quit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "SM/Wardlet/status_globals.h"
#include "SM/Wardlet/status_pipe_decoder.h"

namespace {

class NoEvents : public korla::wardlet::StatusEvents {
 public:
  UINT ReadValue(LPCWSTR, LPCWSTR) override { return value_++ % 3; }
  void WriteValue(LPCWSTR section, LPCWSTR key, LPCWSTR value) override { sink_ += section[0] + key[0] + value[0]; }
  void PrinterNamed(LPCWSTR name) override { korla::wardlet::SetCurrentPrinter(name); }
  void PostStatus(const korla::wardlet::PrinterStatusRecord& record, LPARAM) override {
    sink_ += record.szPrinterName[0] + record.szPortName[0];
  }
  void PostExit() override {}
  void Trace(LPCWSTR text) override { sink_ += text[0]; }

 private:
  UINT value_ = 0;
  unsigned sink_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = data[0] % 32 + 1;
  ++data;
  --size;
  std::size_t offset = 0;
  NoEvents events;
  korla::wardlet::g_bStatusPaused = FALSE;
  korla::wardlet::StatusPipeDecoder decoder(
      [&](void* buffer, DWORD want, DWORD* read) {
        const std::size_t n = std::min({static_cast<std::size_t>(want), chunk, size - offset});
        if (n == 0) return false;
        std::memcpy(buffer, data + offset, n);
        offset += n;
        *read = static_cast<DWORD>(n);
        return true;
      },
      events);
  for (int messages = 0; messages < 10000; ++messages)
    if (decoder.ReadMessage() != korla::wardlet::StatusPipeDecoder::Outcome::kNext) break;
  return 0;
}
