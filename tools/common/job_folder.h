// The folder where a stand-in printer keeps the jobs it received, one file
// each: <prefix><N><suffix>, N counting from 1. A printer started again on a
// folder numbers on after every job the folder holds, and no job file ever
// takes the place of another, whoever wrote it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace korla::tools {

class JobFolder {
 public:
  JobFolder(std::filesystem::path folder, std::string prefix, std::string suffix);

  // The number after the highest one that a file of the folder named
  // <prefix><N>.… carries (a job or a job still being received); 1 when none.
  std::uint64_t NextNumber() const;

  std::filesystem::path JobPath(std::uint64_t number) const;
  // Where job `number` is written while it is received: <prefix><N>.part.
  std::filesystem::path PartPath(std::uint64_t number) const;

  // Creates the part file of job `number` for writing, failing when one is
  // there already; its descriptor, or -1 with errno set.
  int CreatePart(std::uint64_t number) const;
  // Writes all the bytes to a part file; false, errno set, when it cannot.
  static bool Write(int part, std::string_view bytes);
  // Gives the finished part file of job `number` its job file's name, or that
  // of the first free number after it should a file have that name already;
  // the number taken, or nullopt with the error.
  std::optional<std::uint64_t> Keep(std::uint64_t number, std::error_code& error) const;

 private:
  std::filesystem::path folder_;
  std::string prefix_;
  std::string suffix_;
};

}  // namespace korla::tools
