// korla-status-source run as a person runs it, at the head of a pipeline, on a
// machine with the package's monitor: the monitor it starts runs on after it,
// and neither holds the pipeline open nor keeps a second source from a
// monitor of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include "SM/Wardlet/monitor_test_support.h"
#include "platform/user/automation.h"

extern char** environ;

namespace korla::status_source::testing {
namespace {

using wardlet::testing::kPatience;
using wardlet::testing::WaitForLog;

class StatusSourceTool : public wardlet::testing::MonitorProcessTest {
 protected:
  struct Piped {
    int exitCode = -1;
    std::string out;
    bool outputLeftOpen = true;  // another process still holds the pipe's write end
  };

  // Runs the tool with SCRIPT's lines and its output into a pipe, as
  // `korla-status-source SCRIPT | tail` does, until the tool has ended.
  Piped RunInPipeline(const std::string& script) {
    const auto file = machine_.root() / "script.txt";
    std::ofstream(file) << script;
    Piped piped;
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) return piped;
    ::fcntl(output[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const std::string program = KORLA_STATUS_SOURCE, path = file.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()), nullptr};
    pid_t tool = -1;
    const int spawned = posix_spawn(&tool, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    int status = 0;
    if (spawned == 0 && ::waitpid(tool, &status, 0) == tool && WIFEXITED(status)) piped.exitCode = WEXITSTATUS(status);
    // The tool has ended: what it wrote is in the pipe, and the pipe's end
    // shows now unless a process it started holds the write end.
    char buffer[512];
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;) piped.out.append(buffer, static_cast<std::size_t>(n));
    pollfd end{output[0], POLLIN, 0};
    piped.outputLeftOpen = !(::poll(&end, 1, 0) == 1 && (end.revents & POLLHUP));
    ::close(output[0]);
    return piped;
  }

  // The processes whose monitor windows are open.
  static std::set<DWORD> MonitorProcesses() {
    std::set<DWORD> processes;
    for (const auto& window : automation::ListWindows())
      if (window.text == u"Status Monitor") processes.insert(window.processId);
    return processes;
  }
};

TEST_F(StatusSourceTool, ThePipelineEndsWithTheSourceWhileItsMonitorRunsOn) {
  StartMonitor();
  const Piped piped = RunInPipeline("printer P2\ncode 40021\n");
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_NE(piped.out.find("started C:\\Program Files\\KORLA\\KVT30\\Wardlet.exe as process "), std::string::npos) << piped.out;
  EXPECT_FALSE(piped.outputLeftOpen) << "the monitor keeps the pipeline's output open";
  EXPECT_TRUE(WaitForLog("start P2")) << "the monitor runs on and shows the status";
}

// A monitor started for another pipe runs beside the first: each serves its own pipe.
TEST_F(StatusSourceTool, ASecondSourceStartsAMonitorOfItsOwnBesideTheRunningOne) {
  StartMonitor();
  ASSERT_TRUE(automation::WaitFor([] { return MonitorProcesses().size() == 1; }, kPatience));
  const Piped second = RunInPipeline("printer P2\ncode 40021\n");
  ASSERT_EQ(second.exitCode, 0);
  EXPECT_TRUE(WaitForLog("start P2")) << "the second monitor serves its pipe";
  EXPECT_TRUE(automation::WaitFor([] { return MonitorProcesses().size() == 2; }, kPatience)) << "two monitors run";
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Code(40021));
  EXPECT_TRUE(WaitForLog("start P1")) << "the first monitor still serves its own pipe";
}

}  // namespace
}  // namespace korla::status_source::testing
