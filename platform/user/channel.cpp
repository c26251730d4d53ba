#include "platform/user/channel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/kernel/clock.h"
#include "platform/kernel/machine.h"
#include "platform/user/channel_file.h"
#include "platform/user/queue.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

// A datagram starts with its kind, the call's id and the sender's process id,
// which must be the one its socket names.
constexpr std::size_t kHeaderSize = 12;
constexpr std::uint32_t kReply = 0;
constexpr std::uint32_t kTaken = 0xFFFFFFFE;  // the request is being served; its answer follows
constexpr std::uint32_t kStop = 0xFFFFFFFF;   // from the process itself: the machine changed
constexpr std::uint32_t kReplyInFile = 0xFFFFFFFD;  // the answer is in the sealed file passed with the datagram
constexpr std::size_t kMaxDatagram = 1 << 20;
// A longer answer (a picture) goes in a sealed file: the host's socket
// buffers may hold less than kMaxDatagram.
constexpr std::size_t kMaxAnswerInDatagram = 64 * 1024;
// The longest answer a caller takes; a longer one is answered as a refusal.
constexpr std::size_t kMaxAnswer = 64 << 20;

// The thread that serves this process's channel (one a process). Kept as an
// id rather than a thread_local: the layer may be loaded by dlopen, and its
// thread_locals then live in dynamic TLS, which the leak checker of the
// sanitizer build misreads on the serving thread.
std::atomic<std::thread::id> servingThreadId{};
bool OnServingThread() { return std::this_thread::get_id() == servingThreadId.load(); }

int OpenPidFd(DWORD pid) { return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)); }

// A call waiting for its answer.
struct Pending {
  explicit Pending(DWORD process) : process(process), pidfd(OpenPidFd(process)), gone(pidfd < 0 && errno == ESRCH) {}
  ~Pending() {
    if (pidfd >= 0) ::close(pidfd);
  }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  const DWORD process;  // only its answer counts
  const int pidfd;      // readable once the process has ended; -1 when it could not be opened
  const bool gone;      // the process had ended already
  bool taken = false;
  bool done = false;
  bool ended = false;  // the process ended without answering
  std::vector<char> reply;
  std::shared_ptr<ThreadQueue> waiter;
};

// Under TableLock().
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
  int wake = -1;  // an eventfd: a call was added, watch its process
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

// A datagram to send, and the file whose descriptor goes with it.
struct Outgoing {
  std::vector<char> bytes;
  std::shared_ptr<const Descriptor> file;
};

// After a failed send or connect: a port that refuses was left behind by a
// process that is gone, and goes.
void ForgetIfRefused(const std::filesystem::path& port) {
  if (errno != ECONNREFUSED) return;
  std::error_code ignored;
  std::filesystem::remove(port, ignored);
}

enum class Sent {
  kSent,
  kQueueFull,  // only when not waiting: the receiver's queue has no room now
  kFailed,
};

// With `wait` unset, a full queue of the receiver is told rather than waited for.
Sent SendDatagram(int fd, const std::filesystem::path& to, const Outgoing& datagram, bool wait = true) {
  sockaddr_un address;
  if (!Address(to, &address)) return Sent::kFailed;
  const std::vector<char>& bytes = datagram.bytes;
  iovec part{const_cast<char*>(bytes.data()), bytes.size()};
  msghdr header{};
  header.msg_name = &address;
  header.msg_namelen = sizeof address;
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (datagram.file) {
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr* rights = CMSG_FIRSTHDR(&header);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    const int file = datagram.file->get();
    std::memcpy(CMSG_DATA(rights), &file, sizeof file);
  }
  const ssize_t sent = ::sendmsg(fd, &header, MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
  if (sent == static_cast<ssize_t>(bytes.size())) return Sent::kSent;
  if (sent >= 0) return Sent::kFailed;
  if (errno == EAGAIN || errno == EWOULDBLOCK) return Sent::kQueueFull;
  ForgetIfRefused(to);
  return Sent::kFailed;
}

// Waits for room in the full queue of `to` (a process that stopped serving)
// on a socket of its own connected there, so that the wait ends at
// `deadline`, or when the receiver's socket goes, and then sends.
bool SendWhenThereIsRoom(const std::filesystem::path& to, const std::vector<char>& bytes,
                         std::chrono::steady_clock::time_point deadline) {
  sockaddr_un address;
  if (!Address(to, &address)) return false;
  const Descriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket) return false;
  int size = static_cast<int>(kMaxDatagram);
  ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ForgetIfRefused(to);
    return false;
  }
  for (;;) {
    const ssize_t sent = ::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) return sent == static_cast<ssize_t>(bytes.size());
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    int wait = -1;
    if (deadline != std::chrono::steady_clock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      wait = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX));
    }
    pollfd room{socket.get(), POLLOUT, 0};
    if (::poll(&room, 1, wait) == 0) return false;
  }
}

