/*
 * Lists the configured scanner INFs, dropping each later entry whose text repeats an earlier one.
 */
#include "setup/program/shared/scanner_infs.h"

#include <string_view>

#include "setup/operations/config_paths.h"

namespace setup {

ConfigList ScannerInfList() {
  ConfigList packages;
  GetConfigList(paths::kScannerInf, "ID", packages);
  RemoveDuplicateEntries(packages);
  return packages;
}

void RemoveDuplicateEntries(ConfigList& list) {
  // i moves on only when the entry stays, since erasing pulls the next entry into slot i.
  for (std::size_t i = 1; i < list.size();) {
    const std::u16string_view text(list[i].szText);
    bool seen = false;
    for (std::size_t j = 0; j < i && !seen; ++j) seen = text == std::u16string_view(list[j].szText);
    if (seen) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace setup
