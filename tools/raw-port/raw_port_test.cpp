// korla-raw-port as a process on real sockets: where it listens, that senders
// are served side by side within a bound, that no sender holds its place for
// ever, neither by silence, nor by endless data, nor by sending slowly, and
// that no job it stores replaces another, also when it is started again.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/temp_machine.h"
#include "tools/testing/tool_process.h"

namespace {

using korla::testing::RunningTool;

constexpr char kRawPort[] = KORLA_BIN_DIR "/korla-raw-port";

// A connected TCP socket to address:port, or -1.
int Connect(const std::string& address, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return -1;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  ::close(fd);
  return -1;
}

// Sends the bytes (as many as the peer takes) and closes.
void SendAndClose(int fd, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// An IPv4 address of this host other than loopback, if it has one.
std::optional<std::string> OtherAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP)) continue;
    char text[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
    found = text;
  }
  ::freeifaddrs(list);
  return found;
}

class RawPortTest : public ::testing::Test {
 protected:
  // The machine's clock runs a hundred times fast: the 60-second time-out takes 0.6 s.
  RawPortTest() : machine_(Facts()) {}
  static korla::machine::Facts Facts() {
    korla::machine::Facts facts;
    facts.timeScale = 0.01;
    return facts;
  }

  // Starts the port on a free TCP port of loopback; the port number.
  std::uint16_t Start(std::vector<std::string> options = {}) {
    options.insert(options.begin(), {kRawPort, "--out", jobs_.string(), "--port", "0"});
    port_.emplace(options);
    const std::string line = port_->ReadLineStartingWith("listening on ");
    EXPECT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
    EXPECT_EQ(port_->ReadLine(), "ready");
    return line.empty() ? 0 : static_cast<std::uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
  }

  std::string NextJob() { return port_->ReadLineStartingWith(""); }
  std::string JobLine(const std::string& name, std::size_t bytes) const {
    return "job " + (jobs_ / name).string() + " " + std::to_string(bytes);
  }

  korla::testing::TempMachine machine_;
  std::filesystem::path jobs_ = machine_.root() / "jobs";
  std::optional<RunningTool> port_;
};

TEST_F(RawPortTest, ListensOnLoopbackUnlessAnAddressIsGiven) {
  const std::uint16_t port = Start();
  ASSERT_NE(port, 0);
  if (const auto other = OtherAddress()) {
    EXPECT_EQ(Connect(*other, port), -1) << "reached through " << *other;
  }
  SendAndClose(Connect("127.0.0.1", port), "stream");
  EXPECT_EQ(NextJob(), "job " + (jobs_ / "job-1.prn").string() + " 6");
}

TEST_F(RawPortTest, ASilentSenderIsCutOffAndHoldsNoOtherJobMeanwhile) {
  const std::uint16_t port = Start();
  const int silent = Connect("127.0.0.1", port);
  ASSERT_GE(silent, 0);
  ASSERT_EQ(::send(silent, "\x1b%-12345X", 9, MSG_NOSIGNAL), 9);
  SendAndClose(Connect("127.0.0.1", port), "second job");
  EXPECT_EQ(NextJob(), "job " + (jobs_ / "job-2.prn").string() + " 10");
  const std::string dropped = NextJob();
  EXPECT_EQ(dropped.rfind("dropped job 1: nothing received for 60 s", 0), 0u) << dropped;
  EXPECT_FALSE(std::filesystem::exists(jobs_ / "job-1.part"));
  ::close(silent);
}

TEST_F(RawPortTest, EightSendersAreServedSideBySideAndTheNinthWaitsForAPlace) {
  const std::uint16_t port = Start({"--timeout", "3600", "--deadline", "86400"});
  // Eight senders that trickle: each has sent a byte and says no more.
  std::vector<int> trickling;
  for (int i = 0; i < 8; ++i) {
    trickling.push_back(Connect("127.0.0.1", port));
    ASSERT_GE(trickling.back(), 0);
    ASSERT_EQ(::send(trickling.back(), "x", 1, MSG_NOSIGNAL), 1);
  }
  SendAndClose(Connect("127.0.0.1", port), "ninth");
  // The ninth job is taken only once a place is free.
  SendAndClose(trickling[0], "");
  EXPECT_EQ(NextJob(), "job " + (jobs_ / "job-1.prn").string() + " 1");
  EXPECT_EQ(NextJob(), "job " + (jobs_ / "job-9.prn").string() + " 5");
  // And a trickling sender does not hold the others.
  SendAndClose(trickling[7], "y");
  EXPECT_EQ(NextJob(), "job " + (jobs_ / "job-8.prn").string() + " 2");
  for (std::size_t i = 1; i < 7; ++i) ::close(trickling[i]);
}

