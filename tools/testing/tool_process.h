// For tests: the project's tools run as real processes of the test's machine
// (they inherit KORLA_MACHINE), with what they write kept for the test.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace korla::testing {

struct ToolResult {
  int status = -1;  // the exit code, or -1 when the tool did not exit normally
  std::string out;  // what it wrote to its standard output
  std::string err;  // and to its error stream
};

// Runs args[0] with the arguments that follow, to its end.
ToolResult RunTool(const std::vector<std::string>& args);

// A tool that keeps running (a server): its output read line by line; stopped at the end.
class RunningTool {
 public:
  explicit RunningTool(const std::vector<std::string>& args);
  ~RunningTool();
  RunningTool(const RunningTool&) = delete;
  RunningTool& operator=(const RunningTool&) = delete;

  bool started() const { return pid_ > 0; }
  // The next line of its standard output (waits for it); empty once the output ended.
  std::string ReadLine();
  // Reads lines until one begins with `start`; that line, or empty when the output ended first.
  std::string ReadLineStartingWith(const std::string& start);
  // Stops it (SIGTERM) and waits; its exit code, or -1.
  int Stop();

 private:
  pid_t pid_ = -1;
  std::FILE* output_ = nullptr;
};

}  // namespace korla::testing
