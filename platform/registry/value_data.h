// Value data handed to a caller's buffer, shared by the W and ANSI queries.
#pragma once

#include <cstring>
#include <string_view>

#include "platform/kernel/errors.h"
#include "platform/kernel/types.h"

namespace korla::registry {

// The size protocol of RegQueryValueEx: without `size` nothing is copied;
// without `buffer`, or with one too small, *size learns the size needed.
inline LONG CopyValueData(std::string_view data, LPBYTE buffer, LPDWORD size) {
  if (!size) return ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(data.size());
  if (buffer && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (buffer) std::memcpy(buffer, data.data(), data.size());
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace korla::registry
