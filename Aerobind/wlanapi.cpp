/*
 * Lists wireless adapters and the networks each one sees, through one of three back ends: WZC, the
 * WLAN API or the NDISUIO driver. get_adapter_list runs the back end that last succeeded, or WZC
 * at first, and on a wlanapi_exception falls to the WLAN API and then to NDISUIO. TryBackEnd
 * remembers a back end's refresh and network-listing members only once its refresh returns.
 * get_bss_list then calls the remembered lister once per adapter name, appending to networks_. The
 * WZC and WLAN libraries and the WLAN client handle, once obtained, are kept until the destructor,
 * and mywlanapi hands out empty lists when its wlanapi could not be allocated.
 */
#include "Aerobind/wlanapi.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace aerobind {
namespace {

// At most this many characters of an adapter's name or description are copied into a record.
constexpr std::size_t kMaxText = 255;
// A braced GUID text: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
constexpr std::size_t kGuidChars = 38;
constexpr DWORD kBindingOutSize = 1044;
constexpr DWORD kMaxBindingText = 1024;
constexpr DWORD kNdisListSize = 6200;
constexpr DWORD kWzcMinListLength = 68;

// A 40-character buffer holds the 38 characters plus the terminator.
std::u16string GuidName(const GUID& guid) {
  WCHAR text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

// The GUID of a braced GUID text; a zero GUID when the text is not one.
GUID ParseGuidName(std::u16string_view name) {
  // Each UTF-16 unit is narrowed to char; only braces, hyphens and hex digits can match the
  // pattern below.
  const std::string narrow(name.begin(), name.end());
  unsigned long data1 = 0;
  unsigned data2 = 0, data3 = 0, b[8] = {};
  GUID guid{};
  // All 11 fields must be read; any shorter match leaves the zero GUID.
  if (std::sscanf(narrow.c_str(), "{%8lx-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &data1, &data2, &data3, &b[0], &b[1], &b[2],
                  &b[3], &b[4], &b[5], &b[6], &b[7]) != 11)
    return guid;
  guid.Data1 = static_cast<DWORD>(data1);
  guid.Data2 = static_cast<WORD>(data2);
  guid.Data3 = static_cast<WORD>(data3);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<BYTE>(b[i]);
  return guid;
}

// Loads a system library once, from System32 only, so that no DLL of its name
// elsewhere is taken.
void LoadOnce(HMODULE& library, LPCWSTR name, const char* failure) {
  // Loaded only while the handle is null, so later refreshes reuse the library until the
  // destructor frees it.
  if (!library) library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) throw wlanapi_exception("%s", failure);
}

template <typename F>
void Resolve(HMODULE library, const char* name, F& function, const char* failure) {
  // The failure text is a format that receives the function name and the error code.
  function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  if (!function) throw wlanapi_exception(failure, name, static_cast<int>(GetLastError()));
}

// The WLAN API's security of a network: open authentication is WEP with a WEP
// cipher and none otherwise, shared-key WEP, anything else WPA/WPA2.
int WlanSecurity(const WLAN_AVAILABLE_NETWORK& n) {
  // Example: open authentication with a TKIP cipher gives kSecurityNone, while a WPA-PSK algorithm
  // falls to kSecurityWpa.
  if (n.dot11DefaultAuthAlgorithm == DOT11_AUTH_ALGO_80211_OPEN) {
    const auto cipher = n.dot11DefaultCipherAlgorithm;
    return cipher == DOT11_CIPHER_ALGO_WEP40 || cipher == DOT11_CIPHER_ALGO_WEP104 || cipher == DOT11_CIPHER_ALGO_WEP
               ? kSecurityWep
               : kSecurityNone;
  }
  return n.dot11DefaultAuthAlgorithm == DOT11_AUTH_ALGO_80211_SHARED_KEY ? kSecurityWep : kSecurityWpa;
}

// A text of `bytes` bytes at `offset` of a binding answer, when it lies within
// the answer and is 1 to 255 characters long.
bool BindingText(const BYTE* answer, DWORD returned, ULONG offset, ULONG bytes, std::u16string& text) {
  // Since offset is checked against returned first, returned - offset cannot wrap. Example:
  // returned 100, offset 90, bytes 20 fails because 20 > 10.
  if (bytes >= kMaxBindingText || offset > returned || bytes > returned - offset) return false;
  // An odd byte count drops its last byte: 11 bytes give 5 characters.
  std::u16string raw(bytes / sizeof(WCHAR), u'\0');
  std::memcpy(raw.data(), answer + offset, raw.size() * sizeof(WCHAR));
  // With no NUL, find gives npos and the whole text is kept.
  text = raw.substr(0, raw.find(u'\0'));
  return !text.empty() && text.size() <= kMaxText;
}

HANDLE OpenNdisDevice(LPCWSTR name) {
  HANDLE device = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (device == INVALID_HANDLE_VALUE)
    throw wlanapi_exception("NDIS: Failed to open connection to NDISUIO with error code: %d", static_cast<int>(GetLastError()));
  return device;
}

}  // namespace

