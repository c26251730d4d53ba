// korla-virtual-usb-printer: one USB printer attached to the machine.
//
//   korla-virtual-usb-printer --usb-id "USB\VID_1234&PID_5678\SERIAL" [--printer-id "USBPRINT\MODEL\1"]
//                             [--port N] [--name TEXT] [--multifunction] [--settings "key=value..."]
//                             [--ready-fd FD] [--end-with-parent]
//
// It plugs the printer into the machine's device tree (KORLA_MACHINE),
// answers the device files of its USB printing interface over a socket in the
// machine's runtime folder (a multifunction printer also shows its scanner,
// fax and web-server functions), keeps received print jobs as job<n>.prn files
// (numbered on after the jobs of an earlier attachment to the machine, never
// replacing one), logs each connection's writes in writes.log beside them, and
// unplugs the printer when it is stopped (SIGTERM or SIGINT) or, with
// --end-with-parent, when the program that started it ends. --ready-fd only
// tells when the printer is plugged in.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/usb_printer.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "tools/common/job_folder.h"
#include "tools/common/machine_check.h"
#include "tools/virtual-usb-printer/acl_printer.h"

namespace fs = std::filesystem;
using namespace korla;
using namespace korla::devices;

namespace {

int stopPipe[2] = {-1, -1};

void OnStop(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(stopPipe[1], &byte, 1);
}

// One device file's connection: its own frames and replies, the reads that
// wait for them, and a write or job being received in pieces.
struct Connection {
  struct Read {
    std::uint32_t tag;
    std::size_t max;
  };
  Connection(int fd, int number, UsbPrinterState& state) : fd(fd), number(number), printer(state) {}
  int fd;
  int number;
  tools::AclPrinter printer;
  std::deque<Read> reads;
  std::string write;
  std::string job;
};

class Server {
 public:
  // The longest write the printer takes, the reads one connection may leave
  // waiting, and the largest job it keeps.
  static constexpr std::size_t kMaxWrite = 16 * 1024 * 1024;
  static constexpr std::size_t kMaxWaitingReads = 64;
  static constexpr std::size_t kMaxJob = 256 * 1024 * 1024;

  Server(UsbPrinterState& state, fs::path jobs, tools::JobFolder jobFiles)
      : state_(state), jobs_(std::move(jobs)), jobFiles_(std::move(jobFiles)) {}

  // Answers one request packet, or parks a read until the printer has a reply for it.
  void Handle(Connection& c, std::string_view packet) {
    if (packet.size() < 1 + usbprint::kTagSize) return;  // no tag to answer
    const std::uint32_t tag = usbprint::ReadLittleEndian32(packet.substr(1));
    const std::string_view data = packet.substr(1 + usbprint::kTagSize);
    switch (packet[0]) {
      case usbprint::kWritePart:
      case usbprint::kWrite:
        if (c.write.size() + data.size() > kMaxWrite) {
          c.write.clear();
          return Send(c, usbprint::kRefused, tag);
        }
        c.write.append(data);
        if (packet[0] == usbprint::kWritePart) return Send(c, usbprint::kDone, tag);
        Log(c);
        c.printer.Write(c.write, clock::NowMs());
        c.write.clear();
        return Send(c, usbprint::kDone, tag);
      case usbprint::kRead:
        if (c.reads.size() == kMaxWaitingReads) return Send(c, usbprint::kRefused, tag);
        c.reads.push_back({tag, std::min<std::size_t>(usbprint::ReadLittleEndian32(data), usbprint::kMaxData)});
        return;
      case usbprint::kCancel: {
        const std::uint32_t cancelled = usbprint::ReadLittleEndian32(data);
        for (auto it = c.reads.begin(); it != c.reads.end(); ++it) {
          if (it->tag != cancelled) continue;
          c.reads.erase(it);
          Send(c, usbprint::kCancelled, cancelled);
          break;
        }
        return Send(c, usbprint::kDone, tag);
      }
      case usbprint::kVendor: {
        std::string reply;
        if (data.size() < 7) return Send(c, usbprint::kRefused, tag);
        const unsigned request = static_cast<unsigned char>(data[0]);
        const unsigned value = (static_cast<unsigned char>(data[1]) << 8) | static_cast<unsigned char>(data[2]);
        if (!c.printer.Vendor(request, value, &reply)) return Send(c, usbprint::kRefused, tag);
        return Send(c, usbprint::kDone, tag, reply.substr(0, usbprint::ReadLittleEndian32(data.substr(3))));
      }
      case usbprint::kGetState:
        return Send(c, usbprint::kDone, tag, StateToText(state_));
      case usbprint::kSetState: {
        auto next = StateFromText(data, state_);
        if (!next) return Send(c, usbprint::kRefused, tag);
        next->jobs = state_.jobs;
        next->jobsFolder = state_.jobsFolder;
        state_ = *next;
        return Send(c, usbprint::kDone, tag);
      }
      case usbprint::kJobStart:
        c.job.clear();
        return Send(c, usbprint::kDone, tag);
      case usbprint::kJobData:
        if (c.job.size() + data.size() > kMaxJob) return Send(c, usbprint::kRefused, tag);
        c.job.append(data);
        return Send(c, usbprint::kDone, tag);
      case usbprint::kJobEnd: {
        const auto number = Keep(c.job);
        if (!number) return Send(c, usbprint::kRefused, tag);
        state_.jobs = static_cast<int>(std::min<std::uint64_t>(*number, INT_MAX));
        c.job.clear();
        return Send(c, usbprint::kDone, tag);
      }
      default:
        return Send(c, usbprint::kRefused, tag);
    }
  }

