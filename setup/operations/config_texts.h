// The element texts of configuration lists, in document order.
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

// The texts of the elements at a slash path of the loaded configuration.
inline std::vector<std::u16string> ConfigTexts(LPCWSTR path) {
  ConfigList list;
  GetConfigList(path, nullptr, list);
  return TextsOf(list);
}

}  // namespace setup
