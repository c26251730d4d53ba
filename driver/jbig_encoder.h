// JBIG compression of a 1-bit page with the options the printer expects:
// one layer, stripes of 128 lines, typical prediction, two-line template.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace korla::render {

// The whole JBIG image (bi-level image header first) of a page of `width` x
// `height` dots; `bits` are rows of width / 8 bytes (see PageImage). The output
// grows as far as the encoder needs, even beyond the size of the page itself.
// Throws std::bad_alloc when it cannot be held, std::invalid_argument when
// `bits` is shorter than the page.
std::vector<std::uint8_t> EncodeJbig(std::uint32_t width, std::uint32_t height, std::span<std::uint8_t> bits);

}  // namespace korla::render
