// Windows error codes for host (errno) failures.
#pragma once

#include "platform/kernel/types.h"

namespace korla::kernel {

KORLA_EXPORT DWORD ErrorFromErrno(int error);

}  // namespace korla::kernel
