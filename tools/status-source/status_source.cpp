#include "tools/status-source/status_source.h"

#include <cstdio>

#include "platform/win32.h"

namespace korla::status_source {
namespace {

void AppendValue(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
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
  return Message(kControlSource, kind, payload);
}

std::vector<std::uint8_t> ValueMessage(std::uint32_t kind, std::uint32_t value) {
  std::vector<std::uint8_t> payload;
  AppendValue(payload, value);
  return Message(kStatusSource, kind, payload);
}

std::unique_ptr<StatusSource> StatusSource::Start(std::u16string_view program, HANDLE output) {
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
  if (output) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
  }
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
bool StatusSource::Pause() { return Raw(Message(kStatusSource, 1)); }
bool StatusSource::Resume() { return Raw(Message(kStatusSource, 0)); }
bool StatusSource::Quit() { return Raw(Message(kControlSource, 4)); }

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

}  // namespace korla::status_source
