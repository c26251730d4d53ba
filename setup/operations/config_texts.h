// The element texts of a configuration list, in document order.
#pragma once

#include <string>
#include <vector>

#include "setup/operations/setup_config.h"

namespace setup {

inline std::vector<std::u16string> TextsOf(const ConfigList& list) {
  std::vector<std::u16string> texts;
  for (const ConfigEntry& entry : list) texts.emplace_back(entry.szText);
  return texts;
}

}  // namespace setup
