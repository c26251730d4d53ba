// The status source's script: one command a line (printer NAME, port NAME,
// toner N, code N, pause, resume, quit, raw HEX, close, wait MS); blank
// lines and lines starting with # do nothing.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/status-source/status_source.h"

namespace korla::status_source {

// The longest line a script may hold, in bytes; a raw line's bytes are at
// most half of it.
inline constexpr std::size_t kMaxScriptLine = 65536;
// The longest wait a line may ask for: ten minutes.
inline constexpr std::uint32_t kMaxWaitMs = 600000;

// What one line asks for.
struct ScriptStep {
  enum class Action { kNothing, kWrite, kClose, kWait };
  Action action = Action::kNothing;
  std::vector<std::uint8_t> bytes;  // kWrite: one whole message (or any raw bytes), in one write
  std::uint32_t waitMs = 0;         // kWait
};

// Reads one line; nullopt with the reason in `error` for a line it does
// not understand.
std::optional<ScriptStep> ParseScriptLine(std::string_view line, std::string& error);

// The next line of a script without its line break, as far as kMaxScriptLine
// bytes: false at the end of the input, or with `error` set when the line is
// longer (the rest of the input is then left unread).
bool NextScriptLine(std::istream& in, std::string& line, std::string& error);

// Carries out one line: false with the reason in `error` for a line it does
// not understand or a write that failed.
bool RunScriptLine(StatusSource& source, std::string_view line, std::string& error);

}  // namespace korla::status_source
