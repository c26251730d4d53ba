// korla-snmp-agent: the SNMP agent of a virtual network printer.
//
//   korla-snmp-agent [--community TEXT] [--device-id TEXT] [--sys-object-id OID]
//                    [--sys-name TEXT] [--long-lengths | --malformed MODE]
//
// By default it configures Debian's snmpd in a temporary folder and runs it
// on UDP port 161 (IPv4 and IPv6) with a read-only community (default: the
// SNMP read community setting's default), the device id at
// 1.3.6.1.4.1.11.2.3.9.4.2.1.1.3.11.0, sysObjectID and sysName.
//
// With --long-lengths a small agent of ours answers GETs of those three
// objects as the product's printers do: every constructed part with a
// two-byte long-form length, which snmpd cannot be made to send.
//
// With --malformed the small agent answers in ways a client must not take
// as the value asked for. MODE is one of: silent, truncated, bad-length,
// oversized, wrong-request-id, wrong-community, wrong-port, error-status
// (genErr with the values), integer-value (every value an INTEGER),
// unasked-sys-name (a third host: instead of answering a request it sends
// its sysName, in the product's long form, to the asker late and again and
// again for five seconds).
//
// Writes "ready" once the agent listens; ends on SIGTERM.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/snmp-agent/agent_reply.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kAgentPort = 161;
constexpr std::uint16_t kWrongPort = 1161;
constexpr int kUnaskedRepeats = 250;
constexpr useconds_t kUnaskedPauseUs = 20000;

using Settings = korla::peers::AgentSettings;

volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_stop = 0;

void OnTerminate(int) {
  g_stop = 1;
  if (g_child > 0) ::kill(g_child, SIGTERM);
}

int Usage(std::ostream& out = std::cerr, int status = 2) {
  out << "usage: korla-snmp-agent [--community TEXT] [--device-id TEXT] [--sys-object-id OID] [--sys-name TEXT]\n"
         "                        [--long-lengths | --malformed MODE]\n"
         "The SNMP agent of a stand-in network printer, on UDP port 161: answers GETs of the device id,\n"
         "sysObjectID and sysName in its read community (default: the default of the product's setting).\n"
         "  --sys-object-id OID  the sysObjectID, such as the product's .1.3.6.1.4.1.64210.2.7\n"
         "  --long-lengths       answers with the long-form lengths of the product's printers\n"
         "  --malformed MODE     silent, truncated, bad-length, oversized, wrong-request-id, wrong-community,\n"
         "                       wrong-port, error-status, integer-value or unasked-sys-name\n"
         "Writes \"ready\" once it listens; ends on SIGTERM.\n";
  return status;
}

// Configuration values are written quoted; a quote or line break inside
// would let a value add directives, so such values are refused.
bool Safe(const std::string& value) { return value.find_first_of("\"\r\n\\") == std::string::npos; }

void WriteConfig(const fs::path& file, const Settings& s) {
  std::ofstream out(file);
  out << "agentAddress udp:" << kAgentPort << ",udp6:" << kAgentPort << "\n"
      << "rocommunity \"" << s.community << "\" default\n"
      << "rocommunity6 \"" << s.community << "\" default\n"
      << "override " << korla::peers::kDeviceIdOid << " octet_str \"" << s.deviceId << "\"\n";
  if (!s.sysObjectId.empty()) out << "sysObjectID " << s.sysObjectId << "\n";
  if (!s.sysName.empty()) out << "sysName \"" << s.sysName << "\"\n";
}

int RunSnmpd(const Settings& s) {
  char folder[] = "/tmp/korla-snmpd-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  const fs::path dir = folder;
  WriteConfig(dir / "snmpd.conf", s);
  int out[2];
  if (::pipe(out) != 0) return 1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::setenv("SNMP_PERSISTENT_DIR", folder, 1);
    ::setenv("SNMPCONFPATH", folder, 1);
    ::setenv("MIBS", "", 1);
    ::setenv("MIBDIRS", folder, 1);
    const std::string config = (dir / "snmpd.conf").string();
    ::execl("/usr/sbin/snmpd", "snmpd", "-f", "-Lo", "-C", "-c", config.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  g_child = child;
  if (g_stop) ::kill(child, SIGTERM);
  // snmpd names its version once it serves requests.
  FILE* log = ::fdopen(out[0], "r");
  char line[512];
  bool ready = false;
  while (std::fgets(line, sizeof line, log)) {
    if (!ready && std::strstr(line, "NET-SNMP version")) {
      ready = true;
      std::cout << "ready" << std::endl;
    }
  }
  std::fclose(log);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  fs::remove_all(dir);
  return ready ? 0 : 1;
}

int OpenUdp(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  return fd;
}

int RunOwnAgent(const Settings& s) {
  const int fd = OpenUdp(kAgentPort);
  const int other = OpenUdp(kWrongPort);
  if (fd < 0 || other < 0) {
    std::perror("korla-snmp-agent: cannot listen on port 161");
    return 1;
  }
  std::cout << "ready" << std::endl;
  std::vector<std::uint8_t> datagram(65535);
  while (!g_stop) {
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n <= 0) continue;
    const auto answer = korla::peers::AnswerRequest({datagram.data(), static_cast<std::size_t>(n)}, s);
    if (!answer) continue;
    if (s.malformed == "unasked-sys-name") {
      // Instead of an answer: the sysName, late and again and again.
      for (int i = 0; i < kUnaskedRepeats && !g_stop; ++i) {
        ::usleep(kUnaskedPauseUs);
        ::sendto(fd, answer->data(), answer->size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
      }
      continue;
    }
    ::sendto(s.malformed == "wrong-port" ? other : fd, answer->data(), answer->size(), 0,
             reinterpret_cast<sockaddr*>(&from), fromLength);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") return Usage(std::cout, 0);
    if (option == "--long-lengths") {
      s.longLengths = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (option == "--community") s.community = value;
    else if (option == "--device-id") s.deviceId = value;
    else if (option == "--sys-object-id") s.sysObjectId = value;
    else if (option == "--sys-name") s.sysName = value;
    else if (option == "--malformed") s.malformed = value;
    else return Usage();
  }
  const bool knownMode = s.malformed.empty() || s.malformed == "silent" || s.malformed == "truncated" ||
                         s.malformed == "bad-length" || s.malformed == "oversized" || s.malformed == "wrong-request-id" ||
                         s.malformed == "wrong-community" || s.malformed == "wrong-port" ||
                         s.malformed == "error-status" || s.malformed == "integer-value" ||
                         s.malformed == "unasked-sys-name";
  const bool oid = s.sysObjectId.empty() || korla::peers::IsOidText(s.sysObjectId);
  if (!knownMode || !oid || !Safe(s.community) || !Safe(s.deviceId) || !Safe(s.sysName) || s.community.empty())
    return Usage();
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  return s.malformed.empty() && !s.longLengths ? RunSnmpd(s) : RunOwnAgent(s);
}
