// Feeds arbitrary bytes to the status source as a script: every line read
// and understood or refused, no message written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/status-source/status_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  std::string line, error;
  while (korla::status_source::NextScriptLine(script, line, error)) {
    if (line.size() > korla::status_source::kMaxScriptLine) std::abort();
    const auto step = korla::status_source::ParseScriptLine(line, error);
    if (step && step->action == korla::status_source::ScriptStep::Action::kWait &&
        step->waitMs > korla::status_source::kMaxWaitMs)
      std::abort();
  }
  return 0;
}
