// Runs korla-machine as a process for the tests and reads what it said.
#pragma once

#include <string>
#include <vector>

#include "platform/testing/spawn.h"

namespace korla::machine_tool::testing {

inline korla::testing::Ran Tool(std::vector<std::string> args, const std::vector<std::string>& environment = {}) {
  args.insert(args.begin(), KORLA_MACHINE_TOOL);
  return korla::testing::Run(args, environment);
}

// Whether the text holds every one of the words.
inline bool Says(const std::string& text, const std::vector<const char*>& words) {
  for (const char* word : words)
    if (text.find(word) == std::string::npos) return false;
  return true;
}

}  // namespace korla::machine_tool::testing
