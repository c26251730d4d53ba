// A fresh machine in a temporary directory for one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kernel/machine.h"

namespace korla::testing {

class TempMachine {
 public:
  explicit TempMachine(const machine::Facts& facts = {});
  ~TempMachine();
  TempMachine(const TempMachine&) = delete;
  TempMachine& operator=(const TempMachine&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Host path of a Windows path inside this machine (need not exist).
  std::filesystem::path Host(std::u16string_view windowsPath) const;
  // Rewrites the facts and makes this process read them again.
  void SetFacts(const machine::Facts& facts);

 private:
  std::filesystem::path root_;
};

// Base for tests that each need their own machine.
class MachineTest : public ::testing::Test {
 protected:
  TempMachine machine_;
};

}  // namespace korla::testing
