// The Wireless Zero Configuration stand-in.
#include <cstring>

#include "platform/devices/device_tree.h"
#include "platform/devices/ndis_bssid.h"
#include "platform/devices/services.h"
#include "platform/devices/wireless.h"
#include "platform/devices/wireless_settings.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"

using namespace korla;
using namespace korla::devices;

namespace {

// Allocates one byte more than the data, zero-filled by LPTR, so the copy always ends in a zero
// byte; when LocalAlloc fails it returns null and copies nothing.
LPBYTE CopyBytes(const std::string& bytes) {
  auto* out = static_cast<LPBYTE>(LocalAlloc(LPTR, bytes.size() + 1));
  if (out) std::memcpy(out, bytes.data(), bytes.size());
  return out;
}

// Copies the UTF-16 text with its terminating zero, (size + 1) * sizeof(WCHAR) bytes: "abcd" gives
// 10 bytes, and CopyBytes adds one more zero byte.
LPWSTR CopyText(const std::u16string& text) {
  return reinterpret_cast<LPWSTR>(CopyBytes(std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(WCHAR))));
}

// The BSSID list: the number of entries, a reserved word, then per entry its
// length (4 + the record) and an NDIS_WLAN_BSSID record.
std::string BssidList(const WirelessSettings& settings, std::size_t adapter) {
  std::string entries;
  std::uint32_t count = 0;
  for (const auto& n : settings.networks) {
    if (n.adapter != adapter) continue;
    // The length field counts itself (4 bytes) plus the fixed-size record, so every entry has the
    // same length.
    const std::uint32_t length = 4 + kNdisBssidSize;
    entries.append(reinterpret_cast<const char*>(&length), 4);
    entries += NdisBssid(n, NdisPrivacy(n.security));
    ++count;
  }
  // An 8-byte header: the entry count in the first four bytes and the reserved word left zero;
  // with two matching networks the list is 8 + 2 * (4 + kNdisBssidSize) bytes.
  std::string list(8, '\0');
  std::memcpy(list.data(), &count, 4);
  return list + entries;
}

// The adapter an interface entry names, when the service runs; else the error.
DWORD FindEntryAdapter(const WirelessSettings& settings, const INTF_ENTRY* entry, LPDWORD outFlags, std::size_t* index) {
  if (!entry || !outFlags) return ERROR_INVALID_PARAMETER;
  *outFlags = 0;
  // The flags were cleared above, so a caller sees no flags set even when the service is off.
  if (!settings.wzc) return RPC_S_SERVER_UNAVAILABLE;
  auto guid = ParseGuid(text::View(entry->wszGuid));
  const WirelessAdapter* adapter = guid ? FindAdapter(settings, *guid) : nullptr;
  if (!adapter) return ERROR_FILE_NOT_FOUND;
  *index = static_cast<std::size_t>(adapter - settings.adapters.data());
  return ERROR_SUCCESS;
}

}  // namespace

WINAPI_EXPORT DWORD WINAPI WZCEnumInterfaces(LPWSTR, INTFS_KEY_TABLE* interfaces) {
  if (!interfaces) return ERROR_INVALID_PARAMETER;
  const WirelessSettings settings = ReadWirelessSettings();
  if (!settings.wzc) return RPC_S_SERVER_UNAVAILABLE;
  const std::size_t count = settings.adapters.size();
  // At least one entry is allocated, so an empty adapter list still gives a non-null table with a
  // count of 0.
  auto* keys = static_cast<INTF_KEY_ENTRY*>(LocalAlloc(LPTR, std::max<std::size_t>(count, 1) * sizeof(INTF_KEY_ENTRY)));
  if (!keys) return ERROR_NOT_ENOUGH_MEMORY;
  for (std::size_t i = 0; i < count; ++i) keys[i].wszGuid = CopyText(GuidText(settings.adapters[i].guid));
  interfaces->dwNumIntfs = static_cast<DWORD>(count);
  interfaces->pIntfs = keys;
  return ERROR_SUCCESS;
}

WINAPI_EXPORT DWORD WINAPI WZCQueryInterface(LPWSTR, DWORD inFlags, INTF_ENTRY* entry, LPDWORD outFlags) {
  const WirelessSettings settings = ReadWirelessSettings();
  std::size_t index = 0;
  // Any nonzero error from the lookup is returned at once, before any field of the entry is
  // written.
  if (const DWORD error = FindEntryAdapter(settings, entry, outFlags, &index)) return error;
  if (inFlags & INTF_DESCR) {
    entry->wszDescr = CopyText(settings.adapters[index].description);
    *outFlags |= INTF_DESCR;
  }
  if (inFlags & INTF_SSID) {
    // Every connected network on this adapter writes rdSSID in turn, so the last one in the
    // settings list is what the caller sees.
    for (const auto& n : settings.networks)
      if (n.adapter == index && n.connected) {
        entry->rdSSID = {static_cast<DWORD>(n.ssid.size()), CopyBytes(n.ssid)};
        *outFlags |= INTF_SSID;
      }
  }
  // A scan is reported as answered, though it fills in no data.
  if (inFlags & INTF_LIST_SCAN) *outFlags |= INTF_LIST_SCAN;
  if (inFlags & INTF_BSSIDLIST) {
    const std::string list = BssidList(settings, index);
    const RAW_DATA data{static_cast<DWORD>(list.size()), CopyBytes(list)};
    // With the shifted layout, the RAW_DATA goes kShiftedBssidListOffset bytes into the entry
    // instead of into rdBSSIDList.
    if (settings.wzcShiftedLayout) std::memcpy(reinterpret_cast<BYTE*>(entry) + kShiftedBssidListOffset, &data, sizeof data);
    else entry->rdBSSIDList = data;
    *outFlags |= INTF_BSSIDLIST;
  }
  return ERROR_SUCCESS;
}

// A scan finds what the settings list; there is nothing to refresh.
WINAPI_EXPORT DWORD WINAPI WZCRefreshInterface(LPWSTR, DWORD inFlags, INTF_ENTRY* entry, LPDWORD outFlags) {
  const WirelessSettings settings = ReadWirelessSettings();
  std::size_t index = 0;
  if (const DWORD error = FindEntryAdapter(settings, entry, outFlags, &index)) return error;
  *outFlags = inFlags & INTF_LIST_SCAN;
  return ERROR_SUCCESS;
}
