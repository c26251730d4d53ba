#include "platform/testing/spawn.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern char** environ;

namespace korla::testing {

int Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (argv.size() < 2 || posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int Wait(int pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

}  // namespace

Ran Run(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v) variables.emplace_back(*v);
  for (const auto& entry : environment) {
    const std::string name = entry.substr(0, entry.find('='));
    std::erase_if(variables, [&](const std::string& v) { return v.starts_with(name + "="); });
    if (entry.find('=') != std::string::npos) variables.push_back(entry);
  }
  std::vector<char*> envp, argv;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Files rather than pipes: nothing waits on a reader, and a detached grandchild holding them does not matter.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
  posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);
  Ran ran;
  pid_t pid = 0;
  if (argv.size() >= 2 && posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
    ran.exitCode = Wait(pid);
  posix_spawn_file_actions_destroy(&actions);
  ran.out = ReadAll(out);
  ran.err = ReadAll(err);
  return ran;
}

}  // namespace korla::testing
