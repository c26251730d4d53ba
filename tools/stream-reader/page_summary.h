// A page's settings in words, as a person reads them off the printer stream:
// paper, print mode, copies, source, media and density.
#pragma once

#include <string>

#include "tools/stream-reader/stream_reader.h"

namespace korla::stream_reader {

// E.g. "Letter, 600 dpi mode, 1 copy, automatic source, media type 1, density 2".
std::string DescribePage(const StreamPage& page);

}  // namespace korla::stream_reader
