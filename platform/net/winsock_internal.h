// What the Windows-facing files of the net area share.
#pragma once

#include <optional>

#include "platform/net/endpoint.h"
#include "platform/net/winsock.h"

namespace korla::net {

// False, with WSANOTINITIALISED, before the process called WSAStartup.
bool WinsockStarted();
// SOCKET_ERROR after setting the thread's last error.
int WinsockFail(int error);

std::optional<Endpoint> EndpointFromSockaddr(const sockaddr* address, int length);
// Writes a sockaddr_in or sockaddr_in6 and returns its length.
int SockaddrFromEndpoint(const Endpoint& endpoint, sockaddr_storage* out);

class Socket;
// Ends the pending overlapped receipts on a socket before it closes.
void CancelOverlappedReceipts(const Socket& socket);

}  // namespace korla::net
