// The wireless network scanner: the computer's Wi-Fi adapters and the
// networks each sees, through the first back end that works of Wireless Zero
// Configuration, the WLAN API and NDISUIO with direct NDIS queries.
#pragma once

#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Aerobind/wifi_records.h"
#include "platform/win32.h"

namespace aerobind {

// A scanner failure; the message is formatted with printf rules, at most 512 bytes.
class wlanapi_exception : public std::runtime_error {
 public:
  explicit wlanapi_exception(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* what() const noexcept override { return message_; }

 private:
  char message_[512];
};

class wlanapi {
 public:
  wlanapi() = default;
  ~wlanapi();
  wlanapi(const wlanapi&) = delete;
  wlanapi& operator=(const wlanapi&) = delete;

  // Throws when no back end lists the adapters.
  std::vector<WifiAdapterRecord>& get_adapter_list();
  // The networks of every listed adapter; throws before get_adapter_list has succeeded.
  std::vector<WifiNetworkRecord>& get_bss_list();

 private:
  using Refresh = void (wlanapi::*)();
  using ListNetworks = void (wlanapi::*)(std::u16string_view adapter);

  void TryBackEnd(Refresh refresh, ListNetworks networks);
  void AddAdapter(std::u16string_view name, std::u16string_view description);

  void LoadWzc();
  void WzcRefresh();
  void WzcNetworks(std::u16string_view adapter);
  void LoadWlan();
  void WlanRefresh();
  void WlanNetworks(std::u16string_view adapter);
  void NdisRefresh();
  void NdisNetworks(std::u16string_view adapter);

  struct WzcFunctions {
    DWORD(WINAPI* enumInterfaces)(LPWSTR, INTFS_KEY_TABLE*) = nullptr;
    DWORD(WINAPI* queryInterface)(LPWSTR, DWORD, INTF_ENTRY*, LPDWORD) = nullptr;
    DWORD(WINAPI* refreshInterface)(LPWSTR, DWORD, INTF_ENTRY*, LPDWORD) = nullptr;
  };
  struct WlanFunctions {
    DWORD(WINAPI* openHandle)(DWORD, PVOID, PDWORD, PHANDLE) = nullptr;
    DWORD(WINAPI* closeHandle)(HANDLE, PVOID) = nullptr;
    DWORD(WINAPI* enumInterfaces)(HANDLE, PVOID, PWLAN_INTERFACE_INFO_LIST*) = nullptr;
    DWORD(WINAPI* getNetworkBssList)(HANDLE, const GUID*, const DOT11_SSID*, DOT11_BSS_TYPE, BOOL, PVOID, PWLAN_BSS_LIST*) = nullptr;
    void(WINAPI* freeMemory)(PVOID) = nullptr;
    DWORD(WINAPI* getAvailableNetworkList)(HANDLE, const GUID*, DWORD, PVOID, PWLAN_AVAILABLE_NETWORK_LIST*) = nullptr;
  };

  HMODULE wzcLibrary_ = nullptr;
  HMODULE wlanLibrary_ = nullptr;
  WzcFunctions wzc_;
  WlanFunctions wlan_;
  HANDLE wlanClient_ = nullptr;
  std::vector<WifiAdapterRecord> adapters_;
  std::vector<WifiNetworkRecord> networks_;
  Refresh refresh_ = nullptr;
  ListNetworks listNetworks_ = nullptr;
};

// The scanner the network list page makes for one scan.
class mywlanapi {
 public:
  mywlanapi();
  std::vector<WifiAdapterRecord>& get_adapter_list();
  std::vector<WifiNetworkRecord>& get_bss_list();

 private:
  std::unique_ptr<wlanapi> api_;
  std::vector<WifiAdapterRecord> noAdapters_;
  std::vector<WifiNetworkRecord> noNetworks_;
};

}  // namespace aerobind
