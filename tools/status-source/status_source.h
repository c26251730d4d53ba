// The status source: makes an inheritable pipe, starts the status monitor
// with the pipe's read handle on its command line ("0x%X 0x%X") and writes
// status messages into it. For people (korla-status-source) and for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::status_source {

// The message families.
inline constexpr std::uint32_t kControlSource = 0;
inline constexpr std::uint32_t kStatusSource = 2;

// One message: the 16-byte header (signature, source, kind, payload size),
// then the payload.
std::vector<std::uint8_t> Message(std::uint32_t source, std::uint32_t kind, std::span<const std::uint8_t> payload = {});
// A name as the pipe carries it: UTF-16LE with its terminating zero.
std::vector<std::uint8_t> NameMessage(std::uint32_t kind, std::u16string_view name);
// A 32-bit little-endian value.
std::vector<std::uint8_t> ValueMessage(std::uint32_t kind, std::uint32_t value);

class StatusSource {
 public:
  // Starts the monitor program (a Windows path of the machine); nullptr when
  // the pipe or the process could not be made. With `output`, an inheritable
  // handle, the monitor writes its standard output and error there and has no
  // standard input; else it shares this process's.
  static std::unique_ptr<StatusSource> Start(std::u16string_view program, HANDLE output = nullptr);
  ~StatusSource();
  StatusSource(const StatusSource&) = delete;
  StatusSource& operator=(const StatusSource&) = delete;

  // Each writes one whole message in one write; false when the write failed.
  bool Printer(std::u16string_view name);
  bool Port(std::u16string_view name);
  bool Toner(std::uint32_t level);
  bool Code(std::uint32_t code);
  bool Pause();
  bool Resume();
  bool Quit();
  // Any bytes, headers and payloads as given.
  bool Raw(std::span<const std::uint8_t> bytes);
  // Closes the pipe's write end: the monitor's reader sees the end.
  void Close();

  DWORD processId() const { return processId_; }
  // Waits on the machine's clock for the monitor to end; its exit code, or
  // nullopt when it was still running at the time-out.
  std::optional<DWORD> WaitForExit(DWORD timeout);

 private:
  StatusSource() = default;
  HANDLE pipe_ = nullptr;
  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
};

}  // namespace korla::status_source
