// WSARecvFrom with an overlapped structure and an event, its result and its
// cancellation; the WSA event functions over the kernel's events.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/host_socket.h"
#include "platform/net/winsock_internal.h"

using namespace korla::net;

namespace {

constexpr ULONG_PTR kStatusSuccess = 0;
constexpr ULONG_PTR kStatusPending = 0x103;
constexpr ULONG_PTR kStatusBufferOverflow = 0x80000005;  // a datagram cut to the buffers
constexpr ULONG_PTR kStatusCancelled = 0xC0000120;
constexpr ULONG_PTR kStatusFailed = 0xC0000001;

// A receipt waiting on its own thread until data comes or it is cancelled.
struct Operation {
  std::thread worker;
  int cancel[2] = {-1, -1};
  ~Operation() {
    if (cancel[1] >= 0) [[maybe_unused]] auto n = ::write(cancel[1], "x", 1);
    if (worker.joinable()) worker.join();
    ::close(cancel[0]);
    ::close(cancel[1]);
  }
};

std::mutex g_mutex;
std::map<const Socket*, std::vector<std::unique_ptr<Operation>>> g_operations;

struct Target {
  std::vector<std::span<std::uint8_t>> buffers;
  sockaddr* from;
  LPINT fromLength;
  LPWSAOVERLAPPED overlapped;
};

// Writes the result of a receipt where the caller asked for it; the status.
ULONG_PTR Complete(const Target& t, long received, bool truncated, const Endpoint& sender) {
  if (received < 0) return kStatusFailed;
  if (t.from && t.fromLength && sender.family != Family::kUnspecified) {
    sockaddr_storage address;
    const int length = SockaddrFromEndpoint(sender, &address);
    if (*t.fromLength >= length) {
      std::memcpy(t.from, &address, static_cast<std::size_t>(length));
      *t.fromLength = length;
    }
  }
  return truncated ? kStatusBufferOverflow : kStatusSuccess;
}

void Finish(LPWSAOVERLAPPED overlapped, ULONG_PTR status, long received) {
  overlapped->InternalHigh = received > 0 ? static_cast<ULONG_PTR>(received) : 0;
  overlapped->Internal = status;
  if (overlapped->hEvent) SetEvent(overlapped->hEvent);
}

int WsaErrorOf(ULONG_PTR status) {
  switch (status) {
    case kStatusSuccess: return 0;
    case kStatusBufferOverflow: return WSAEMSGSIZE;
    case kStatusCancelled: return WSA_OPERATION_ABORTED;
    default: return WSAECONNRESET;
  }
}

// Ends every pending receipt on a socket; they have finished when this returns.
void CancelAll(const Socket* socket) {
  std::vector<std::unique_ptr<Operation>> ending;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_operations.find(socket);
    if (it == g_operations.end()) return;
    ending = std::move(it->second);
    g_operations.erase(it);
  }
  ending.clear();
}

}  // namespace

namespace korla::net {
void CancelOverlappedReceipts(const Socket& socket) { CancelAll(&socket); }
}  // namespace korla::net

WINAPI_EXPORT WSAEVENT WSAAPI WSACreateEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }
WINAPI_EXPORT BOOL WSAAPI WSACloseEvent(WSAEVENT event) { return CloseHandle(event); }
WINAPI_EXPORT BOOL WSAAPI WSASetEvent(WSAEVENT event) { return SetEvent(event); }
WINAPI_EXPORT BOOL WSAAPI WSAResetEvent(WSAEVENT event) { return ResetEvent(event); }

WINAPI_EXPORT DWORD WSAAPI WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeout, BOOL) {
  return WaitForMultipleObjects(count, events, waitAll, timeout);
}

