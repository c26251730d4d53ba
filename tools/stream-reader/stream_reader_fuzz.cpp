// Feeds whole printer streams of any bytes to the stream reader.
#include <cstddef>
#include <cstdint>

#include "tools/stream-reader/page_summary.h"
#include "tools/stream-reader/stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    for (const auto& page : korla::stream_reader::ReadStream({data, size}).pages) (void)korla::stream_reader::DescribePage(page);
  } catch (const korla::stream_reader::StreamError&) {
  }
  return 0;
}
