/*
 * Sorts systems onto the earlier road or the Windows 7 road by OS id, and reads the configured
 * multifunction type.
 */
#include "setup/program/shared/model_roads.h"

#include <string_view>

#include "setup/operations/setup_config.h"
#include "setup/operations/system_operations.h"

namespace setup {

// Exact match, with no trimming.
bool IsMultiFunctionModel() { return std::u16string_view(g_szMultiFuncType) == std::u16string_view(u"1"); }

bool IsWindows7Road(UINT osId) {
  switch (osId) {
    case kOsWindowsXp:
    case kOsServer2003:
    case kOsVista:
    case kOsServer2008:
    case kOsServer2003R2:
    case kOsWindowsXpX64:
      return false;
    default:
      return true;
  }
}

// The same road test, but Server 2008 R2 is also excluded.
bool RemovesDriverPackagesByDifx(UINT osId) { return IsWindows7Road(osId) && osId != kOsServer2008R2; }

bool IsWindows7OrLater() {
  UINT id = 0;
  GetOsVersionId(&id);
  return IsWindows7Road(id);
}

}  // namespace setup
