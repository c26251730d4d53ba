// korla-raw-port: the raw print port (9100) of a virtual network printer.
//
//   korla-raw-port --out DIR [--port N] [--reader PROGRAM [ARG...]]
//
// Takes one print stream per TCP connection, one after the other as a
// printer does, over IPv4 and IPv6. Each stream is stored as DIR/job-N.prn
// (N counting from 1; the file appears whole, once the sender has closed)
// and, with --reader, handed to the stream reader: PROGRAM runs with ARGs and
// the file's path (no shell). Writes "ready" once it listens and, per job,
// "job PATH BYTES" and, after the reader, "reader PATH STATUS".
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::cerr << "usage: korla-raw-port --out DIR [--port N] [--reader PROGRAM [ARG...]]\n";
  return 2;
}

int Listen(std::uint16_t port) {
  const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1, off = 0;
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_port = htons(port);
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0)
    return -1;
  return fd;
}

// Copies a connection's stream into a file; the byte count, or -1.
long long Store(int connection, const fs::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  char buffer[65536];
  long long total = 0;
  for (;;) {
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    out.write(buffer, n);
    total += n;
  }
  out.close();
  return out ? total : -1;
}

int RunReader(std::vector<std::string> command, const fs::path& file) {
  command.push_back(file.string());
  std::vector<char*> argv;
  for (auto& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out;
  std::uint16_t port = 9100;
  std::vector<std::string> reader;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--reader") {
      reader.assign(argv + i + 1, argv + argc);
      break;
    }
    if (i + 1 >= argc) return Usage();
    if (option == "--out") out = argv[++i];
    else if (option == "--port") port = static_cast<std::uint16_t>(std::stoul(argv[++i]));
    else return Usage();
  }
  if (out.empty() || (!reader.empty() && reader[0].empty())) return Usage();
  fs::create_directories(out);
  const int listener = Listen(port);
  if (listener < 0) {
    std::perror("korla-raw-port: cannot listen");
    return 1;
  }
  std::cout << "ready" << std::endl;
  for (int job = 1;; ++job) {
    const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      --job;
      continue;
    }
    const fs::path file = out / ("job-" + std::to_string(job) + ".prn");
    const fs::path partial = out / ("job-" + std::to_string(job) + ".part");
    const long long bytes = Store(connection, partial);
    ::close(connection);
    std::error_code ec;
    fs::rename(partial, file, ec);
    std::cout << "job " << file.string() << " " << bytes << std::endl;
    if (!reader.empty()) std::cout << "reader " << file.string() << " " << RunReader(reader, file) << std::endl;
  }
}
