// Named devices: NDISUIO ("\\.\Ndisuio") and the wireless adapters' own
// devices ("\\.\{GUID}"), which answer NDIS queries for their BSSID lists.
#include <cstring>

#include "platform/devices/fail.h"
#include "platform/devices/device_file.h"
#include "platform/devices/device_tree.h"
#include "platform/devices/ndis_bssid.h"
#include "platform/devices/wireless.h"
#include "platform/devices/wireless_settings.h"
#include "platform/kernel/text.h"

namespace korla::devices {
namespace {

// Answers NDISUIO binding queries from wireless settings that are read fresh on every call, so
// binding indexes follow the current adapter list. The bind-wait control succeeds at once.
class NdisuioFile : public DeviceFile {
 public:
  bool Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) override {
    if (code == IOCTL_NDISUIO_BIND_WAIT) return true;
    if (code != IOCTL_NDISUIO_QUERY_BINDING) return Fail(ERROR_INVALID_FUNCTION);
    // Both buffers must hold at least the fixed struct: BindingIndex is read from the input, and
    // the reply is written to the output.
    if (inSize < sizeof(NDISUIO_QUERY_BINDING) || outSize < sizeof(NDISUIO_QUERY_BINDING)) return Fail(ERROR_INVALID_PARAMETER);
    NDISUIO_QUERY_BINDING query;
    std::memcpy(&query, in, sizeof query);
    const WirelessSettings settings = ReadWirelessSettings();
    if (query.BindingIndex >= settings.adapters.size()) return Fail(ERROR_NO_MORE_ITEMS);
    const auto& adapter = settings.adapters[query.BindingIndex];
    const std::u16string name = NdisDeviceName(adapter);
    // Sizes are in bytes and include the terminating NUL, so a 10-character name takes 22 bytes.
    const ULONG nameBytes = static_cast<ULONG>((name.size() + 1) * sizeof(WCHAR));
    const ULONG descrBytes = static_cast<ULONG>((adapter.description.size() + 1) * sizeof(WCHAR));
    // The reply is the struct followed by the name and then the description, with offsets counted
    // from the start of the output buffer.
    const ULONG total = sizeof query + nameBytes + descrBytes;
    if (outSize < total) return Fail(ERROR_INSUFFICIENT_BUFFER);
    query.DeviceNameOffset = sizeof query;
    query.DeviceNameLength = nameBytes;
    query.DeviceDescrOffset = sizeof query + nameBytes;
    query.DeviceDescrLength = descrBytes;
    auto* bytes = static_cast<BYTE*>(out);
    std::memcpy(bytes, &query, sizeof query);
    std::memcpy(bytes + query.DeviceNameOffset, name.c_str(), nameBytes);
    std::memcpy(bytes + query.DeviceDescrOffset, adapter.description.c_str(), descrBytes);
    *returned = total;
    return true;
  }
};

// Bound to one adapter by its GUID. A scan request succeeds without doing anything. A list request
// returns a 4-byte count followed by one NdisBssid record for each network of that adapter.
class WirelessAdapterFile : public DeviceFile {
 public:
  explicit WirelessAdapterFile(GUID guid) : guid_(guid) {}

  bool Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) override {
    if (code != IOCTL_NDIS_QUERY_GLOBAL_STATS) return Fail(ERROR_INVALID_FUNCTION);
    if (inSize < 4) return Fail(ERROR_INVALID_PARAMETER);
    DWORD oid;
    std::memcpy(&oid, in, 4);
    if (oid == OID_802_11_BSSID_LIST_SCAN) return true;
    if (oid != OID_802_11_BSSID_LIST) return Fail(ERROR_NOT_SUPPORTED);
    const WirelessSettings settings = ReadWirelessSettings();
    // The adapter is looked up again on each call because the settings may have changed since the
    // device was opened. Its position in the adapters vector is the index that networks refer to.
    const WirelessAdapter* adapter = FindAdapter(settings, guid_);
    if (!adapter) return Fail(ERROR_DEVICE_NOT_CONNECTED);
    const std::size_t index = static_cast<std::size_t>(adapter - settings.adapters.data());
    // The first four bytes hold the count, which is written after the loop once it is known.
    std::string list(4, '\0');
    std::uint32_t count = 0;
    for (const auto& n : settings.networks)
      if (n.adapter == index) {
        list += NdisBssid(n, NdisPrivacy(n.security));
        ++count;
      }
    std::memcpy(list.data(), &count, 4);
    // The size is checked only after the list is built, because its length depends on the network
    // count: two networks need 4 + 2 × 104 = 212 bytes.
    if (outSize < list.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(out, list.data(), list.size());
    *returned = static_cast<DWORD>(list.size());
    return true;
  }

 private:
  GUID guid_;
};

}  // namespace

// Names resolve only while the settings enable ndisuio. Otherwise, and for an unknown name or a
// GUID that matches no adapter, the call fails with ERROR_FILE_NOT_FOUND.
std::shared_ptr<DeviceFile> OpenNamedDevice(std::u16string_view name) {
  const WirelessSettings settings = ReadWirelessSettings();
  if (settings.ndisuio) {
    if (text::EqualsNoCase(name, u"Ndisuio")) return std::make_shared<NdisuioFile>();
    if (auto guid = ParseGuid(name); guid && FindAdapter(settings, *guid)) return std::make_shared<WirelessAdapterFile>(*guid);
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

}  // namespace korla::devices
