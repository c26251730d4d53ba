// The wireless stand-ins: the WLAN API, Wireless Zero Configuration and the
// NDISUIO device, each reporting the adapters and networks of the machine's
// wireless settings (wireless_settings.h).
//
// The networks' privacy words in WZC and NDIS lists are NDIS's: 0 for an
// open network, 1 for WPA and 2 for WEP.
#pragma once

#include <cstddef>

#include "platform/kernel/errors.h"
#include "platform/kernel/types.h"

// WLAN API
#define WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES 0x00000001u
// These two values are bits of a network's dwFlags, while the INCLUDE_ALL flag above is a request
// flag, so the shared value 1 does not clash.
#define WLAN_AVAILABLE_NETWORK_CONNECTED 0x00000001u
#define WLAN_AVAILABLE_NETWORK_HAS_PROFILE 0x00000002u
#define WLAN_MAX_NAME_LENGTH 256
// The SSID is counted by uSSIDLength in bytes, up to 32, and carries no terminator.
#define DOT11_SSID_MAX_LENGTH 32

enum DOT11_BSS_TYPE { dot11_BSS_type_infrastructure = 1, dot11_BSS_type_independent = 2, dot11_BSS_type_any = 3 };
enum DOT11_AUTH_ALGORITHM {
  DOT11_AUTH_ALGO_80211_OPEN = 1,
  DOT11_AUTH_ALGO_80211_SHARED_KEY = 2,
  DOT11_AUTH_ALGO_WPA = 3,
  DOT11_AUTH_ALGO_WPA_PSK = 4,
  DOT11_AUTH_ALGO_RSNA = 6,
  DOT11_AUTH_ALGO_RSNA_PSK = 7,
};
enum DOT11_CIPHER_ALGORITHM {
  DOT11_CIPHER_ALGO_NONE = 0x00,
  DOT11_CIPHER_ALGO_WEP40 = 0x01,
  DOT11_CIPHER_ALGO_TKIP = 0x02,
  DOT11_CIPHER_ALGO_CCMP = 0x04,
  DOT11_CIPHER_ALGO_WEP104 = 0x05,
  // WEP is a value of its own here, not a mask made from WEP40 and WEP104.
  DOT11_CIPHER_ALGO_WEP = 0x101,
};
enum WLAN_INTERFACE_STATE { wlan_interface_state_not_ready = 0, wlan_interface_state_connected = 1, wlan_interface_state_disconnected = 4 };

struct DOT11_SSID {
  ULONG uSSIDLength;
  UCHAR ucSSID[DOT11_SSID_MAX_LENGTH];
};
using PDOT11_SSID = DOT11_SSID*;

struct WLAN_INTERFACE_INFO {
  GUID InterfaceGuid;
  WCHAR strInterfaceDescription[WLAN_MAX_NAME_LENGTH];
  WLAN_INTERFACE_STATE isState;
};
// The size is 532: a 16-byte GUID, 256 WCHARs of 2 bytes each (512 bytes) and a 4-byte enum.
static_assert(sizeof(WLAN_INTERFACE_INFO) == 532);

struct WLAN_INTERFACE_INFO_LIST {
  DWORD dwNumberOfItems;
  DWORD dwIndex;
  // A list carries dwNumberOfItems entries, and its allocation is sized for that count rather than
  // for one.
  WLAN_INTERFACE_INFO InterfaceInfo[1];
};
using PWLAN_INTERFACE_INFO_LIST = WLAN_INTERFACE_INFO_LIST*;
static_assert(offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) == 8);