// The serving thread never waits on a process's behalf: what may wait (for a
// window's thread, as long as the sender asks, or for room in a caller's
// queue) runs on a thread of its own. At most kMaxWorkThreads run at once,
// and at most kMaxWorkThreadsOfOneProcess of them for one process, so that
// one whose requests wait without end leaves threads for the others.
constexpr int kMaxWorkThreads = 64;
constexpr int kMaxWorkThreadsOfOneProcess = 8;

// The work threads running, in all and for each process they work for (at
// most kMaxWorkThreads entries).
struct WorkThreads {
  std::mutex lock;
  int running = 0;
  std::unordered_map<DWORD, int> ofProcess;

  bool Take(DWORD process) {
    std::lock_guard guard(lock);
    auto [mine, added] = ofProcess.try_emplace(process, 0);
    if (running < kMaxWorkThreads && mine->second < kMaxWorkThreadsOfOneProcess) {
      ++running;
      ++mine->second;
      return true;
    }
    if (added) ofProcess.erase(mine);
    return false;
  }
  void Give(DWORD process) {
    std::lock_guard guard(lock);
    --running;
    if (--ofProcess[process] == 0) ofProcess.erase(process);
  }
};

WorkThreads& Working() {
  static auto* threads = new WorkThreads;
  return *threads;
}

// Runs `work` for `process` on a thread of its own; false, and `work` not
// run, when a bound is reached or no thread can be made.
bool OnWorkThread(DWORD process, std::function<void()> work) {
  if (!Working().Take(process)) return false;
  try {
    std::thread([process, work = std::move(work)] {
      work();
      Working().Give(process);
    }).detach();
    return true;
  } catch (const std::system_error&) {
    Working().Give(process);
    return false;
  }
}

// Sends the answer to `caller`, then runs what follows it. The serving thread
// does not wait for a caller whose queue is full: a thread sends it then, or,
// with no thread to be had, the answer is dropped (the caller's wait ends on
// its bound).
void Deliver(int fd, DWORD caller, Outgoing datagram, std::function<void()> afterwards) {
  const std::filesystem::path to = PortOf(caller);
  if (!OnServingThread()) {
    SendDatagram(fd, to, datagram);
  } else if (SendDatagram(fd, to, datagram, false) == Sent::kQueueFull) {
    auto send = [fd, to, datagram = std::move(datagram), afterwards] {
      SendDatagram(fd, to, datagram);
      if (afterwards) afterwards();
    };
    if (!OnWorkThread(caller, std::move(send)) && afterwards) afterwards();
    return;
  }
  if (afterwards) afterwards();
}

// The datagram that carries an answer: the answer itself, or a sealed file
// that holds it; an empty answer (a refusal) for one too long or a file that
// cannot be made.
Outgoing AnswerDatagram(std::uint32_t id, const std::vector<char>& answer) {
  if (answer.size() <= kMaxAnswerInDatagram) {
    std::vector<char> bytes = Header(kReply, id).bytes();
    bytes.insert(bytes.end(), answer.begin(), answer.end());
    return Outgoing{std::move(bytes), nullptr};
  }
  if (answer.size() <= kMaxAnswer)
    if (Descriptor file = SealedFileOf(answer))
      return Outgoing{Header(kReplyInFile, id).bytes(), std::make_shared<const Descriptor>(std::move(file))};
  return Outgoing{Header(kReply, id).bytes(), nullptr};
}

void Answer(int fd, DWORD caller, Request kind, std::uint32_t id, const std::vector<char>& body) {
  WireReader in(body.data(), body.size());
  WireWriter answer;
  auto afterwards = ServeRequest(kind, in, answer);
  Deliver(fd, caller, AnswerDatagram(id, answer.bytes()), std::move(afterwards));
}

bool IsRequest(std::uint32_t kind) {
  return kind >= static_cast<std::uint32_t>(Request::kTopLevelWindows) && kind <= static_cast<std::uint32_t>(Request::kPointer);
}

