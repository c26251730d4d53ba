#include "platform/devices/usb_connection.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/devices/usb_printer.h"
#include "platform/kernel/errors.h"

namespace korla::devices {

std::optional<UsbConnection> UsbConnection::Open(std::u16string_view usbInstanceId) {
  const std::string path = UsbPrinterSocket(usbInstanceId).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return UsbConnection(fd);
}

UsbConnection::UsbConnection(UsbConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

UsbConnection::~UsbConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool UsbConnection::Request(char op, std::string_view data, std::string* reply) {
  std::string packet(1, op);
  packet.append(data);
  ssize_t sent;
  do sent = ::send(fd_, packet.data(), packet.size(), MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  if (sent != static_cast<ssize_t>(packet.size())) {
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return false;
  }
  std::string buffer(usbprint::kMaxPacket + 16, '\0');
  ssize_t got;
  do got = ::recv(fd_, buffer.data(), buffer.size(), 0);
  while (got < 0 && errno == EINTR);
  if (got <= 0) {  // the printer went away
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return false;
  }
  if (buffer[0] != usbprint::kDone) {  // the printer refused the request (a stalled vendor request)
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  if (reply) *reply = buffer.substr(1, static_cast<std::size_t>(got) - 1);
  return true;
}

}  // namespace korla::devices
