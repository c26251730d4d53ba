// The host's interfaces, neighbour (ARP) table and IPv4 routes, read from the
// kernel for the calling thread's network namespace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/endpoint.h"

namespace korla::net {

struct InterfaceAddress {
  Endpoint address;
  int prefixLength = 0;
};

struct InterfaceInfo {
  std::string name;
  std::uint32_t index = 0;
  std::vector<std::uint8_t> hardwareAddress;
  std::uint32_t mtu = 0;
  bool up = false;
  bool loopback = false;
  std::vector<InterfaceAddress> addresses;
};

struct NeighbourEntry {
  std::uint32_t interfaceIndex = 0;
  std::uint32_t address = 0;  // IPv4, network order
  std::vector<std::uint8_t> hardwareAddress;
  bool complete = false;
  bool permanent = false;
};

struct RouteEntry {
  std::uint32_t destination = 0;  // network order, as the next three
  std::uint32_t mask = 0;
  std::uint32_t gateway = 0;
  std::uint32_t interfaceIndex = 0;
  std::uint32_t metric = 0;
};

// Interfaces in the order of their index.
std::vector<InterfaceInfo> ReadInterfaces();
// The interface a link-local address without a scope id means, as Windows
// has a default zone: the first interface that is up, not loopback and
// speaks IPv6; 0 when there is none.
std::uint32_t DefaultLinkZone();
std::vector<NeighbourEntry> ReadNeighbours();
std::vector<RouteEntry> ReadRoutes();
// Sends an empty datagram to the discard port of an IPv4 address, so the
// kernel resolves its hardware address.
void ProvokeNeighbourResolution(std::uint32_t address);

}  // namespace korla::net
