#include "platform/net/testing/test_hosts.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace korla::testing {
namespace {

std::atomic<int> g_counter{0};

// Runs argv (no shell); returns the exit status, or -1 when it could not start.
int RunProgram(const std::vector<std::string>& argv, int stdoutFd = -1, pid_t* started = nullptr) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error) return -1;
  if (started) {
    *started = pid;
    return 0;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> ScriptCommand(std::initializer_list<std::string> args) {
  std::vector<std::string> argv{KORLA_TEST_HOSTS_SCRIPT};
  argv.insert(argv.end(), args);
  return argv;
}

}  // namespace

std::string TestHosts::PrinterAddress(int n) { return "192.0.2." + std::to_string(19 + n); }
std::string TestHosts::PrinterAddress6(int n) { return "2001:db8::" + std::to_string(19 + n); }
std::string TestHosts::PrinterLinkLocal(int n) { return "fe80::" + std::to_string(19 + n); }
std::string TestHosts::PrinterName(int n) { return "printer" + std::to_string(n); }

TestHosts::TestHosts(int printers) {
  prefix_ = "korla-" + std::to_string(::getpid()) + "-" + std::to_string(g_counter++);
  if (::geteuid() != 0) {
    error_ = "network namespaces need root; these tests run in CI";
    return;
  }
  // Many tests making namespaces at once can make one attempt fail.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (RunProgram(ScriptCommand({"up", prefix_, std::to_string(printers)})) == 0) return;
    RunProgram(ScriptCommand({"down", prefix_}));
  }
  error_ = "network namespaces cannot be made here (korla-test-hosts up " + prefix_ + " failed)";
}

TestHosts::~TestHosts() {
  while (!peers_.empty()) Stop(peers_.back().pid);
  if (savedNamespace_ >= 0) {
    ::setns(savedNamespace_, CLONE_NEWNET);
    ::close(savedNamespace_);
  }
  if (ok() && RunProgram(ScriptCommand({"down", prefix_})) != 0) ADD_FAILURE() << "test hosts " << prefix_ << " were left behind";
}

bool TestHosts::EnterPc() {
  if (!ok()) return false;
  const std::string path = "/run/netns/" + prefix_ + "-pc";
  const int target = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (target < 0) return false;
  if (savedNamespace_ < 0) savedNamespace_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  const bool entered = savedNamespace_ >= 0 && ::setns(target, CLONE_NEWNET) == 0;
  ::close(target);
  return entered;
}

pid_t TestHosts::Start(const std::string& host, const std::vector<std::string>& argv, bool waitForReady) {
  if (!ok()) return -1;
  std::vector<std::string> command = ScriptCommand({"exec", prefix_, host, "--"});
  command.insert(command.end(), argv.begin(), argv.end());
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return -1;
  pid_t pid = -1;
  const int started = RunProgram(command, out[1], &pid);
  ::close(out[1]);
  if (started != 0) {
    ::close(out[0]);
    return -1;
  }
  peers_.push_back({pid, ::fdopen(out[0], "r")});
  if (waitForReady) {
    std::string line;
    do line = ReadLine(pid);
    while (!line.empty() && line != "ready");
    if (line.empty()) {
      Stop(pid);
      return -1;
    }
  }
  return pid;
}

std::string TestHosts::ReadLine(pid_t pid) {
  auto it = std::find_if(peers_.begin(), peers_.end(), [&](const Peer& p) { return p.pid == pid; });
  if (it == peers_.end() || !it->output) return {};
  std::string line;
  for (int c; (c = std::fgetc(it->output)) != EOF && c != '\n';) line += static_cast<char>(c);
  return line;
}

int TestHosts::Stop(pid_t pid) {
  if (std::none_of(peers_.begin(), peers_.end(), [&](const Peer& p) { return p.pid == pid; })) return -1;
  ::kill(pid, SIGTERM);
  return Wait(pid);
}

int TestHosts::Wait(pid_t pid) {
  auto it = std::find_if(peers_.begin(), peers_.end(), [&](const Peer& p) { return p.pid == pid; });
  if (it == peers_.end()) return -1;
  FILE* output = it->output;
  peers_.erase(it);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (output) std::fclose(output);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int TestHosts::Run(const std::string& host, const std::vector<std::string>& argv) {
  if (!ok()) return -1;
  std::vector<std::string> command = ScriptCommand({"exec", prefix_, host, "--"});
  command.insert(command.end(), argv.begin(), argv.end());
  return RunProgram(command);
}

unsigned TestHosts::PcInterfaceIndex() const { return ::if_nametoindex(kPcInterface); }

void NetworkTest::SetUp() {
  hosts_ = std::make_unique<TestHosts>(printers_);
  if (!hosts_->ok()) GTEST_SKIP() << hosts_->error();
  ASSERT_TRUE(hosts_->EnterPc()) << "cannot enter the pc's network namespace";
}

}  // namespace korla::testing
