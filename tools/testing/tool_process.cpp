/*
 * Runs a tool as a child process through posix_spawn, with pipes handed to the child by dup2.
 * RunTool drains both the output and error pipes until each ends, and only then reaps the child,
 * so its result is whole. RunningTool pipes only standard output, leaves the error stream
 * inherited and reads lines through a stdio stream. Stop, also run by the destructor, sends
 * SIGTERM, reaps the child and closes that stream.
 */
#include "tools/testing/tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace korla::testing {
namespace {

pid_t Start(const std::vector<std::string>& args, int out, int err) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  pid_t pid = -1;
  // An empty argument list fails as EINVAL before spawning, as argv[0] would be the terminating
  // null; any failure gives pid -1.
  const int error = args.empty() ? EINVAL : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error ? -1 : pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& args) {
  ToolResult result;
  int out[2], err[2];
  // O_CLOEXEC keeps these pipe ends out of the tool; only the dup2 copies on its stdout and stderr
  // survive exec.
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return result;
  }
  // The parent must close its write ends, or reads would never see end of file; when Start fails
  // this makes both pipes end at once and status stays -1.
  const pid_t pid = Start(args, out[1], err[1]);
  ::close(out[1]);
  ::close(err[1]);
  // Both streams are read as they come, so that neither pipe fills and blocks the tool.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&result.out, &result.err};
  for (int open = 2; open > 0;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) ::close(p.fd);
  if (pid > 0) result.status = WaitFor(pid);
  return result;
}

RunningTool::RunningTool(const std::vector<std::string>& args) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  pid_ = Start(args, out[1], -1);
  ::close(out[1]);
  output_ = ::fdopen(out[0], "r");
}

RunningTool::~RunningTool() { Stop(); }

std::string RunningTool::ReadLine() {
  std::string line;
  if (!output_) return line;
  for (int c; (c = std::fgetc(output_)) != EOF && c != '\n';) line += static_cast<char>(c);
  return line;
}

std::string RunningTool::ReadLineStartingWith(const std::string& start) {
  for (;;) {
    std::string line = ReadLine();
    // An empty line alone is not the end, since blank lines occur; only together with end of file
    // is the output over.
    if (line.empty() && std::feof(output_)) return {};
    if (line.starts_with(start)) return line;
  }
}

int RunningTool::Stop() {
  int status = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    status = WaitFor(pid_);
    pid_ = -1;
  }
  if (output_) std::fclose(output_);
  output_ = nullptr;
  return status;
}

}  // namespace korla::testing