wlanapi_exception::wlanapi_exception(const char* format, ...) : std::runtime_error("wlanapi") {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message_, sizeof message_, format, arguments);
  va_end(arguments);
}

// The client handle is closed before its library is freed, since closeHandle lives in that
// library.
wlanapi::~wlanapi() {
  if (wlanClient_) wlan_.closeHandle(wlanClient_, nullptr);
  if (wlanLibrary_) FreeLibrary(wlanLibrary_);
  if (wzcLibrary_) FreeLibrary(wzcLibrary_);
}

std::vector<WifiAdapterRecord>& wlanapi::get_adapter_list() {
  // Clears the previous result, so calls never accumulate adapters.
  adapters_.clear();
  try {
    // Once refresh_ is set, WZC is not tried first again; a failure here still falls to WLAN and
    // NDISUIO.
    if (refresh_) (this->*refresh_)();
    else TryBackEnd(&wlanapi::WzcRefresh, &wlanapi::WzcNetworks);
  } catch (const wlanapi_exception&) {
    try {
      TryBackEnd(&wlanapi::WlanRefresh, &wlanapi::WlanNetworks);
    } catch (const wlanapi_exception&) {
      try {
        TryBackEnd(&wlanapi::NdisRefresh, &wlanapi::NdisNetworks);
      } catch (const wlanapi_exception&) {
        // Reached only when all three tried back ends have thrown.
        throw wlanapi_exception("Unable to find a valid method for retrieving a list of network adapters");
      }
    }
  }
  return adapters_;
}

std::vector<WifiNetworkRecord>& wlanapi::get_bss_list() {
  // listNetworks_ is set only by a successful TryBackEnd.
  if (!listNetworks_) throw wlanapi_exception("You have to call get_adapter_list() first!");
  networks_.clear();
  // An exception from the lister leaves networks_ holding the networks of the adapters before it.
  for (const WifiAdapterRecord& adapter : adapters_) (this->*listNetworks_)(adapter.name);
  return networks_;
}

void wlanapi::TryBackEnd(Refresh refresh, ListNetworks networks) {
  // Clears again because a back end that threw may have added adapters before failing.
  adapters_.clear();
  (this->*refresh)();
  // Reached only when refresh returned, so a failed back end is never remembered.
  refresh_ = refresh;
  listNetworks_ = networks;
}

void wlanapi::AddAdapter(std::u16string_view name, std::u16string_view description) {
  WifiAdapterRecord record{};
  // The record is zero-filled first, so characters after the copied text stay zero.
  name.copy(record.name, kMaxText);
  description.copy(record.description, kMaxText);
  adapters_.push_back(record);
}

