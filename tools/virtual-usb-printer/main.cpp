// korla-virtual-usb-printer: one USB printer attached to the machine.
//
//   korla-virtual-usb-printer --usb-id "USB\VID_1234&PID_5678\SERIAL" [--printer-id "USBPRINT\MODEL\1"]
//                             [--port N] [--name TEXT] [--settings "key=value..."] [--ready-fd FD]
//
// It plugs the printer into the machine's device tree (KORLA_MACHINE),
// answers the device files of its USB printing interface over a socket in the
// machine's runtime folder, keeps received print jobs as job<n>.prn files,
// and unplugs the printer when it is stopped (SIGTERM or SIGINT) or, when
// started with --ready-fd, when the program that started it ends.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/devices/usb_printer.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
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

std::uint32_t LittleEndian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return value;
}

class Server {
 public:
  Server(tools::AclPrinter& printer, fs::path jobs) : printer_(printer), jobs_(std::move(jobs)) {}

  // The reply to one request packet.
  std::string Handle(std::string_view packet) {
    const std::string done(1, usbprint::kDone);
    if (packet.empty()) return std::string(1, usbprint::kRefused);
    const std::string_view data = packet.substr(1);
    auto& state = printer_.state();
    switch (packet[0]) {
      case usbprint::kWrite:
        printer_.Write(data);
        return done;
      case usbprint::kRead:
        return done + printer_.Read(std::min<std::size_t>(LittleEndian(data), usbprint::kMaxPacket - 1));
      case usbprint::kVendor: {
        std::string reply;
        if (data.size() < 7) return std::string(1, usbprint::kRefused);
        const unsigned request = static_cast<unsigned char>(data[0]);
        const unsigned value = (static_cast<unsigned char>(data[1]) << 8) | static_cast<unsigned char>(data[2]);
        if (!printer_.Vendor(request, value, &reply)) return std::string(1, usbprint::kRefused);
        return done + reply.substr(0, LittleEndian(data.substr(3)));
      }
      case usbprint::kGetState:
        return done + StateToText(state);
      case usbprint::kSetState: {
        auto next = StateFromText(data, state);
        if (!next) return std::string(1, usbprint::kRefused);
        next->jobs = state.jobs;
        next->jobsFolder = state.jobsFolder;
        state = *next;
        return done;
      }
      case usbprint::kJobStart:
        job_.clear();
        return done;
      case usbprint::kJobData:
        job_.append(data);
        return done;
      case usbprint::kJobEnd: {
        const fs::path file = jobs_ / ("job" + std::to_string(state.jobs + 1) + ".prn");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << job_;
        if (!out) return std::string(1, usbprint::kRefused);
        ++state.jobs;
        job_.clear();
        return done;
      }
      default:
        return std::string(1, usbprint::kRefused);
    }
  }

 private:
  tools::AclPrinter& printer_;
  fs::path jobs_;
  std::string job_;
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

void Serve(int listener, Server& server) {
  std::vector<pollfd> fds = {{stopPipe[0], POLLIN, 0}, {listener, POLLIN, 0}};
  std::string buffer(usbprint::kMaxPacket + 16, '\0');
  for (;;) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    if (fds[1].revents & POLLIN) {
      const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0 && IsSameUser(client)) fds.push_back({client, POLLIN, 0});
      else if (client >= 0) ::close(client);
    }
    for (std::size_t i = 2; i < fds.size();) {
      if (!fds[i].revents) {
        ++i;
        continue;
      }
      const ssize_t got = ::recv(fds[i].fd, buffer.data(), buffer.size(), 0);
      if (got <= 0) {
        ::close(fds[i].fd);
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      const std::string reply = server.Handle(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
      ::send(fds[i].fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      fds[i].revents = 0;
      ++i;
    }
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: korla-virtual-usb-printer --usb-id ID [--printer-id ID] [--port N] [--name TEXT] "
               "[--settings \"key=value...\"] [--ready-fd FD]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  UsbPrinterSpec spec;
  std::string settings;
  int readyFd = -1;
  try {
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string option = argv[i], value = argv[i + 1];
      if (option == "--usb-id") spec.usbInstanceId = text::Utf8ToUtf16(value);
      else if (option == "--printer-id") spec.printerInstanceId = text::Utf8ToUtf16(value);
      else if (option == "--port") spec.portNumber = static_cast<DWORD>(std::stoul(value));
      else if (option == "--name") spec.name = text::Utf8ToUtf16(value);
      else if (option == "--settings") settings = value;
      else if (option == "--ready-fd") readyFd = std::stoi(value);
      else return Usage();
    }
  } catch (const std::exception&) {
    return Usage();
  }
  if (argc % 2 == 0) return Usage();

  tools::AclPrinter printer;
  if (auto state = StateFromText(settings)) printer.state() = *state;
  else return Usage();
  const fs::path socket = UsbPrinterSocket(spec.usbInstanceId);
  const fs::path jobs = fs::path(socket).replace_extension(".jobs");
  std::error_code ec;
  fs::create_directories(jobs, ec);
  printer.state().jobsFolder = jobs.string();

  if (::pipe2(stopPipe, O_CLOEXEC) != 0) return 1;
  struct sigaction action{};
  action.sa_handler = OnStop;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  // A printer started by a program goes away with it.
  const pid_t starter = ::getppid();
  if (readyFd >= 0 && (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != starter)) return 1;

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
  Server server(printer, jobs);
  Serve(listener, server);
  UnplugUsbPrinter(spec);
  ::close(listener);
  fs::remove(socket, ec);
  return 0;
}
