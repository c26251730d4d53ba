// The spooler's two-call size protocol for the listings of korla-machine.
#pragma once

#include <vector>

#include "platform/spooler/winspool.h"

namespace korla::tools {

// Runs an enumeration once for its size and once for its records; no records when it fails.
template <class Enumerate>
std::vector<BYTE> Enumerated(Enumerate enumerate, DWORD* count) {
  DWORD needed = 0;
  enumerate(nullptr, 0, &needed, count);
  std::vector<BYTE> buffer(needed);
  if (!enumerate(buffer.data(), needed, &needed, count)) *count = 0;
  return buffer;
}

}  // namespace korla::tools