void wlanapi::LoadWzc() {
  LoadOnce(wzcLibrary_, u"wzcsapi", "WZC: Unable to load wzcsapi!\n");
  const char* failure = "WZC: Unable to find process address of function '%s' (error code: %d)\n";
  Resolve(wzcLibrary_, "WZCEnumInterfaces", wzc_.enumInterfaces, failure);
  Resolve(wzcLibrary_, "WZCQueryInterface", wzc_.queryInterface, failure);
  Resolve(wzcLibrary_, "WZCRefreshInterface", wzc_.refreshInterface, failure);
}

void wlanapi::WzcRefresh() {
  LoadWzc();
  INTFS_KEY_TABLE table{};
  if (wzc_.enumInterfaces(nullptr, &table) != ERROR_SUCCESS)
    throw wlanapi_exception("WZC: Interface enumeration failed; WCZ service is probably not running\n");
  // Frees each GUID text and the table on every exit, including the throws inside the loop below.
  struct TableGuard {
    INTFS_KEY_TABLE& table;
    ~TableGuard() {
      for (DWORD i = 0; table.pIntfs && i < table.dwNumIntfs; ++i) LocalFree(table.pIntfs[i].wszGuid);
      LocalFree(table.pIntfs);
    }
  } guard{table};
  for (DWORD i = 0; i < table.dwNumIntfs; ++i) {
    INTF_ENTRY entry{};
    // The entry borrows the table's GUID text; the guard, not this loop, frees it.
    entry.wszGuid = table.pIntfs[i].wszGuid;
    DWORD flags = 0;
    if (wzc_.queryInterface(nullptr, INTF_DESCR, &entry, &flags) != ERROR_SUCCESS)
      throw wlanapi_exception("WZC: Interface query failed; WCZ service is probably not running\n");
    const std::u16string_view name = entry.wszGuid ? std::u16string_view(entry.wszGuid) : std::u16string_view();
    const std::u16string description = entry.wszDescr ? entry.wszDescr : u"";
    LocalFree(entry.wszDescr);
    // Adapters whose texts are too long are skipped, not truncated.
    if (name.size() <= kMaxText && description.size() <= kMaxText) AddAdapter(name, description);
  }
}

void wlanapi::WzcNetworks(std::u16string_view adapter) {
  // A copy gives wszGuid a writable, NUL-terminated buffer, which a string_view does not promise.
  std::u16string guid(adapter);
  INTF_ENTRY entry{};
  entry.wszGuid = guid.data();
  DWORD flags = 0;
  if (wzc_.queryInterface(nullptr, INTF_BSSIDLIST | INTF_LIST_SCAN, &entry, &flags) != ERROR_SUCCESS)
    throw wlanapi_exception("WZC: Interface query failed; WCZ service is probably not running\n");
  RAW_DATA list = entry.rdBSSIDList;
  if (list.dwDataLen < kWzcMinListLength)  // the entry's other layout: the fields from the SSID on lie 8 bytes further
    std::memcpy(&list, reinterpret_cast<const BYTE*>(&entry) + kShiftedBssidListOffset, sizeof list);
  struct DataGuard {
    LPBYTE data;
    ~DataGuard() { LocalFree(data); }
  } guard{list.pData};
  if (!(flags & INTF_BSSIDLIST)) throw wlanapi_exception("WZC: Interface query consistency failure: incorrect flags\n");
  if (list.dwDataLen < kWzcMinListLength || !list.pData)
    throw wlanapi_exception("WZC: Interface query consistency failure: no data or incorrect data length (length: %ld)\n",
                            static_cast<long>(list.dwDataLen));
  // A list the walker rejects ends this adapter with an exception.
  if (!WalkWzcBssidList({list.pData, list.dwDataLen}, networks_)) throw wlanapi_exception("WZC: Bssid structure looks odd. Break!\n");
}