WINAPI_EXPORT int WSAAPI WSARecvFrom(SOCKET s, LPWSABUF buffers, DWORD bufferCount, LPDWORD bytesReceived, LPDWORD flags,
                                     sockaddr* from, LPINT fromLength, LPWSAOVERLAPPED overlapped,
                                     LPWSAOVERLAPPED_COMPLETION_ROUTINE completionRoutine) {
  if (!WinsockStarted()) return SOCKET_ERROR;
  if (completionRoutine) return WinsockFail(WSAEOPNOTSUPP);
  auto sock = std::dynamic_pointer_cast<Socket>(korla::kernel::LookupHandle(reinterpret_cast<HANDLE>(s)));
  if (!sock) return WinsockFail(WSAENOTSOCK);
  if (!buffers || !bufferCount || (from && !fromLength)) return WinsockFail(WSAEFAULT);
  Target target{{}, from, fromLength, overlapped};
  for (DWORD i = 0; i < bufferCount; ++i)
    target.buffers.emplace_back(reinterpret_cast<std::uint8_t*>(buffers[i].buf), buffers[i].len);
  if (flags) *flags = 0;

  if (!overlapped) {  // a blocking receipt within the socket's time-out
    if (!WaitReadable(*sock, sock->receiveTimeoutMs ? sock->receiveTimeoutMs.load() : INFINITE)) return SOCKET_ERROR;
    Endpoint sender;
    bool truncated = false;
    const long n = ReceiveScattered(*sock, target.buffers, &sender, &truncated);
    if (n < 0) return SOCKET_ERROR;
    Complete(target, n, truncated, sender);
    if (bytesReceived) *bytesReceived = static_cast<DWORD>(n);
    return truncated ? WinsockFail(WSAEMSGSIZE) : 0;
  }

  // Data already waiting completes the receipt at once, as on Windows.
  Endpoint sender;
  bool truncated = false;
  const long n = ReceiveScattered(*sock, target.buffers, &sender, &truncated);
  if (n >= 0) {
    Finish(overlapped, Complete(target, n, truncated, sender), n);
    if (bytesReceived) *bytesReceived = static_cast<DWORD>(n);
    return truncated ? WinsockFail(WSAEMSGSIZE) : 0;
  }
  if (WSAGetLastError() != WSAEWOULDBLOCK) return SOCKET_ERROR;

  auto operation = std::make_unique<Operation>();
  if (::pipe2(operation->cancel, O_CLOEXEC) != 0) return WinsockFail(WSAENOBUFS);
  overlapped->Internal = kStatusPending;
  overlapped->InternalHigh = 0;
  const int cancel = operation->cancel[0];
  operation->worker = std::thread([sock, target, cancel] {
    for (;;) {
      if (!WaitReadableUnless(*sock, cancel)) {
        Finish(target.overlapped, kStatusCancelled, 0);
        return;
      }
      Endpoint from;
      bool cut = false;
      const long received = ReceiveScattered(*sock, target.buffers, &from, &cut);
      if (received < 0 && WSAGetLastError() == WSAEWOULDBLOCK) continue;
      Finish(target.overlapped, Complete(target, received, cut, from), received);
      return;
    }
  });
  {
    std::lock_guard lock(g_mutex);
    g_operations[sock.get()].push_back(std::move(operation));
  }
  return WinsockFail(WSA_IO_PENDING);
}

WINAPI_EXPORT BOOL WSAAPI WSAGetOverlappedResult(SOCKET s, LPWSAOVERLAPPED overlapped, LPDWORD transferred, BOOL wait,
                                                 LPDWORD flags) {
  if (!overlapped || !transferred) return WinsockFail(WSAEFAULT), FALSE;
  if (!std::dynamic_pointer_cast<Socket>(korla::kernel::LookupHandle(reinterpret_cast<HANDLE>(s))))
    return WinsockFail(WSAENOTSOCK), FALSE;
  if (overlapped->Internal == kStatusPending) {
    if (!wait || !overlapped->hEvent) return WinsockFail(WSA_IO_INCOMPLETE), FALSE;
    WaitForSingleObject(overlapped->hEvent, INFINITE);
  }
  *transferred = static_cast<DWORD>(overlapped->InternalHigh);
  if (flags) *flags = 0;
  const int error = WsaErrorOf(overlapped->Internal);
  return error ? (WinsockFail(error), FALSE) : TRUE;
}

WINAPI_EXPORT BOOL WINAPI CancelIo(HANDLE file) {
  auto sock = std::dynamic_pointer_cast<Socket>(korla::kernel::LookupHandle(file));
  if (!sock) return FALSE;
  CancelAll(sock.get());
  return TRUE;
}