// Under TableLock(): the call of this process that waits for `from`'s answer `id`.
Pending* PendingFromLocked(DWORD from, std::uint32_t id) {
  auto it = PendingCalls().find(id);
  return it == PendingCalls().end() || it->second->process != from ? nullptr : it->second.get();
}

// Under TableLock(): a reply or notice of `from` for one of this process's calls.
void NoteAnswer(DWORD from, std::uint32_t kind, std::uint32_t id, std::vector<char> body) {
  Pending* found = PendingFromLocked(from, id);
  if (!found) return;
  Pending& pending = *found;
  if (kind == kTaken) {
    pending.taken = true;
    return;
  }
  pending.reply = std::move(body);
  pending.done = true;
  pending.waiter->changed.notify_all();
}

// The answer `from` passed in a sealed file for a call that waits for it;
// nullopt for any other file, and for a call nobody waits for.
std::optional<std::vector<char>> AnswerInFile(DWORD from, std::uint32_t id, const Descriptor& file) {
  {
    std::lock_guard guard(TableLock());
    if (!file || !PendingFromLocked(from, id)) return std::nullopt;
  }
  return ReadSealedFile(file.get(), kMaxAnswer);
}

// One datagram of process `from`, as its socket's credentials name it, and
// the file it passed, if any. False when it stops the serving.
bool Receive(int fd, DWORD from, const char* data, std::size_t size, const Descriptor& file) {
  if (size < kHeaderSize) return true;
  WireReader header(data, size);
  std::uint32_t kind = header.U32(), id = header.U32(), claimed = header.U32();
  if (claimed != from) return true;
  if (kind == kStop) return from != static_cast<DWORD>(::getpid());
  if (kind == kReplyInFile) {
    if (auto answer = AnswerInFile(from, id, file)) {
      std::lock_guard guard(TableLock());
      NoteAnswer(from, kReply, id, std::move(*answer));
    }
    return true;
  }
  std::vector<char> body(data + kHeaderSize, data + size);
  if (kind == kReply || kind == kTaken) {
    std::lock_guard guard(TableLock());
    NoteAnswer(from, kind, id, std::move(body));
    return true;
  }
  if (!IsRequest(kind)) return true;
  auto request = static_cast<Request>(kind);
  if (AnsweredAtOnce(request)) {
    Answer(fd, from, request, id, body);
    return true;
  }
  bool started = OnWorkThread(from, [fd, from, request, id, body = std::move(body)] {
    // Told before acting: a caller whose request ends this process knows it was acted on.
    SendDatagram(fd, PortOf(from), Outgoing{Header(kTaken, id).bytes(), nullptr});
    Answer(fd, from, request, id, body);
    ForgetThread(GetCurrentThreadId());
  });
  // Refused: an empty answer, which reads as a failure of every request.
  if (!started) Deliver(fd, from, Outgoing{Header(kReply, id).bytes(), nullptr}, nullptr);
  return true;
}

// Takes every datagram waiting on the socket, with its sender's credentials
// and the file it passed; false when serving is to stop. Every descriptor a
// datagram brings is closed once it is served; the control buffer has room
// for about one, and the system closes those that find none.
bool ReceiveWaiting(int fd, std::vector<char>& buffer) {
  for (;;) {
    iovec part{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(sizeof(int))];
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t n = ::recvmsg(fd, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    const ucred* sender = nullptr;
    std::vector<Descriptor> files;
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
      if (c->cmsg_level != SOL_SOCKET) continue;
      if (c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len == CMSG_LEN(sizeof(ucred))) sender = reinterpret_cast<const ucred*>(CMSG_DATA(c));
      if (c->cmsg_type == SCM_RIGHTS)
        for (std::size_t i = 0; i < (c->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++i) {
          int passed;
          std::memcpy(&passed, CMSG_DATA(c) + i * sizeof(int), sizeof passed);
          files.emplace_back(passed);
        }
    }
    // Only processes of this user, whole datagrams, at most one file.
    if (!sender || sender->pid <= 0 || sender->uid != ::geteuid() || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) ||
        files.size() > 1)
      continue;
    const Descriptor none;
    if (!Receive(fd, static_cast<DWORD>(sender->pid), buffer.data(), static_cast<std::size_t>(n), files.empty() ? none : files[0]))
      return false;
  }
}

// The calls whose processes are watched, with their process descriptors.
std::vector<std::shared_ptr<Pending>> WatchedCalls() {
  std::lock_guard guard(TableLock());
  std::vector<std::shared_ptr<Pending>> watched;
  for (auto& [id, pending] : PendingCalls())
    if (pending->pidfd >= 0 && !pending->done && !pending->ended) watched.push_back(pending);
  return watched;
}

