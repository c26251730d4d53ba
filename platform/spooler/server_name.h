// The server and environment arguments of the spooler calls.
#pragma once

#include "platform/kernel/text.h"
#include "platform/spooler/printer_store.h"

namespace korla::spooler {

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
