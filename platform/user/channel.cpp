#include "platform/user/channel.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/kernel/clock.h"
#include "platform/kernel/machine.h"
#include "platform/user/queue.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

constexpr std::uint32_t kReply = 0;
constexpr std::uint32_t kStop = 0xFFFFFFFF;
constexpr std::size_t kMaxDatagram = 1 << 20;

struct Pending {
  bool done = false;
  std::vector<char> reply;
  std::shared_ptr<ThreadQueue> waiter;
};

std::unordered_map<std::uint32_t, std::shared_ptr<Pending>>& PendingCalls() {
  static auto* calls = new std::unordered_map<std::uint32_t, std::shared_ptr<Pending>>;
  return *calls;
}

std::filesystem::path PortsDir() { return machine::RuntimeDir() / "user" / "ports"; }
std::filesystem::path PortOf(DWORD pid) { return PortsDir() / std::to_string(pid); }

bool Address(const std::filesystem::path& path, sockaddr_un* address) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  std::string text = path.string();
  if (text.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, text.c_str(), text.size() + 1);
  return true;
}

struct Channel {
  int fd = -1;
  std::uint64_t generation = 0;
  std::filesystem::path path;
};

std::mutex& ChannelLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

Channel& Current() {
  static auto* channel = new Channel;
  return *channel;
}

WireWriter Header(std::uint32_t kind, std::uint32_t id) {
  WireWriter out;
  out.U32(kind).U32(id).U32(static_cast<std::uint32_t>(::getpid()));
  return out;
}

bool SendDatagram(int fd, const std::filesystem::path& to, const std::vector<char>& bytes) {
  sockaddr_un address;
  if (!Address(to, &address)) return false;
  ssize_t sent = ::sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (sent < 0 && errno == ECONNREFUSED) {
    std::error_code ignored;
    std::filesystem::remove(to, ignored);  // left behind by a process that is gone
  }
  return sent == static_cast<ssize_t>(bytes.size());
}

void Answer(int fd, std::filesystem::path replyTo, std::uint32_t kind, std::uint32_t id, std::vector<char> body) {
  WireReader in(body.data(), body.size());
  WireWriter out = Header(kReply, id);
  WireWriter answer;
  ServeRequest(static_cast<Request>(kind), in, answer);
  std::vector<char> bytes = out.bytes();
  bytes.insert(bytes.end(), answer.bytes().begin(), answer.bytes().end());
  SendDatagram(fd, replyTo, bytes);
  ForgetThread(GetCurrentThreadId());
}

void Serve(int fd, std::filesystem::path portsDir) {
  std::vector<char> buffer(kMaxDatagram);
  for (;;) {
    ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 12) break;
    WireReader header(buffer.data(), static_cast<std::size_t>(n));
    std::uint32_t kind = header.U32(), id = header.U32(), from = header.U32();
    if (kind == kStop && from == static_cast<std::uint32_t>(::getpid())) break;
    std::vector<char> body(buffer.begin() + 12, buffer.begin() + n);
    if (kind == kReply) {
      std::lock_guard guard(TableLock());
      auto it = PendingCalls().find(id);
      if (it == PendingCalls().end()) continue;
      it->second->reply = std::move(body);
      it->second->done = true;
      it->second->waiter->changed.notify_all();
      continue;
    }
    std::thread(Answer, fd, portsDir / std::to_string(from), kind, id, std::move(body)).detach();
  }
}

void RemoveOwnPort() {
  std::lock_guard guard(ChannelLock());
  if (!Current().path.empty()) ::unlink(Current().path.c_str());
}

// The channel's socket for the current machine, opened on first use.
int ChannelSocket() {
  std::lock_guard guard(ChannelLock());
  Channel& channel = Current();
  if (channel.fd >= 0 && channel.generation == machine::Generation()) return channel.fd;
  if (channel.fd >= 0) {
    // The machine changed: stop serving the old one.
    SendDatagram(channel.fd, channel.path, Header(kStop, 0).bytes());
    ::unlink(channel.path.c_str());
  }
  channel = Channel{};
  std::error_code ignored;
  std::filesystem::create_directories(PortsDir(), ignored);
  std::filesystem::path path = PortOf(static_cast<DWORD>(::getpid()));
  sockaddr_un address;
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || !Address(path, &address)) return -1;
  ::unlink(path.c_str());
  int size = static_cast<int>(kMaxDatagram);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  static bool cleanupRegistered = (std::atexit(RemoveOwnPort), true);
  (void)cleanupRegistered;
  channel = Channel{fd, machine::Generation(), path};
  std::thread(Serve, fd, PortsDir()).detach();
  return fd;
}

}  // namespace

void OpenChannel() { ChannelSocket(); }

std::optional<std::vector<char>> CallProcess(DWORD processId, Request kind, const WireWriter& body, DWORD timeout) {
  int fd = ChannelSocket();
  if (fd < 0) return std::nullopt;
  static std::atomic<std::uint32_t> nextId{1};
  std::uint32_t id = nextId++;
  auto pending = std::make_shared<Pending>();
  std::unique_lock lock(TableLock());
  pending->waiter = CurrentQueueLocked();
  PendingCalls()[id] = pending;
  lock.unlock();
  std::vector<char> bytes = Header(static_cast<std::uint32_t>(kind), id).bytes();
  bytes.insert(bytes.end(), body.bytes().begin(), body.bytes().end());
  bool sent = SendDatagram(fd, PortOf(processId), bytes);
  lock.lock();
  auto deadline = clock::Deadline(timeout);
  while (sent && !pending->done) {
    if (HandleOneSent(lock, *pending->waiter)) continue;
    if (pending->waiter->changed.wait_until(lock, deadline) == std::cv_status::timeout) break;
  }
  PendingCalls().erase(id);
  if (!pending->done) return std::nullopt;
  return std::move(pending->reply);
}

std::vector<DWORD> ProcessesWithChannels() {
  std::vector<DWORD> processes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(PortsDir(), error)) {
    char* end = nullptr;
    std::string name = entry.path().filename().string();
    unsigned long pid = std::strtoul(name.c_str(), &end, 10);
    if (end && *end == 0 && pid != static_cast<unsigned long>(::getpid())) processes.push_back(static_cast<DWORD>(pid));
  }
  return processes;
}

}  // namespace korla::user
