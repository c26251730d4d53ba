// Checks shared by the spooler calls: whether the spooler answers, their
// server and environment arguments, and failing with a last error.
#pragma once

#include "platform/devices/services.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/spooler/printer_store.h"

namespace korla::spooler {

// Sets the last error; false, for `return Fail(...)` in BOOL calls.
inline bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// Whether the spooler answers: while the Spooler service is not running,
// every spooler call fails with RPC_S_SERVER_UNAVAILABLE, as calls to a
// spooler whose RPC server is down do. Every call passes here, through
// ReachServer, LookupHandle or opening a printer by name.
inline bool SpoolerAvailable() {
  if (devices::IsServiceRunning(u"Spooler")) return true;
  SetLastError(RPC_S_SERVER_UNAVAILABLE);
  return false;
}

// The server a call names, reached: NULL, empty or "\\name" is this
// machine's spooler; any other name fails with ERROR_INVALID_NAME.
inline bool ReachServer(LPCWSTR name) {
  if (!SpoolerAvailable()) return false;
  const std::u16string_view n = text::View(name);
  if (n.empty() || (n.starts_with(u"\\\\") && n.find(u'\\', 2) == std::u16string_view::npos)) return true;
  SetLastError(ERROR_INVALID_NAME);
  return false;
}

// NULL, empty or "Windows x64"; anything else fails with ERROR_INVALID_ENVIRONMENT.
inline bool IsOwnEnvironment(LPCWSTR environment) {
  const std::u16string_view e = text::View(environment);
  if (e.empty() || text::EqualsNoCase(e, kEnvironment)) return true;
  SetLastError(ERROR_INVALID_ENVIRONMENT);
  return false;
}

}  // namespace korla::spooler