struct WLAN_AVAILABLE_NETWORK {
  WCHAR strProfileName[WLAN_MAX_NAME_LENGTH];
  DOT11_SSID dot11Ssid;
  DOT11_BSS_TYPE dot11BssType;
  ULONG uNumberOfBssids;
  BOOL bNetworkConnectable;
  DWORD wlanNotConnectableReason;
  ULONG uNumberOfPhyTypes;
  DWORD dot11PhyTypes[8];
  BOOL bMorePhyTypes;
  ULONG wlanSignalQuality;
  BOOL bSecurityEnabled;
  DOT11_AUTH_ALGORITHM dot11DefaultAuthAlgorithm;
  DOT11_CIPHER_ALGORITHM dot11DefaultCipherAlgorithm;
  DWORD dwFlags;
  DWORD dwReserved;
};
// The name takes 512 bytes and the SSID 36 (4 + 32), so the SSID sits at 512; the following
// DWORD-sized fields then place signal quality at 604, dwFlags at 620 and the total at 628.
static_assert(sizeof(WLAN_AVAILABLE_NETWORK) == 628 && offsetof(WLAN_AVAILABLE_NETWORK, dot11Ssid) == 512 &&
              offsetof(WLAN_AVAILABLE_NETWORK, wlanSignalQuality) == 604 && offsetof(WLAN_AVAILABLE_NETWORK, dwFlags) == 620);

struct WLAN_AVAILABLE_NETWORK_LIST {
  DWORD dwNumberOfItems;
  DWORD dwIndex;
  WLAN_AVAILABLE_NETWORK Network[1];
};
using PWLAN_AVAILABLE_NETWORK_LIST = WLAN_AVAILABLE_NETWORK_LIST*;

struct WLAN_RATE_SET {
  ULONG uRateSetLength;
  USHORT usRateSet[126];
};

struct WLAN_BSS_ENTRY {
  DOT11_SSID dot11Ssid;
  ULONG uPhyId;
  BYTE dot11Bssid[6];
  DOT11_BSS_TYPE dot11BssType;
  DWORD dot11BssPhyType;
  LONG lRssi;
  ULONG uLinkQuality;
  BOOLEAN bInRegDomain;
  USHORT usBeaconPeriod;
  ULONGLONG ullTimestamp;
  ULONGLONG ullHostTimestamp;
  USHORT usCapabilityInformation;
  ULONG ulChCenterFrequency;
  WLAN_RATE_SET wlanRateSet;
  ULONG ulIeOffset;
  ULONG ulIeSize;
};
// Two padding bytes after the 6-byte BSSID align the BSS type at 48, so lRssi falls at 56; the
// timestamps align to 72, and the 256-byte rate set starts at 96.
static_assert(sizeof(WLAN_BSS_ENTRY) == 360 && offsetof(WLAN_BSS_ENTRY, lRssi) == 56 && offsetof(WLAN_BSS_ENTRY, wlanRateSet) == 96);

struct WLAN_BSS_LIST {
  DWORD dwTotalSize;
  DWORD dwNumberOfItems;
  WLAN_BSS_ENTRY wlanBssEntries[1];
};
using PWLAN_BSS_LIST = WLAN_BSS_LIST*;
static_assert(offsetof(WLAN_BSS_LIST, wlanBssEntries) == 8);

WINAPI_EXPORT DWORD WINAPI WlanOpenHandle(DWORD clientVersion, PVOID reserved, PDWORD negotiatedVersion, PHANDLE client);
WINAPI_EXPORT DWORD WINAPI WlanCloseHandle(HANDLE client, PVOID reserved);
WINAPI_EXPORT DWORD WINAPI WlanEnumInterfaces(HANDLE client, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* list);
WINAPI_EXPORT DWORD WINAPI WlanGetAvailableNetworkList(HANDLE client, const GUID* interfaceGuid, DWORD flags, PVOID reserved,
                                                       PWLAN_AVAILABLE_NETWORK_LIST* list);
WINAPI_EXPORT DWORD WINAPI WlanGetNetworkBssList(HANDLE client, const GUID* interfaceGuid, const DOT11_SSID* ssid,
                                                 DOT11_BSS_TYPE bssType, BOOL securityEnabled, PVOID reserved,
                                                 PWLAN_BSS_LIST* list);
