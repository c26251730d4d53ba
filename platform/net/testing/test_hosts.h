// Test hosts in network namespaces: a "pc" and one or more "printer" hosts
// on one private segment with documentation addresses. The test's thread
// enters the pc; peers run as processes inside a printer. Nothing sent there
// can leave the namespaces.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdio>

#include <memory>
#include <string>
#include <vector>

namespace korla::testing {

class TestHosts {
 public:
  static constexpr const char* kPcAddress = "192.0.2.1";
  static constexpr const char* kPcAddress6 = "2001:db8::1";
  static constexpr const char* kPcLinkLocal = "fe80::1";
  static constexpr const char* kNobodyAddress = "192.0.2.99";  // on the segment, held by no host
  // Addresses of printer n (1-based): 192.0.2.(19+n), 2001:db8::(19+n), fe80::(19+n).
  static std::string PrinterAddress(int n);
  static std::string PrinterAddress6(int n);
  static std::string PrinterLinkLocal(int n);
  // The name of printer n, which programs that Start runs in the pc resolve
  // to PrinterAddress(n) (the test's own threads resolve names as the host does).
  static std::string PrinterName(int n);
  // The pc's interface, in which link-local addresses have their scope.
  static constexpr const char* kPcInterface = "lan0";

  explicit TestHosts(int printers = 1);
  ~TestHosts();
  TestHosts(const TestHosts&) = delete;
  TestHosts& operator=(const TestHosts&) = delete;

  // Whether the hosts were made; why not otherwise.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Moves the calling thread (and threads it starts later) into the pc until
  // the hosts are removed.
  bool EnterPc();
  // Starts a program inside "pc" or "printerN" and, when waitForReady, waits
  // until it writes a line "ready" to its standard output. The program is
  // ended when the hosts are removed. Returns its process id, or -1.
  pid_t Start(const std::string& host, const std::vector<std::string>& argv, bool waitForReady = true);
  // The next line a program that Start made writes to its standard output,
  // without its line break; empty once the program has closed it.
  std::string ReadLine(pid_t pid);
  // Waits until a program that Start made ends by itself; its exit status.
  int Wait(pid_t pid);
  // Ends a program that Start made and returns its exit status.
  int Stop(pid_t pid);
  // Runs a program inside a host to its end; its exit status, or -1.
  int Run(const std::string& host, const std::vector<std::string>& argv);
  // The pc's interface index of lan0 (scope id of link-local addresses).
  unsigned PcInterfaceIndex() const;

 private:
  std::string prefix_;
  std::string error_;
  int savedNamespace_ = -1;
  struct Peer {
    pid_t pid;
    FILE* output;
  };
  std::vector<Peer> peers_;
};

// A test that runs inside the pc of freshly made test hosts, and is skipped
// where network namespaces cannot be made.
class NetworkTest : public ::testing::Test {
 protected:
  explicit NetworkTest(int printers = 1) : printers_(printers) {}
  void SetUp() override;
  void TearDown() override { hosts_.reset(); }
  TestHosts& hosts() { return *hosts_; }

 private:
  int printers_;
  std::unique_ptr<TestHosts> hosts_;
};

}  // namespace korla::testing
