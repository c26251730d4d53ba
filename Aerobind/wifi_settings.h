// The wizard's settings record: what the pages chose and the outcome of the
// last attempt to put the printer on the network. One record for the process.
#pragma once

#include <atomic>
#include <string>

namespace aerobind {

// The outcome of one attempt, the worker thread's exit code.
inline constexpr int SETWIFI_OK = 0;           // accepted, and the printer answers on the network
inline constexpr int SETWIFI_OK_NOT_CONN = 1;  // accepted, but this computer does not reach the printer
inline constexpr int SETWIFI_ERR_FAIL = 2;     // refused, no answer over USB, or the time limit passed
inline constexpr int SETWIFI_ERR_OFFLINE = 3;  // no supported printer on USB

struct WifiSettingsRecord {
  std::u16string ssid;
  int ssidChanged = 0;   // non-zero when SetSSID stored a name other than the previous (case ignored)
  int securityType = 0;  // 0 none, 1 WEP, 2 or 3 WPA/WPA2; the scanner's 4 to 6 from the list page
  std::u16string password;
  std::atomic<int> result = SETWIFI_ERR_FAIL;  // written by the watchdog thread, read by the pages

  std::u16string GetSSID() const { return ssid; }
  std::u16string GetPassword() const { return password; }
  void SetSSID(const std::u16string& text);
  void SetPassword(const std::u16string& text) { password = text; }
};

WifiSettingsRecord& WifiSettings();

}  // namespace aerobind