// Lists returned by WlanEnumInterfaces, WlanGetAvailableNetworkList and WlanGetNetworkBssList are
// released with WlanFreeMemory.
WINAPI_EXPORT void WINAPI WlanFreeMemory(PVOID memory);

// Wireless Zero Configuration
#define INTF_DESCR 0x00010000u
#define INTF_SSID 0x00000200u
#define INTF_BSSIDLIST 0x04000000u
#define INTF_LIST_SCAN 0x08000000u

struct INTF_KEY_ENTRY {
  LPWSTR wszGuid;
};
struct INTFS_KEY_TABLE {
  DWORD dwNumIntfs;
  INTF_KEY_ENTRY* pIntfs;
};
// 16 bytes means the pointer is 8 bytes, aligned after a 4-byte count and 4 bytes of padding.
static_assert(sizeof(INTFS_KEY_TABLE) == 16);

struct RAW_DATA {
  DWORD dwDataLen;
  LPBYTE pData;
};

struct INTF_ENTRY {
  LPWSTR wszGuid;
  LPWSTR wszDescr;
  ULONG ulMediaState;
  ULONG ulMediaType;
  ULONG ulPhysicalMediaType;
  INT nInfraMode;
  INT nAuthMode;
  INT nWepStatus;
  DWORD dwCtlFlags;
  DWORD dwCapabilities;
  RAW_DATA rdSSID;
  RAW_DATA rdBSSID;
  RAW_DATA rdBSSIDList;
  RAW_DATA rdStSSIDList;
  RAW_DATA rdCtrlData;
  BOOL bInitialized;
};
// Each RAW_DATA takes 16 bytes (a length, padding and a pointer), so from rdSSID at 48 the BSSID
// list falls at 80; bInitialized ends at 132, and padding brings the size to 136.
static_assert(offsetof(INTF_ENTRY, rdSSID) == 48 && offsetof(INTF_ENTRY, rdBSSIDList) == 80 && sizeof(INTF_ENTRY) == 136);
// In the entry's other layout the fields from rdSSID on lie 8 bytes further:
// the BSSID list's RAW_DATA starts at byte 88.
inline constexpr std::size_t kShiftedBssidListOffset = offsetof(INTF_ENTRY, rdBSSIDList) + 8;

// Lists and texts are allocated with LocalAlloc; the caller frees them with LocalFree.
WINAPI_EXPORT DWORD WINAPI WZCEnumInterfaces(LPWSTR server, INTFS_KEY_TABLE* interfaces);
// inFlags selects the INTF_ fields to fill, and outFlags reports which of them were returned.
WINAPI_EXPORT DWORD WINAPI WZCQueryInterface(LPWSTR server, DWORD inFlags, INTF_ENTRY* entry, LPDWORD outFlags);
WINAPI_EXPORT DWORD WINAPI WZCRefreshInterface(LPWSTR server, DWORD inFlags, INTF_ENTRY* entry, LPDWORD outFlags);

// NDISUIO ("\\.\Ndisuio") and the adapters' own devices ("\\.\{GUID}")
#define IOCTL_NDISUIO_QUERY_BINDING 0x12C80Cu
#define IOCTL_NDISUIO_BIND_WAIT 0x12C810u
#define IOCTL_NDIS_QUERY_GLOBAL_STATS 0x170002u
#define OID_802_11_BSSID_LIST_SCAN 0x0D01011Au
#define OID_802_11_BSSID_LIST 0x0D010217u

struct NDISUIO_QUERY_BINDING {
  ULONG BindingIndex;
  ULONG DeviceNameOffset;
  ULONG DeviceNameLength;
  ULONG DeviceDescrOffset;
  ULONG DeviceDescrLength;
};
// Five ULONGs make 20 bytes; the offsets point past this header into the same output buffer, where
// the device name and description follow.
static_assert(sizeof(NDISUIO_QUERY_BINDING) == 20);