void Serve(int fd, int wake) {
  servingThreadId = std::this_thread::get_id();
  std::vector<char> buffer(kMaxDatagram);
  for (;;) {
    auto watched = WatchedCalls();
    std::vector<pollfd> waits{{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    for (auto& pending : watched) waits.push_back({pending->pidfd, POLLIN, 0});
    if (::poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waits[1].revents) {
      std::uint64_t count;
      [[maybe_unused]] auto ignored = ::read(wake, &count, sizeof count);
    }
    // What a process sent before it ended is on the socket by now: taken
    // before its end counts.
    if (!ReceiveWaiting(fd, buffer)) return;
    std::lock_guard guard(TableLock());
    for (std::size_t i = 0; i < watched.size(); ++i) {
      Pending& pending = *watched[i];
      if (!waits[i + 2].revents || pending.done) continue;
      pending.ended = true;
      pending.waiter->changed.notify_all();
    }
  }
}

void RemoveOwnPort() {
  std::lock_guard guard(ChannelLock());
  if (!Current().path.empty()) ::unlink(Current().path.c_str());
}

// The channel for the current machine, opened on first use; its fd is -1
// when it cannot be opened.
Channel OpenedChannel() {
  std::lock_guard guard(ChannelLock());
  Channel& channel = Current();
  if (channel.fd >= 0 && channel.generation == machine::Generation()) return channel;
  if (channel.fd >= 0) {
    // The machine changed: stop serving the old one.
    SendDatagram(channel.fd, channel.path, Outgoing{Header(kStop, 0).bytes(), nullptr});
    ::unlink(channel.path.c_str());
  }
  channel = Channel{};
  std::error_code ignored;
  std::filesystem::create_directories(PortsDir(), ignored);
  std::filesystem::path path = PortOf(static_cast<DWORD>(::getpid()));
  sockaddr_un address;
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  int on = 1;
  if (fd < 0 || wake < 0 || !Address(path, &address) || ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
    if (fd >= 0) ::close(fd);
    if (wake >= 0) ::close(wake);
    return channel;
  }
  ::unlink(path.c_str());
  int size = static_cast<int>(kMaxDatagram);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    ::close(wake);
    return channel;
  }
  static bool cleanupRegistered = (std::atexit(RemoveOwnPort), true);
  (void)cleanupRegistered;
  channel = Channel{fd, wake, machine::Generation(), path};
  std::thread(Serve, fd, wake).detach();
  return channel;
}

}  // namespace

void OpenChannel() { OpenedChannel(); }

std::optional<std::vector<char>> CallProcess(DWORD processId, Request kind, const WireWriter& body, DWORD timeout,
                                             bool* endedServing) {
  if (endedServing) *endedServing = false;
  // The serving thread would wait for the answer it is to receive itself.
  if (OnServingThread() || !processId) return std::nullopt;
  Channel channel = OpenedChannel();
  if (channel.fd < 0) return std::nullopt;
  auto pending = std::make_shared<Pending>(processId);
  if (pending->gone) return std::nullopt;
  static std::atomic<std::uint32_t> nextId{1};
  std::uint32_t id = nextId++;
  std::unique_lock lock(TableLock());
  pending->waiter = CurrentQueueLocked();
  PendingCalls()[id] = pending;
  lock.unlock();
  std::uint64_t one = 1;
  [[maybe_unused]] auto ignored = ::write(channel.wake, &one, sizeof one);
  Outgoing call{Header(static_cast<std::uint32_t>(kind), id).bytes(), nullptr};
  call.bytes.insert(call.bytes.end(), body.bytes().begin(), body.bytes().end());
  const auto deadline = clock::Deadline(timeout);
  const std::filesystem::path port = PortOf(processId);
  const Sent outcome = SendDatagram(channel.fd, port, call, false);
  const bool sent = outcome == Sent::kSent || (outcome == Sent::kQueueFull && SendWhenThereIsRoom(port, call.bytes, deadline));
  lock.lock();
  while (sent && !pending->done && !pending->ended) {
    if (HandleOneSent(lock, *pending->waiter)) continue;
    if (pending->waiter->changed.wait_until(lock, deadline) == std::cv_status::timeout) break;
  }
  PendingCalls().erase(id);
  if (endedServing) *endedServing = !pending->done && pending->ended && pending->taken;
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
