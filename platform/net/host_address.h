// Endpoints to and from Linux socket addresses, for the host half of the area.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/net/endpoint.h"

namespace korla::net {

socklen_t ToHostAddress(const Endpoint& endpoint, sockaddr_storage* out);
Endpoint FromHostAddress(const sockaddr* address);

}  // namespace korla::net