void wlanapi::LoadWlan() {
  LoadOnce(wlanLibrary_, u"wlanapi", "WLAN: Unable to load wlanapi!\n");
  const char* failure = "WLAN: Unable to find process address of function '%s' (error code: %d)\n";
  Resolve(wlanLibrary_, "WlanOpenHandle", wlan_.openHandle, failure);
  Resolve(wlanLibrary_, "WlanCloseHandle", wlan_.closeHandle, failure);
  Resolve(wlanLibrary_, "WlanEnumInterfaces", wlan_.enumInterfaces, failure);
  Resolve(wlanLibrary_, "WlanGetNetworkBssList", wlan_.getNetworkBssList, failure);
  Resolve(wlanLibrary_, "WlanFreeMemory", wlan_.freeMemory, failure);
  Resolve(wlanLibrary_, "WlanGetAvailableNetworkList", wlan_.getAvailableNetworkList, failure);
}

void wlanapi::WlanRefresh() {
  LoadWlan();
  // The client handle is opened once, asking for version 1, and reused by later refreshes and
  // WlanNetworks.
  if (!wlanClient_) {
    DWORD negotiated = 0;
    const DWORD error = wlan_.openHandle(1, nullptr, &negotiated, &wlanClient_);
    if (error != ERROR_SUCCESS) {
      // Reset so that a later refresh tries again and the destructor does not close it.
      wlanClient_ = nullptr;
      throw wlanapi_exception("WLAN: Error creating WLAN API handle (error code: %d)\n", static_cast<int>(error));
    }
  }
  PWLAN_INTERFACE_INFO_LIST list = nullptr;
  // A failed enumeration returns without throwing, so TryBackEnd accepts the WLAN API with no
  // adapters.
  if (wlan_.enumInterfaces(wlanClient_, nullptr, &list) != ERROR_SUCCESS || !list) return;
  for (DWORD i = 0; i < list->dwNumberOfItems; ++i) {
    const WLAN_INTERFACE_INFO& info = list->InterfaceInfo[i];
    // A description filling the whole array without a NUL ends at WLAN_MAX_NAME_LENGTH characters.
    const WCHAR* end = std::find(info.strInterfaceDescription, info.strInterfaceDescription + WLAN_MAX_NAME_LENGTH, u'\0');
    AddAdapter(GuidName(info.InterfaceGuid), std::u16string_view(info.strInterfaceDescription, end).substr(0, kMaxText));
  }
  wlan_.freeMemory(list);
}

void wlanapi::WlanNetworks(std::u16string_view adapter) {
  if (adapter.size() != kGuidChars)
    throw wlanapi_exception("WLAN: No adapter name given or length mismatch (should be 38 wchars long)");
  // Text of the right length that is not a GUID is queried as the zero GUID.
  const GUID guid = ParseGuidName(adapter);
  PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
  const DWORD status = wlan_.getAvailableNetworkList(wlanClient_, &guid, WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES, nullptr, &list);
  if (status != ERROR_SUCCESS)
    throw wlanapi_exception("WLAN: Unable to get BSS list using WlanGetAvailableNetworkList (return code: %ld)\n", static_cast<long>(status));
  for (DWORD i = 0; list && i < list->dwNumberOfItems; ++i) {
    const WLAN_AVAILABLE_NETWORK& n = list->Network[i];
    if (n.strProfileName[0]) continue;  // the same network once more, through a saved profile
    // Clamped to DOT11_SSID_MAX_LENGTH, so a bad length never reads past ucSSID.
    const std::size_t ssidLength = std::min<std::size_t>(n.dot11Ssid.uSSIDLength, DOT11_SSID_MAX_LENGTH);
    // Quality 0 to 100 maps to -100 to -50; 75 gives 37 - 100 = -63 after integer division.
    networks_.push_back(NetworkRecord({n.dot11Ssid.ucSSID, ssidLength}, static_cast<std::int32_t>(n.wlanSignalQuality / 2) - 100,
                                      WlanSecurity(n)));
  }
  if (list) wlan_.freeMemory(list);
}

