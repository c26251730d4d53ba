// korla-raw-port: the raw print port (9100) of a stand-in network printer.
//
// Takes one print stream per TCP connection, up to eight connections side by
// side (more wait until one ends), so that a slow sender holds no other job.
// Each stream is stored as DIR/job-N.prn (N counting the connections on after
// the jobs DIR holds; the file appears whole, once the sender has closed, and
// never replaces another) and, with --reader, handed to the stream reader:
// PROGRAM (a path, or a name looked up in PATH) runs with ARGs and the file's
// path (no shell). A connection that
// sends nothing for the time-out, that has not sent its whole job by the
// deadline (both on the machine's clock), or that sends more than the size
// cap, is closed and its job dropped, so that no sender holds its place for
// ever, however slowly it sends. Writes "listening on ADDRESS:PORT" and
// "ready" once it listens and, per job as it ends, "job PATH BYTES" (or
// "dropped job N: REASON") and, after the reader, "reader PATH STATUS".
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/clock.h"
#include "tools/common/job_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::ptrdiff_t kMaxConnections = 8;

constexpr char kUsage[] =
    "usage: korla-raw-port --out DIR [--address ADDRESS] [--port N] [--timeout SECONDS] [--deadline SECONDS]\n"
    "                      [--max-mib N] [--reader PROGRAM [ARG...]]\n"
    "The raw print port of a stand-in network printer: stores each stream received as DIR/job-N.prn,\n"
    "taking up to eight connections side by side.\n"
    "  --out DIR          where the jobs are stored (numbered on after the jobs it holds)\n"
    "  --address ADDRESS  the address to listen on (default 127.0.0.1; :: for every address)\n"
    "  --port N           the TCP port (default 9100; 0 picks a free one, shown in the \"listening on\" line)\n"
    "  --timeout SECONDS  a sender silent this long (machine time) is cut off, its job dropped (default 60)\n"
    "  --deadline SECONDS a job not received whole this long after its connection was taken (machine time)\n"
    "                     is cut off and dropped, however steadily it comes (default 600)\n"
    "  --max-mib N        a job larger than N MiB is cut off and dropped (default 256)\n"
    "  --reader PROGRAM [ARG...]  runs PROGRAM (a path, or a name found in PATH) with ARGs and each job's path\n"
    "                     (the rest of the line), such as --reader korla-stream-reader --png pages\n";

int Usage(const std::string& reason) {
  if (!reason.empty()) std::cerr << "korla-raw-port: " << reason << "\n";
  std::cerr << kUsage;
  return 2;
}

struct Settings {
  fs::path out;
  std::string address = "127.0.0.1";
  std::uint16_t port = 9100;
  std::uint64_t timeoutMs = 60'000;
  std::uint64_t deadlineMs = 600'000;
  std::uint64_t maxBytes = std::uint64_t{256} << 20;
  std::vector<std::string> reader;
};

std::optional<std::uint64_t> Number(const std::string& text, std::uint64_t low, std::uint64_t high) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

// The listening socket on the address; -1 with the reason in *error.
int Listen(const Settings& settings, std::string* error) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(settings.address.c_str(), std::to_string(settings.port).c_str(), &hints, &found) != 0 || !found) {
    *error = settings.address + " is not an IPv4 or IPv6 address";
    return -1;
  }
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1, off = 0;
  bool ok = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
  // "::" takes IPv4 connections as well.
  if (ok && found->ai_family == AF_INET6) ok = ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) == 0;
  ok = ok && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 16) == 0;
  ::freeaddrinfo(found);
  if (!ok) {
    *error = "cannot listen on " + settings.address + " port " + std::to_string(settings.port) + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

std::uint16_t BoundPort(int fd) {
  sockaddr_storage a{};
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  return ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&a)->sin6_port : reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

// Host milliseconds from now until `until`, rounded up, within what poll takes.
int MillisecondsUntil(std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, 24 * 3600 * 1000));
}

// Copies a connection's stream into a file, within the time-out, the deadline
// and the size cap; empty when the stream came whole, else why it was cut off.
// The deadline counts from now; a stream that is all there by then counts
// whole, one still coming is cut off at its first pause after it.
std::string Store(int connection, int file, const Settings& settings, std::uint64_t* total) {
  using std::chrono::steady_clock;
  std::vector<char> buffer(65536);
  const auto silence = korla::clock::ToHost(settings.timeoutMs);
  const auto deadline = steady_clock::now() + korla::clock::ToHost(settings.deadlineMs);
  auto quietUntil = steady_clock::now() + silence;
  *total = 0;
  for (;;) {
    pollfd p{connection, POLLIN, 0};
    const int ready = ::poll(&p, 1, MillisecondsUntil(std::min(quietUntil, deadline)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0 && steady_clock::now() >= deadline)
      return "not received whole within " + std::to_string(settings.deadlineMs / 1000) + " s";
    if (ready == 0 && steady_clock::now() >= quietUntil)
      return "nothing received for " + std::to_string(settings.timeoutMs / 1000) + " s";
    if (ready == 0) continue;
    if (ready < 0) return std::string("cannot wait for data: ") + std::strerror(errno);
    const ssize_t n = ::recv(connection, buffer.data(), buffer.size(), 0);
    if (n == 0) return {};
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::string("receive failed: ") + std::strerror(errno);
    }
    if (*total + static_cast<std::uint64_t>(n) > settings.maxBytes)
      return "larger than " + std::to_string(settings.maxBytes >> 20) + " MiB";
    if (!korla::tools::JobFolder::Write(file, {buffer.data(), static_cast<std::size_t>(n)})) return std::string("cannot write: ") + std::strerror(errno);
    *total += static_cast<std::uint64_t>(n);
    quietUntil = steady_clock::now() + silence;
  }
}

