/*
 * Holds the process's single settings record; SetSSID compares case-insensitively with the old
 * name before replacing it.
 */
#include "Aerobind/wifi_settings.h"

#include "platform/kernel/strings.h"

namespace aerobind {

void WifiSettingsRecord::SetSSID(const std::u16string& text) {
  ssidChanged = _wcsicmp(text.c_str(), ssid.c_str()) != 0;
  ssid = text;
}

WifiSettingsRecord& WifiSettings() {
  static WifiSettingsRecord settings;
  return settings;
}

}  // namespace aerobind
