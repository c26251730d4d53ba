// Checks shared by the spooler calls: their server and environment
// arguments, and failing with a last error.
#pragma once

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/spooler/printer_store.h"

namespace korla::spooler {

// Sets the last error; false, for `return Fail(...)` in BOOL calls.
inline bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// NULL, empty, or "\\name": this machine's spooler.
inline bool IsLocalServer(LPCWSTR name) {
  const std::u16string_view n = text::View(name);
  return n.empty() || (n.starts_with(u"\\\\") && n.find(u'\\', 2) == std::u16string_view::npos);
}

// NULL, empty or "Windows x64"; anything else fails with ERROR_INVALID_ENVIRONMENT.
inline bool IsOwnEnvironment(LPCWSTR environment) {
  const std::u16string_view e = text::View(environment);
  if (e.empty() || text::EqualsNoCase(e, kEnvironment)) return true;
  SetLastError(ERROR_INVALID_ENVIRONMENT);
  return false;
}

}  // namespace korla::spooler
