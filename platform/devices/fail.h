// The usual end of a failed Windows call in this area: the last error set, FALSE returned.
#pragma once

#include "platform/kernel/errors.h"
#include "platform/kernel/types.h"

namespace korla::devices {

inline BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace korla::devices
