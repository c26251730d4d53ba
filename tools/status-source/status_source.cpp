#include "tools/status-source/status_source.h"

#include <charconv>
#include <cstdio>

#include "platform/kernel/text.h"
#include "platform/win32.h"

namespace korla::status_source {
namespace {

constexpr std::uint32_t kControl = 0;
constexpr std::uint32_t kStatus = 2;

void AppendValue(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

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

}  // namespace

std::vector<std::uint8_t> Message(std::uint32_t source, std::uint32_t kind, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> bytes;
  AppendValue(bytes, 0);  // signature: traced, never checked
  AppendValue(bytes, source);
  AppendValue(bytes, kind);
  AppendValue(bytes, static_cast<std::uint32_t>(payload.size()));
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

std::vector<std::uint8_t> NameMessage(std::uint32_t kind, std::u16string_view name) {
  std::vector<std::uint8_t> payload;
  for (char16_t c : name) {
    payload.push_back(static_cast<std::uint8_t>(c));
    payload.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  payload.insert(payload.end(), {0, 0});
  return Message(kControl, kind, payload);
}

std::vector<std::uint8_t> ValueMessage(std::uint32_t kind, std::uint32_t value) {
  std::vector<std::uint8_t> payload;
  AppendValue(payload, value);
  return Message(kStatus, kind, payload);
}

std::unique_ptr<StatusSource> StatusSource::Start(std::u16string_view program) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return nullptr;
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);

  WCHAR arguments[64];
  swprintf_s(arguments, 64, u" 0x%X 0x%X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(readEnd)),
             static_cast<unsigned>(reinterpret_cast<UINT_PTR>(writeEnd)));
  std::u16string commandLine = u"\"" + std::u16string(program) + u"\"" + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const std::u16string programPath(program);
  const BOOL started = CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &info);
  CloseHandle(readEnd);
  if (!started) {
    CloseHandle(writeEnd);
    return nullptr;
  }
  CloseHandle(info.hThread);
  std::unique_ptr<StatusSource> source(new StatusSource);
  source->pipe_ = writeEnd;
  source->process_ = info.hProcess;
  source->processId_ = info.dwProcessId;
  return source;
}

StatusSource::~StatusSource() {
  Close();
  if (process_) CloseHandle(process_);
}

bool StatusSource::Raw(std::span<const std::uint8_t> bytes) {
  if (!pipe_) return false;
  DWORD written = 0;
  return WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
}

bool StatusSource::Printer(std::u16string_view name) { return Raw(NameMessage(8, name)); }
bool StatusSource::Port(std::u16string_view name) { return Raw(NameMessage(1, name)); }
bool StatusSource::Toner(std::uint32_t level) { return Raw(ValueMessage(4, level)); }
bool StatusSource::Code(std::uint32_t code) { return Raw(ValueMessage(3, code)); }
bool StatusSource::Pause() { return Raw(Message(kStatus, 1)); }
bool StatusSource::Resume() { return Raw(Message(kStatus, 0)); }
bool StatusSource::Quit() { return Raw(Message(kControl, 4)); }

void StatusSource::Close() {
  if (pipe_) CloseHandle(pipe_);
  pipe_ = nullptr;
}

std::optional<DWORD> StatusSource::WaitForExit(DWORD timeout) {
  if (WaitForSingleObject(process_, timeout) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

bool RunScriptLine(StatusSource& source, std::string_view line, std::string& error) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  if (line.empty() || line.front() == '#') return true;
  const std::size_t space = line.find(' ');
  const std::string_view command = line.substr(0, space);
  const std::string_view argument = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  const auto written = [&](bool ok) {
    if (!ok) error = "the pipe is closed: the monitor is gone or the source closed it";
    return ok;
  };
  const auto number = [&](auto&& write) {
    const auto value = ParseNumber(argument);
    if (!value) {
      error = "'" + std::string(command) + "' takes a number from 0 to 4294967295";
      return false;
    }
    return written(write(*value));
  };
  if (command == "printer") return written(source.Printer(text::Utf8ToUtf16(argument)));
  if (command == "port") return written(source.Port(text::Utf8ToUtf16(argument)));
  if (command == "toner") return number([&](std::uint32_t v) { return source.Toner(v); });
  if (command == "code") return number([&](std::uint32_t v) { return source.Code(v); });
  if (command == "wait")
    return number([&](std::uint32_t v) {
      Sleep(v);
      return true;
    });
  if (argument.empty()) {
    if (command == "pause") return written(source.Pause());
    if (command == "resume") return written(source.Resume());
    if (command == "quit") return written(source.Quit());
    if (command == "close") {
      source.Close();
      return true;
    }
  }
  if (command == "raw") {
    const auto bytes = ParseHex(argument);
    if (!bytes || bytes->empty()) {
      error = "'raw' takes hexadecimal bytes, such as 00000000 02000000 03000000 04000000 419c0000";
      return false;
    }
    return written(source.Raw(*bytes));
  }
  error = "unknown command '" + std::string(line) +
          "': use printer NAME, port NAME, toner N, code N, pause, resume, quit, raw HEX, close or wait MS";
  return false;
}

}  // namespace korla::status_source
