#include "platform/spooler/delivery.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/devices/usb_printer.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/drive_files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/spooler/tcp_ports.h"

namespace korla::spooler {

namespace fs = std::filesystem;

namespace {

constexpr DWORD kSendTimeoutMs = 60000;
constexpr DWORD kErrorConnectionRefused = 1225;

DWORD Failed(DWORD error, std::u16string text, std::u16string* message) {
  *message = std::move(text);
  return error;
}

DWORD WriteFileTo(std::u16string_view windowsPath, const fs::path& spool, std::u16string* message) {
  DWORD error = ERROR_SUCCESS;
  const auto target = machine::MapPath(windowsPath, &error);
  if (!target) return Failed(error ? error : ERROR_INVALID_NAME, u"Bad output file " + std::u16string(windowsPath), message);
  const auto bytes = machine::ReadFileInDrives(spool);
  if (!bytes || !machine::WriteFileInDrives(*target, *bytes))
    return Failed(ERROR_WRITE_FAULT, u"Cannot write " + std::u16string(windowsPath), message);
  return ERROR_SUCCESS;
}

// Connects within the time-out, on the machine's clock.
int Connect(const std::string& host, DWORD port, DWORD* error) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
    *error = ERROR_BAD_NETPATH;
    return -1;
  }
  const auto deadline = clock::Deadline(kConnectTimeoutMs);
  *error = ERROR_TIMEOUT;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int soError = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    if (soError == EINPROGRESS) {
      // A connection that was made by the deadline counts, even when this
      // process comes to look only after it: the look is made in any case.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLOUT, 0};
      socklen_t length = sizeof soError;
      soError = ETIMEDOUT;
      if (::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) == 1)
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
    }
    if (soError != 0) {
      *error = soError == ECONNREFUSED ? kErrorConnectionRefused : ERROR_TIMEOUT;
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

DWORD SendRaw(const std::string& host, DWORD port, const fs::path& spool, std::u16string* message) {
  const std::u16string where = text::Utf8ToUtf16(host) + u":" + text::Utf8ToUtf16(std::to_string(port));
  DWORD error = ERROR_SUCCESS;
  const int fd = Connect(host, port, &error);
  if (fd < 0) {
    const std::u16string why = error == ERROR_BAD_NETPATH ? u"unknown host" : error == ERROR_TIMEOUT ? u"no answer" : u"refused";
    return Failed(error, u"Cannot connect to " + where + u": " + why, message);
  }
  const auto sendWait = std::chrono::duration_cast<std::chrono::milliseconds>(clock::ToHost(kSendTimeoutMs));
  const int in = machine::OpenInDrives(spool, O_RDONLY);
  char buffer[65536];
  bool ok = in >= 0;
  for (ssize_t left = 0; ok && (left = ::read(in, buffer, sizeof buffer)) != 0;) {
    if (left < 0 && errno == EINTR) continue;
    ok = left > 0;
    const char* at = buffer;
    while (ok && left > 0) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, static_cast<int>(sendWait.count())) != 1) {
        ok = false;
        break;
      }
      const ssize_t sent = ::send(fd, at, static_cast<std::size_t>(left), MSG_NOSIGNAL);
      if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (sent <= 0) ok = false;
      else {
        at += sent;
        left -= sent;
      }
    }
  }
  if (in >= 0) ::close(in);
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
  return ok ? ERROR_SUCCESS : Failed(ERROR_WRITE_FAULT, u"Connection to " + where + u" broken", message);
}

DWORD DeliverTcp(const PortInfo& port, const fs::path& spool, std::u16string* message) {
  const auto tcp = LoadTcpPort(port.monitor, port.name);
  if (!tcp) return Failed(ERROR_UNKNOWN_PORT, u"Port " + port.name + u" has no settings", message);
  if (tcp->config.dwProtocol != PROTOCOL_RAWTCP_TYPE)
    return Failed(ERROR_NOT_SUPPORTED, u"Port " + port.name + u" uses LPR, which is not offered", message);
  const std::u16string host = TargetHost(*tcp, port.kind == MonitorKind::ProductTcp);
  if (host.empty()) return Failed(ERROR_BAD_NETPATH, u"Port " + port.name + u" has no address", message);
  return SendRaw(text::Utf16ToUtf8(host), tcp->config.dwPortNumber, spool, message);
}

bool IsFilePath(std::u16string_view name) {
  return name.size() > 2 && name[1] == u':' && (name[2] == u'\\' || name[2] == u'/');
}

}  // namespace

bool MayWorkLater(DWORD error) {
  switch (error) {
    case kErrorConnectionRefused:
    case ERROR_TIMEOUT:
    case ERROR_BAD_NETPATH:
    case ERROR_WRITE_FAULT:
    case ERROR_DEVICE_NOT_CONNECTED: return true;
    default: return false;
  }
}

DWORD DeliverToUsbPort(std::u16string_view port, const fs::path& spool, std::u16string* message) {
  if (devices::DeliverFileToUsbPort(port, spool)) return ERROR_SUCCESS;
  const DWORD error = GetLastError();
  if (error == ERROR_DEVICE_NOT_CONNECTED)
    return Failed(error, u"No printer is attached to " + std::u16string(port), message);
  return Failed(error ? error : ERROR_WRITE_FAULT, u"The printer on " + std::u16string(port) + u" did not take the job",
                message);
}

DWORD Deliver(const PortInfo& port, const fs::path& spool, std::u16string_view outputFile, std::u16string* message) {
  if (!outputFile.empty()) return WriteFileTo(outputFile, spool, message);
  switch (port.kind) {
    case MonitorKind::StandardTcp:
    case MonitorKind::ProductTcp: return DeliverTcp(port, spool, message);
    case MonitorKind::Usb: return DeliverToUsbPort(port.name, spool, message);
    case MonitorKind::Local:
      if (IsFilePath(port.name)) return WriteFileTo(port.name, spool, message);
      if (text::EqualsNoCase(port.name, u"FILE:"))
        return Failed(ERROR_INVALID_PARAMETER, u"No output file was given for FILE:", message);
      return Failed(ERROR_NOT_READY, u"No device is attached to " + port.name, message);
    case MonitorKind::Wsd: return Failed(ERROR_NOT_READY, u"No Web Services device answers on " + port.name, message);
    case MonitorKind::NoPorts: break;
  }
  return Failed(ERROR_UNKNOWN_PORT, u"Port " + port.name + u" cannot print", message);
}

}  // namespace korla::spooler
