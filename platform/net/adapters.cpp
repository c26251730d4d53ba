// GetAdaptersAddresses: one adapter per interface, with its unicast addresses.
#include <cstring>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/net/host_interfaces.h"
#include "platform/net/iphlpapi.h"
#include "platform/net/winsock_internal.h"

using namespace korla::net;

namespace {

// Lays the adapters out in one block from `base` and returns the bytes they
// take; with a null base it only counts.
class Layout {
 public:
  explicit Layout(char* base) : base_(base) {}
  template <class T>
  T* Take(std::size_t bytes = sizeof(T)) {
    used_ = (used_ + 7) & ~std::size_t{7};
    T* p = base_ ? reinterpret_cast<T*>(base_ + used_) : nullptr;
    used_ += bytes;
    return p;
  }
  std::size_t used() const { return used_; }

 private:
  char* base_;
  std::size_t used_ = 0;
};

WCHAR* PutWide(Layout& layout, const std::u16string& text) {
  WCHAR* p = layout.Take<WCHAR>((text.size() + 1) * sizeof(WCHAR));
  if (p) std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return p;
}

bool Wanted(const InterfaceAddress& a, ULONG family) {
  if (a.address.family == Family::kIpv4) return family == AF_UNSPEC || family == AF_INET;
  return family == AF_UNSPEC || family == AF_INET6;
}

std::size_t LayOut(char* base, const std::vector<InterfaceInfo>& interfaces, ULONG family, ULONG flags) {
  Layout layout(base);
  IP_ADAPTER_ADDRESSES* previous = nullptr;
  for (const auto& i : interfaces) {
    auto* adapter = layout.Take<IP_ADAPTER_ADDRESSES>();
    if (adapter) std::memset(adapter, 0, sizeof *adapter);
    char* name = layout.Take<char>(i.name.size() + 1);
    const std::u16string wideName = korla::text::Utf8ToUtf16(i.name);
    WCHAR* dnsSuffix = PutWide(layout, u"");
    WCHAR* description = PutWide(layout, wideName);
    WCHAR* friendlyName = PutWide(layout, wideName);
    IP_ADAPTER_UNICAST_ADDRESS* lastAddress = nullptr;
    ULONG adapterFlags = 0;
    for (const auto& a : i.addresses) {
      adapterFlags |= a.address.family == Family::kIpv4 ? IP_ADAPTER_IPV4_ENABLED : IP_ADAPTER_IPV6_ENABLED;
      if (!Wanted(a, family) || (flags & GAA_FLAG_SKIP_UNICAST)) continue;
      auto* entry = layout.Take<IP_ADAPTER_UNICAST_ADDRESS>();
      auto* address = layout.Take<sockaddr_storage>();
      if (!base) continue;
      std::memset(entry, 0, sizeof *entry);
      entry->u.s.Length = sizeof *entry;
      entry->Address.lpSockaddr = reinterpret_cast<sockaddr*>(address);
      entry->Address.iSockaddrLength = SockaddrFromEndpoint(a.address, address);
      entry->PrefixOrigin = IpPrefixOriginManual;
      entry->SuffixOrigin = IpSuffixOriginManual;
      entry->DadState = IpDadStatePreferred;
      entry->ValidLifetime = entry->PreferredLifetime = entry->LeaseLifetime = ~0u;
      entry->OnLinkPrefixLength = static_cast<UCHAR>(a.prefixLength);
      (lastAddress ? lastAddress->Next : adapter->FirstUnicastAddress) = entry;
      lastAddress = entry;
    }
    if (!base) continue;
    adapter->u.s.Length = sizeof *adapter;
    adapter->u.s.IfIndex = (adapterFlags & IP_ADAPTER_IPV4_ENABLED) ? i.index : 0;
    std::memcpy(name, i.name.c_str(), i.name.size() + 1);
    adapter->AdapterName = name;
    adapter->DnsSuffix = dnsSuffix;
    adapter->Description = description;
    adapter->FriendlyName = friendlyName;
    adapter->PhysicalAddressLength = static_cast<ULONG>(std::min<std::size_t>(i.hardwareAddress.size(), 8));
    std::memcpy(adapter->PhysicalAddress, i.hardwareAddress.data(), adapter->PhysicalAddressLength);
    adapter->Flags = adapterFlags;
    adapter->Mtu = i.mtu;
    adapter->IfType = i.loopback ? IF_TYPE_SOFTWARE_LOOPBACK : IF_TYPE_ETHERNET_CSMACD;
    adapter->OperStatus = i.up ? IfOperStatusUp : IfOperStatusDown;
    adapter->Ipv6IfIndex = (adapterFlags & IP_ADAPTER_IPV6_ENABLED) ? i.index : 0;
    adapter->Luid.Value = i.index;
    adapter->ConnectionType = NET_IF_CONNECTION_DEDICATED;
    if (previous) previous->Next = adapter;
    previous = adapter;
  }
  return layout.used();
}

}  // namespace

WINAPI_EXPORT ULONG WINAPI GetAdaptersAddresses(ULONG family, ULONG flags, PVOID, PIP_ADAPTER_ADDRESSES addresses,
                                                PULONG size) {
  if (!size) return ERROR_INVALID_PARAMETER;
  if (family != AF_UNSPEC && family != AF_INET && family != AF_INET6) return ERROR_INVALID_PARAMETER;
  // Windows lists the loopback interface after the network adapters.
  std::vector<InterfaceInfo> interfaces, loopbacks;
  for (auto& i : ReadInterfaces()) (i.loopback ? loopbacks : interfaces).push_back(std::move(i));
  interfaces.insert(interfaces.end(), loopbacks.begin(), loopbacks.end());
  if (interfaces.empty()) return ERROR_NO_DATA;
  const ULONG needed = static_cast<ULONG>(LayOut(nullptr, interfaces, family, flags));
  if (!addresses || *size < needed) {
    *size = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  LayOut(reinterpret_cast<char*>(addresses), interfaces, family, flags);
  return NO_ERROR;
}