// Lines of the jobs, whole, from the connections' threads.
std::mutex outputLock;

void Say(const std::string& line) {
  const std::lock_guard lock(outputLock);
  std::cout << line << std::endl;
}

// The file a program name means: a path as it is, a bare name found in PATH
// as a shell finds it.
std::optional<fs::path> ProgramPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  for (;;) {
    const std::size_t colon = folders.find(':');
    const fs::path candidate = fs::path(folders.substr(0, colon).empty() ? "." : folders.substr(0, colon)) / name;
    if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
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

// Stores one connection's job and hands it to the reader.
void Serve(int connection, std::uint64_t job, const korla::tools::JobFolder& jobs, const Settings& settings) {
  const int file = jobs.CreatePart(job);
  if (file < 0) {
    const std::string why = std::strerror(errno);
    ::close(connection);
    Say("dropped job " + std::to_string(job) + ": cannot create " + jobs.PartPath(job).string() + ": " + why);
    return;
  }
  std::uint64_t bytes = 0;
  std::string cut = Store(connection, file, settings, &bytes);
  ::close(connection);
  if (::close(file) != 0 && cut.empty()) cut = std::string("cannot write: ") + std::strerror(errno);
  std::error_code ec;
  const auto kept = cut.empty() ? jobs.Keep(job, ec) : std::nullopt;
  if (!kept && cut.empty()) cut = "cannot keep " + jobs.PartPath(job).string() + ": " + ec.message();
  if (!cut.empty()) {
    fs::remove(jobs.PartPath(job), ec);
    Say("dropped job " + std::to_string(job) + ": " + cut);
    return;
  }
  const fs::path path = jobs.JobPath(*kept);
  Say("job " + path.string() + " " + std::to_string(bytes));
  if (!settings.reader.empty()) Say("reader " + path.string() + " " + std::to_string(RunReader(settings.reader, path)));
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (option == "--reader") {
      settings.reader.assign(argv + i + 1, argv + argc);
      if (settings.reader.empty() || settings.reader[0].empty()) return Usage("--reader needs a program");
      const auto program = ProgramPath(settings.reader[0]);
      if (!program) return Usage("--reader " + settings.reader[0] + ": no such program");
      settings.reader[0] = program->string();
      break;
    }
    if (i + 1 >= argc) return Usage(option.starts_with("--") ? option + " needs a value" : option + ": unknown argument");
    const std::string value = argv[++i];
    std::optional<std::uint64_t> number;
    if (option == "--out") settings.out = value;
    else if (option == "--address") settings.address = value;
    else if (option == "--port" && (number = Number(value, 0, 65535))) settings.port = static_cast<std::uint16_t>(*number);
    else if (option == "--timeout" && (number = Number(value, 1, 86400))) settings.timeoutMs = *number * 1000;
    else if (option == "--deadline" && (number = Number(value, 1, 86400))) settings.deadlineMs = *number * 1000;
    else if (option == "--max-mib" && (number = Number(value, 1, 65536))) settings.maxBytes = *number << 20;
    else return Usage(option + " " + value + ": not a valid option and value");
  }
  if (settings.out.empty()) return Usage("--out DIR is needed");
  std::error_code made;
  fs::create_directories(settings.out, made);
  const korla::tools::JobFolder jobs(settings.out, "job-", ".prn");
  std::uint64_t next = jobs.NextNumber();
  std::string error;
  const int listener = Listen(settings, &error);
  if (listener < 0) {
    std::cerr << "korla-raw-port: " << error << "\n";
    return 1;
  }
  const bool v6 = settings.address.find(':') != std::string::npos;
  std::cout << "listening on " << (v6 ? "[" + settings.address + "]" : settings.address) << ":" << BoundPort(listener) << "\n"
            << "ready" << std::endl;
  std::counting_semaphore<kMaxConnections> places(kMaxConnections);
  for (;;) {
    places.acquire();
    const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      places.release();
      continue;
    }
    const std::uint64_t number = next++;
    std::thread([connection, number, &jobs, &settings, &places] {
      Serve(connection, number, jobs, settings);
      places.release();
    }).detach();
  }
}
