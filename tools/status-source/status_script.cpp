#include "tools/status-source/status_script.h"

#include <charconv>

#include "platform/kernel/text.h"
#include "platform/win32.h"

namespace korla::status_source {
namespace {

std::optional<std::uint32_t> ParseNumber(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  std::string digits;
  for (char c : text)
    if (c != ' ' && c != '\t') digits += c;
  if (digits.size() % 2 != 0) return std::nullopt;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    std::uint8_t byte = 0;
    const auto [end, error] = std::from_chars(digits.data() + i, digits.data() + i + 2, byte, 16);
    if (error != std::errc() || end != digits.data() + i + 2) return std::nullopt;
    bytes.push_back(byte);
  }
  return bytes;
}

ScriptStep Write(std::vector<std::uint8_t> bytes) { return {ScriptStep::Action::kWrite, std::move(bytes), 0}; }

}  // namespace

std::optional<ScriptStep> ParseScriptLine(std::string_view line, std::string& error) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  if (line.empty() || line.front() == '#') return ScriptStep{};
  if (line.size() > kMaxScriptLine) {
    error = "a line holds at most " + std::to_string(kMaxScriptLine) + " bytes";
    return std::nullopt;
  }
  const std::size_t space = line.find(' ');
  const std::string_view command = line.substr(0, space);
  const std::string_view argument = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  const auto number = [&](std::uint32_t most) {
    const auto value = ParseNumber(argument);
    if (!value || *value > most) error = "'" + std::string(command) + "' takes a number from 0 to " + std::to_string(most);
    return value && *value <= most ? value : std::nullopt;
  };
  if (command == "printer") return Write(NameMessage(8, text::Utf8ToUtf16(argument)));
  if (command == "port") return Write(NameMessage(1, text::Utf8ToUtf16(argument)));
  if (command == "toner" || command == "code") {
    const auto value = number(0xFFFFFFFF);
    if (!value) return std::nullopt;
    return Write(ValueMessage(command == "toner" ? 4 : 3, *value));
  }
  if (command == "wait") {
    const auto value = number(kMaxWaitMs);
    if (!value) return std::nullopt;
    return ScriptStep{ScriptStep::Action::kWait, {}, *value};
  }
  if (argument.empty()) {
    if (command == "pause") return Write(Message(kStatusSource, 1));
    if (command == "resume") return Write(Message(kStatusSource, 0));
    if (command == "quit") return Write(Message(kControlSource, 4));
    if (command == "close") return ScriptStep{ScriptStep::Action::kClose, {}, 0};
  }
  if (command == "raw") {
    auto bytes = ParseHex(argument);
    if (!bytes || bytes->empty()) {
      error = "'raw' takes hexadecimal bytes, such as 00000000 02000000 03000000 04000000 419c0000";
      return std::nullopt;
    }
    return Write(std::move(*bytes));
  }
  error = "unknown command '" + std::string(line) +
          "': use printer NAME, port NAME, toner N, code N, pause, resume, quit, raw HEX, close or wait MS";
  return std::nullopt;
}

bool NextScriptLine(std::istream& in, std::string& line, std::string& error) {
  line.clear();
  int c = in.get();
  if (c == std::char_traits<char>::eof()) return false;
  for (; c != std::char_traits<char>::eof() && c != '\n'; c = in.get()) {
    if (line.size() == kMaxScriptLine) {
      error = "a line holds at most " + std::to_string(kMaxScriptLine) + " bytes";
      return false;
    }
    line += static_cast<char>(c);
  }
  return true;
}

bool RunScriptLine(StatusSource& source, std::string_view line, std::string& error) {
  const auto step = ParseScriptLine(line, error);
  if (!step) return false;
  switch (step->action) {
    case ScriptStep::Action::kNothing:
      return true;
    case ScriptStep::Action::kWrite:
      if (source.Raw(step->bytes)) return true;
      error = "the pipe is closed: the monitor is gone or the source closed it";
      return false;
    case ScriptStep::Action::kClose:
      source.Close();
      return true;
    case ScriptStep::Action::kWait:
      Sleep(step->waitMs);
      return true;
  }
  return false;
}

}  // namespace korla::status_source