void wlanapi::NdisRefresh() {
  HANDLE uio = OpenNdisDevice(u"\\\\.\\Ndisuio");
  struct HandleGuard {
    HANDLE handle;
    ~HandleGuard() { CloseHandle(handle); }
  } guard{uio};
  DWORD returned = 0;
  // Waits for NDISUIO's bindings before they are queried.
  if (!DeviceIoControl(uio, IOCTL_NDISUIO_BIND_WAIT, nullptr, 0, nullptr, 0, &returned, nullptr))
    throw wlanapi_exception("NDIS: IOCTL_NDISUIO_BIND_WAIT failed with error code: %d", static_cast<int>(GetLastError()));
  // Bindings are asked for by index until the driver refuses one.
  for (ULONG index = 0;; ++index) {
    NDISUIO_QUERY_BINDING query{index, 0, 0, 0, 0};
    BYTE answer[kBindingOutSize] = {};
    if (!DeviceIoControl(uio, IOCTL_NDISUIO_QUERY_BINDING, &query, sizeof query, answer, sizeof answer, &returned, nullptr)) break;
    // Never trusts a returned size larger than the buffer.
    returned = std::min<DWORD>(returned, sizeof answer);
    // Too short to hold the binding header, so its offsets cannot be read.
    if (returned < sizeof query) continue;
    std::memcpy(&query, answer, sizeof query);
    std::u16string name, description;
    if (!BindingText(answer, returned, query.DeviceNameOffset, query.DeviceNameLength, name) ||
        !BindingText(answer, returned, query.DeviceDescrOffset, query.DeviceDescrLength, description))
      continue;
    // Example: "\DEVICE\{GUID}" becomes "{GUID}" after erasing the prefix and its 8 characters.
    const std::size_t prefix = name.find(u"\\DEVICE\\");
    if (prefix != std::u16string::npos) name.erase(0, prefix + 8);
    AddAdapter(name, description);
  }
}

void wlanapi::NdisNetworks(std::u16string_view adapter) {
  const std::u16string name(adapter);
  char narrow[kMaxText + 1] = {};
  // At most 255 bytes are written in the ANSI code page.
  WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, narrow, kMaxText, nullptr, nullptr);
  // Keeps the text terminated even when the conversion fills the whole buffer.
  narrow[kMaxText] = '\0';
  const std::string path = std::string("\\\\.\\") + narrow;
  HANDLE device = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (device == INVALID_HANDLE_VALUE)
    throw wlanapi_exception("NDIS: Failed to open connection to NDISUIO with error code: %d", static_cast<int>(GetLastError()));
  DWORD oid = OID_802_11_BSSID_LIST_SCAN, returned = 0;
  // Asks the adapter to scan; the result of this request is not checked.
  DeviceIoControl(device, IOCTL_NDIS_QUERY_GLOBAL_STATS, &oid, sizeof oid, nullptr, 0, &returned, nullptr);
  oid = OID_802_11_BSSID_LIST;
  std::vector<BYTE> list(kNdisListSize, 0);
  returned = 0;
  // A failed query is treated as an empty list.
  if (!DeviceIoControl(device, IOCTL_NDIS_QUERY_GLOBAL_STATS, &oid, sizeof oid, list.data(), kNdisListSize, &returned, nullptr))
    returned = 0;
  CloseHandle(device);
  // The length passed on never exceeds the buffer.
  WalkNdisBssidList({list.data(), std::min<DWORD>(returned, kNdisListSize)}, networks_);
}

// With std::nothrow, a failed allocation leaves api_ null instead of throwing.
mywlanapi::mywlanapi() : api_(new (std::nothrow) wlanapi) {}

// Without a wlanapi, the member empty vectors are returned.
std::vector<WifiAdapterRecord>& mywlanapi::get_adapter_list() { return api_ ? api_->get_adapter_list() : noAdapters_; }

std::vector<WifiNetworkRecord>& mywlanapi::get_bss_list() { return api_ ? api_->get_bss_list() : noNetworks_; }

}  // namespace aerobind