// Eight senders that each send a byte every few milliseconds are never silent
// for the time-out; the deadline ends them, and the ninth job, waiting whole
// for a place, is taken.
TEST_F(RawPortTest, SlowSendersAreCutOffAtTheDeadlineAndTheWaitingJobIsTaken) {
  const std::uint16_t port = Start({"--timeout", "3600", "--deadline", "60"});
  std::vector<std::thread> trickling;
  for (int i = 0; i < 8; ++i) {
    const int fd = Connect("127.0.0.1", port);
    ASSERT_GE(fd, 0);
    trickling.emplace_back([fd] {
      // Until the port closes the connection; the bound only keeps a port that
      // never does from holding the test: their jobs then end whole, and fail it.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      pollfd p{fd, POLLIN, 0};
      while (std::chrono::steady_clock::now() < giveUp && ::send(fd, "x", 1, MSG_NOSIGNAL) == 1 && ::poll(&p, 1, 5) == 0) {
      }
      ::close(fd);
    });
  }
  SendAndClose(Connect("127.0.0.1", port), "ninth");
  std::multiset<std::string> lines;
  for (int i = 0; i < 9; ++i) lines.insert(NextJob());
  for (auto& t : trickling) t.join();
  std::multiset<std::string> expected = {JobLine("job-9.prn", 5)};
  for (int i = 1; i <= 8; ++i) expected.insert("dropped job " + std::to_string(i) + ": not received whole within 60 s");
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(jobs_), {}), 1);
}

TEST_F(RawPortTest, AJobBeyondTheSizeCapIsDroppedAndTheNextIsTaken) {
  const std::uint16_t port = Start({"--max-mib", "1", "--timeout", "3600"});
  SendAndClose(Connect("127.0.0.1", port), std::string((std::size_t{1} << 20) + 1, 'x'));
  const std::string dropped = NextJob();
  EXPECT_EQ(dropped.rfind("dropped job 1: larger than 1 MiB", 0), 0u) << dropped;
  SendAndClose(Connect("127.0.0.1", port), std::string(std::size_t{1} << 20, 'y'));
  EXPECT_EQ(NextJob(), "job " + (jobs_ / "job-2.prn").string() + " " + std::to_string(1 << 20));
  EXPECT_FALSE(std::filesystem::exists(jobs_ / "job-1.part"));
  EXPECT_FALSE(std::filesystem::exists(jobs_ / "job-1.prn"));
}

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(RawPortTest, StartedAgainOnItsFolderItKeepsTheJobsItHolds) {
  SendAndClose(Connect("127.0.0.1", Start()), "first");
  ASSERT_EQ(NextJob(), JobLine("job-1.prn", 5));
  port_.reset();
  SendAndClose(Connect("127.0.0.1", Start()), "second run");
  EXPECT_EQ(NextJob(), JobLine("job-2.prn", 10));
  EXPECT_EQ(Contents(jobs_ / "job-1.prn"), "first");
  EXPECT_EQ(Contents(jobs_ / "job-2.prn"), "second run");
}

// What the folder holds when the port starts, and the name of the job it stores then.
TEST_F(RawPortTest, ItNumbersOnAfterEveryJobItsFolderHolds) {
  const struct {
    std::vector<std::string> held;
    std::string next;
  } cases[] = {
      {{}, "job-1.prn"},
      {{"job-7.prn"}, "job-8.prn"},
      {{"job-2.prn", "job-10.prn", "job-9.prn"}, "job-11.prn"},
      {{"job-1.prn", "job-3.part"}, "job-4.prn"},  // a job a stopped port was receiving
      {{"job-5", "job-.prn", "job-x4.prn", "notes-6.prn"}, "job-1.prn"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(jobs_);
    std::filesystem::create_directories(jobs_);
    for (const auto& name : c.held) std::ofstream(jobs_ / name) << "held";
    SendAndClose(Connect("127.0.0.1", Start()), "job");
    EXPECT_EQ(NextJob(), JobLine(c.next, 3)) << ::testing::PrintToString(c.held);
    for (const auto& name : c.held) EXPECT_EQ(Contents(jobs_ / name), "held") << name;
    port_.reset();
  }
}

TEST_F(RawPortTest, AFileThatTookAJobsNameMeanwhileIsNotReplaced) {
  const std::uint16_t port = Start();
  std::ofstream(jobs_ / "job-1.prn") << "someone else's";
  SendAndClose(Connect("127.0.0.1", port), "stream");
  EXPECT_EQ(NextJob(), JobLine("job-2.prn", 6));
  EXPECT_EQ(Contents(jobs_ / "job-1.prn"), "someone else's");
  EXPECT_EQ(Contents(jobs_ / "job-2.prn"), "stream");
}

TEST_F(RawPortTest, HelpAndBadArgumentsSayWhatIsAccepted) {
  const auto help = korla::testing::RunTool({kRawPort, "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"--address", "127.0.0.1", "--timeout", "--deadline", "--max-mib"}) EXPECT_NE(help.out.find(word), std::string::npos) << word;
  const auto bad = korla::testing::RunTool({kRawPort, "--out", jobs_.string(), "--port", "70000"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--port 70000"), std::string::npos) << bad.err;
  const auto address = korla::testing::RunTool({kRawPort, "--out", jobs_.string(), "--address", "printer!"});
  EXPECT_EQ(address.status, 1);
  EXPECT_NE(address.err.find("printer!"), std::string::npos) << address.err;
}

}  // namespace
