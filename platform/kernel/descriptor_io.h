// Whole writes and copies on host descriptors, resumed after a signal.
#pragma once

#include <string_view>

#include "platform/kernel/types.h"

namespace korla::kernel {

// Writes every byte; false (errno set) when a write fails.
KORLA_EXPORT bool WriteAll(int fd, std::string_view bytes);
// Copies what `in` holds from its position to its end into `out`; false
// (errno set) when a read or a write fails.
KORLA_EXPORT bool CopyAll(int in, int out);

}  // namespace korla::kernel
