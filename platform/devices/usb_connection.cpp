#include "platform/devices/usb_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/devices/usb_printer.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/errors.h"

namespace korla::devices {

std::unique_ptr<UsbConnection> UsbConnection::Open(std::u16string_view usbInstanceId) {
  const std::string path = UsbPrinterSocket(usbInstanceId).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return nullptr;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  int wake[2];
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::pipe2(wake, O_CLOEXEC) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<UsbConnection>(new UsbConnection(fd, wake[0], wake[1]));
}

UsbConnection::UsbConnection(int fd, int wakeRead, int wakeWrite)
    : fd_(fd), wakeRead_(wakeRead), wakeWrite_(wakeWrite), receiver_([this] { Receive(); }) {}

UsbConnection::~UsbConnection() {
  [[maybe_unused]] ssize_t n = ::write(wakeWrite_, "x", 1);
  receiver_.join();
  std::vector<std::uint32_t> tags;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [tag, pending] : pending_) tags.push_back(tag);
  }
  for (std::uint32_t tag : tags) Finish(tag, ERROR_OPERATION_ABORTED, {});
  ::close(fd_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

std::uint32_t UsbConnection::Send(char op, std::string_view data, const void* key, Completion done) {
  std::uint32_t tag;
  {
    std::lock_guard lock(mutex_);
    if (gone_) {
      SetLastError(ERROR_DEVICE_NOT_CONNECTED);
      return 0;
    }
    tag = nextTag_++;
    if (nextTag_ == 0) nextTag_ = 1;
    pending_.emplace(tag, Pending{key, std::move(done)});
  }
  std::string packet(1, op);
  packet += usbprint::LittleEndian32(tag);
  packet.append(data);
  ssize_t sent;
  do sent = ::send(fd_, packet.data(), packet.size(), MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  if (sent != static_cast<ssize_t>(packet.size())) {
    std::lock_guard lock(mutex_);
    pending_.erase(tag);
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return 0;
  }
  return tag;
}

void UsbConnection::Finish(std::uint32_t tag, DWORD error, std::string_view data) {
  Completion done;
  {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(tag);
    if (it == pending_.end() || it->second.running) return;
    it->second.running = true;
    done = it->second.done;
  }
  done(error, data);
  {
    std::lock_guard lock(mutex_);
    pending_.erase(tag);
  }
  finished_.notify_all();
}

void UsbConnection::Receive() {
  std::string buffer(usbprint::kMaxPacket, '\0');
  pollfd fds[2] = {{fd_, POLLIN | POLLRDHUP, 0}, {wakeRead_, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) return;  // the connection is being closed
    // With MSG_TRUNC, the length of the whole packet, however much of it fit.
    const ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), MSG_TRUNC);
    if (got < 0 && errno == EINTR) continue;
    // An empty packet reads as 0 bytes too: only with a hang-up is it the end.
    if (got < 0 || (got == 0 && (fds[0].revents & (POLLHUP | POLLRDHUP)))) break;  // the printer went away
    const std::string_view packet(buffer.data(), std::min(static_cast<std::size_t>(got), buffer.size()));
    if (packet.size() < 1 + usbprint::kTagSize) continue;  // not a reply: nobody waits for it
    const std::uint32_t tag = usbprint::ReadLittleEndian32(packet.substr(1));
    if (static_cast<std::size_t>(got) > usbprint::kMaxPacket) {  // more than a reply carries: its request fails
      Finish(tag, ERROR_INVALID_DATA, {});
      continue;
    }
    const DWORD error = packet[0] == usbprint::kDone ? ERROR_SUCCESS
                        : packet[0] == usbprint::kCancelled ? ERROR_OPERATION_ABORTED
                                                            : ERROR_GEN_FAILURE;  // a refused request (a stalled vendor request)
    Finish(tag, error, packet.substr(1 + usbprint::kTagSize));
  }
  std::vector<std::uint32_t> tags;
  {
    std::lock_guard lock(mutex_);
    gone_ = true;
    for (const auto& [tag, pending] : pending_) tags.push_back(tag);
  }
  for (std::uint32_t tag : tags) Finish(tag, ERROR_DEVICE_NOT_CONNECTED, {});
}

bool UsbConnection::Start(char op, std::string_view data, const void* key, Completion done) {
  return Send(op, data, key, std::move(done)) != 0;
}

bool UsbConnection::Request(char op, std::string_view data, std::string* reply, DWORD boundMs) {
  auto result = std::make_shared<std::pair<DWORD, std::string>>(ERROR_SUCCESS, std::string());
  const std::uint32_t tag = Send(op, data, nullptr, [result](DWORD error, std::string_view bytes) {
    result->first = error;
    result->second = bytes;
  });
  if (!tag) return false;
  std::unique_lock lock(mutex_);
  const auto answered = [&] { return !pending_.contains(tag); };
  if (boundMs == INFINITE) {
    finished_.wait(lock, answered);
  } else if (!finished_.wait_until(lock, clock::Deadline(boundMs), answered) && !pending_.at(tag).running) {
    pending_.erase(tag);  // a late reply finds nobody waiting
    SetLastError(ERROR_SEM_TIMEOUT);
    return false;
  } else {
    finished_.wait(lock, answered);  // the reply came just as the bound passed
  }
  if (result->first != ERROR_SUCCESS) {
    SetLastError(result->first);
    return false;
  }
  if (reply) *reply = std::move(result->second);
  return true;
}

bool UsbConnection::Cancel(const void* key) {
  std::vector<std::uint32_t> tags;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [tag, pending] : pending_)
      if (pending.key && (!key || pending.key == key) && !pending.running) tags.push_back(tag);
  }
  if (tags.empty()) {
    SetLastError(ERROR_NOT_FOUND);
    return false;
  }
  // The printer answers a cancelled read before the cancel itself; when it
  // cannot be asked, the read ends here.
  for (std::uint32_t tag : tags)
    if (!Request(usbprint::kCancel, usbprint::LittleEndian32(tag), nullptr)) Finish(tag, ERROR_OPERATION_ABORTED, {});
  return true;
}

void UsbConnection::Wait(const void* key) {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] {
    for (const auto& [tag, pending] : pending_)
      if (pending.key == key) return false;
    return true;
  });
}

}  // namespace korla::devices
