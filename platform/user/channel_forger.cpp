// Sends datagrams to a program's channel as any process of the same user
// could, for the tests of what a channel does with forged ones.
//   channel_forger PORT [--each-id N] HEX...
//   channel_forger PORT --answer HEX
// Each HEX is one datagram's bytes ("ssssssss": the forger's own process id,
// as 4 bytes); with --each-id, each is sent N times with
// the call id (bytes 4 to 7) running from 1 to N. With --answer, the forger
// takes a port of its own beside PORT, sends the one datagram and writes the
// first answer it gets, without its header, in hexadecimal. Exits 1 when one
// did not go or no answer came.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// "ssssssss" stands for this process's id.
std::vector<char> Bytes(const std::string& hex) {
  std::vector<char> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    if (hex.compare(i, 8, "ssssssss") == 0) {
      auto pid = static_cast<std::uint32_t>(::getpid());
      bytes.insert(bytes.end(), reinterpret_cast<char*>(&pid), reinterpret_cast<char*>(&pid) + sizeof pid);
      i += 6;
      continue;
    }
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

bool Bind(int fd, const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path.c_str());
  ::unlink(path.c_str());
  return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// The body of the answer (a datagram of kind 0, after the notice that the
// request was taken), in hexadecimal; a bound of five minutes guards the
// test against a program that hangs.
int PrintAnswer(int fd) {
  std::vector<char> answer(1 << 20);
  for (;;) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 300000) != 1) return 1;
    ssize_t n = ::recv(fd, answer.data(), answer.size(), 0);
    if (n < 12) return 1;
    std::uint32_t kind;
    std::memcpy(&kind, answer.data(), sizeof kind);
    if (kind != 0) continue;
    for (ssize_t i = 12; i < n; ++i) std::printf("%02x", static_cast<unsigned char>(answer[static_cast<std::size_t>(i)]));
    std::printf("\n");
    return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::strlen(argv[1]) >= sizeof address.sun_path) return 2;
  std::strcpy(address.sun_path, argv[1]);
  int first = 2;
  std::uint32_t ids = 0;
  if (std::string(argv[2]) == "--each-id" && argc > 4) {
    ids = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    first = 4;
  }
  int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  if (fd < 0) return 1;
  const bool answer = std::string(argv[2]) == "--answer";
  const std::string port = argv[1];
  const std::string own = port.substr(0, port.rfind('/') + 1) + std::to_string(::getpid());
  if (answer) {
    if (argc != 4 || !Bind(fd, own)) return 2;
    first = 3;
  }
  for (int i = first; i < argc; ++i) {
    std::vector<char> bytes = Bytes(argv[i]);
    for (std::uint32_t id = ids ? 1 : 0; id <= ids; ++id) {
      if (ids && bytes.size() >= 8) std::memcpy(bytes.data() + 4, &id, sizeof id);
      auto sent = ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
      if (sent != static_cast<ssize_t>(bytes.size())) return 1;
    }
  }
  if (!answer) return 0;
  const int printed = PrintAnswer(fd);
  ::unlink(own.c_str());
  return printed;
}
