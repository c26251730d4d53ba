#include "driver/jbig_encoder.h"

extern "C" {
#include <jbig.h>
}

#include <new>
#include <stdexcept>

#include "driver/stream_format.h"

namespace korla::render {

namespace {

// The encoder hands its output in small blocks through a C callback, which
// must not throw: an allocation failure is remembered and reported afterwards.
struct EncoderOutput {
  std::vector<std::uint8_t> bytes;
  bool failed = false;
};

void AppendEncoderOutput(unsigned char* start, std::size_t length, void* context) {
  auto* output = static_cast<EncoderOutput*>(context);
  if (output->failed) return;
  try {
    output->bytes.insert(output->bytes.end(), start, start + length);
  } catch (const std::bad_alloc&) {
    output->failed = true;
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeJbig(std::uint32_t width, std::uint32_t height, std::span<std::uint8_t> bits) {
  if (bits.size() < (width + 7) / 8 * std::size_t{height}) throw std::invalid_argument("page bits shorter than the page");
  EncoderOutput output;
  unsigned char* planes[1] = {bits.data()};
  jbg_enc_state state;
  jbg_enc_init(&state, width, height, 1, planes, AppendEncoderOutput, &output);
  jbg_enc_layers(&state, 0);
  jbg_enc_lrange(&state, 0, -1);
  jbg_enc_options(&state, kJbigOrder, kJbigOptions, kJbigStripeLines, 0, 0);
  jbg_enc_out(&state);
  jbg_enc_free(&state);
  if (output.failed) throw std::bad_alloc();
  return std::move(output.bytes);
}

}  // namespace korla::render