  // Answers the connection's waiting reads with the replies readable now.
  void AnswerReads(Connection& c) {
    while (!c.reads.empty()) {
      const std::string reply = c.printer.Read(c.reads.front().max, clock::NowMs());
      if (reply.empty()) return;
      Send(c, usbprint::kDone, c.reads.front().tag, reply);
      c.reads.pop_front();
    }
  }

 private:
  static void Send(const Connection& c, char status, std::uint32_t tag, std::string_view data = {}) {
    std::string reply(1, status);
    reply += usbprint::LittleEndian32(tag);
    reply.append(data.substr(0, usbprint::kMaxData));
    ::send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  // Stores a job as the next job file: written aside and renamed, so that a
  // job file is whole once it shows. Its number, or nullopt.
  std::optional<std::uint64_t> Keep(std::string_view job) const {
    const std::uint64_t number = static_cast<std::uint64_t>(std::max(state_.jobs, 0)) + 1;
    const int file = jobFiles_.CreatePart(number);
    if (file < 0) return std::nullopt;
    const bool written = tools::JobFolder::Write(file, job);
    std::error_code error;
    if (::close(file) == 0 && written) {
      if (const auto kept = jobFiles_.Keep(number, error)) return kept;
    }
    fs::remove(jobFiles_.PartPath(number), error);
    return std::nullopt;
  }

  void Log(const Connection& c) {
    std::ofstream(WriteLogFile(jobs_), std::ios::binary | std::ios::app) << WriteLogLine({c.number, c.write});
  }

  UsbPrinterState& state_;
  fs::path jobs_;
  tools::JobFolder jobFiles_;
};

int Listen(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  fs::remove(path, ec);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (name.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// Only processes of the user who runs the printer may speak to it.
bool IsSameUser(int client) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// Host milliseconds until the next reply that a waiting read can take, or -1.
int PollTimeout(const std::vector<std::unique_ptr<Connection>>& connections) {
  std::optional<std::uint64_t> next;
  for (const auto& c : connections) {
    const auto at = c->printer.NextReplyAt();
    if (!c->reads.empty() && at) next = next ? std::min(*next, *at) : *at;
  }
  if (!next) return -1;
  const std::uint64_t now = clock::NowMs();
  if (*next <= now) return 0;
  const auto host = std::chrono::ceil<std::chrono::milliseconds>(clock::ToHost(*next - now)).count();
  return static_cast<int>(std::clamp<std::int64_t>(host, 1, 60 * 60 * 1000));
}

void Serve(int listener, Server& server, UsbPrinterState& state) {
  std::vector<std::unique_ptr<Connection>> connections;
  std::string buffer(usbprint::kMaxPacket + 16, '\0');
  int numbers = 0;
  for (;;) {
    std::vector<pollfd> fds = {{stopPipe[0], POLLIN, 0}, {listener, POLLIN, 0}};
    for (const auto& c : connections) fds.push_back({c->fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), PollTimeout(connections)) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    for (std::size_t i = connections.size(); i-- > 0;) {
      if (!fds[i + 2].revents) continue;
      const ssize_t got = ::recv(connections[i]->fd, buffer.data(), buffer.size(), 0);
      if (got <= 0) {
        ::close(connections[i]->fd);
        connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      server.Handle(*connections[i], std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    if (fds[1].revents & POLLIN) {
      const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0 && IsSameUser(client)) connections.push_back(std::make_unique<Connection>(client, ++numbers, state));
      else if (client >= 0) ::close(client);
    }
    for (auto& c : connections) server.AnswerReads(*c);
  }
}

int Usage(std::FILE* to, int status) {
  std::fprintf(to,
               "usage: korla-virtual-usb-printer --usb-id ID [--printer-id ID] [--port N] [--name TEXT] [--multifunction]\n"
               "                                 [--settings \"key=value...\"] [--ready-fd FD] [--end-with-parent]\n"
               "Attaches one virtual USB printer to the machine named by KORLA_MACHINE until it is stopped\n"
               "(SIGTERM or SIGINT: kill PID); --multifunction adds its scanner, fax (on the next port) and\n"
               "web-server functions.\n"
               "--ready-fd FD     writes one byte to FD once the printer is plugged in, and closes FD\n"
               "--end-with-parent unplugs the printer when the program that started it ends\n"
               "Without --end-with-parent the printer stays attached after the script that started it ends,\n"
               "so that jobs printed later reach it; a script that should take it away again stops it.\n"
               "For instance:\n"
               "  mkfifo ready\n"
               "  korla-virtual-usb-printer --usb-id 'USB\\VID_ABCD&PID_0001\\5&1' --port 1 --ready-fd 3 3>ready >printer.log 2>&1 &\n"
               "  echo $! >printer.pid; head -c1 ready; rm ready\n"
               "  ... later: kill \"$(cat printer.pid)\"\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  UsbPrinterSpec spec;
  std::string settings;
  int readyFd = -1;
  bool endWithParent = false;
  bool haveUsbId = false;
  try {
    for (int i = 1; i < argc; i += 2) {
      const std::string option = argv[i];
      if (option == "--help" || option == "-h") return Usage(stdout, 0);
      if (option == "--multifunction" || option == "--end-with-parent") {
        if (option == "--multifunction") spec.multifunction = true;
        else endWithParent = true;
        --i;
        continue;
      }
      if (i + 1 == argc) return Usage(stderr, 2);
      const std::string value = argv[i + 1];
      if (option == "--usb-id") {
        spec.usbInstanceId = text::Utf8ToUtf16(value);
        haveUsbId = true;
      } else if (option == "--printer-id") spec.printerInstanceId = text::Utf8ToUtf16(value);
      else if (option == "--port") spec.portNumber = static_cast<DWORD>(std::stoul(value));
      else if (option == "--name") spec.name = text::Utf8ToUtf16(value);
      else if (option == "--settings") settings = value;
      else if (option == "--ready-fd") readyFd = std::stoi(value);
      else return Usage(stderr, 2);
    }
  } catch (const std::exception&) {
    return Usage(stderr, 2);
  }
  if (!haveUsbId) return Usage(stderr, 2);

  auto initial = StateFromText(settings);
  if (!initial) return Usage(stderr, 2);
  if (!tools::MachineIsThere("korla-virtual-usb-printer", std::cerr)) return 1;
  UsbPrinterState state = *initial;
  const fs::path socket = UsbPrinterSocket(spec.usbInstanceId);
  const fs::path jobs = fs::path(socket).replace_extension(".jobs");
  std::error_code ec;
  fs::create_directories(jobs, ec);
  fs::remove(WriteLogFile(jobs), ec);
  state.jobsFolder = jobs.string();
  // The jobs counted go on from those the folder holds.
  tools::JobFolder jobFiles(jobs, "job", ".prn");
  state.jobs = std::max(state.jobs, static_cast<int>(std::min<std::uint64_t>(jobFiles.NextNumber() - 1, INT_MAX)));

  if (::pipe2(stopPipe, O_CLOEXEC) != 0) return 1;
  struct sigaction action{};
  action.sa_handler = OnStop;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  // A printer that should end with its starter; a starter gone already ends it at once.
  const pid_t starter = ::getppid();
  if (endWithParent && (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != starter)) return 1;

  const int listener = Listen(socket);
  if (listener < 0 || !PlugUsbPrinter(spec)) {
    std::fprintf(stderr, "korla-virtual-usb-printer: cannot attach the printer\n");
    return 1;
  }
  if (readyFd >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(readyFd, &byte, 1);
    ::close(readyFd);
  }
  Server server(state, jobs, std::move(jobFiles));
  Serve(listener, server, state);
  UnplugUsbPrinter(spec);
  ::close(listener);
  fs::remove(socket, ec);
  return 0;
}
