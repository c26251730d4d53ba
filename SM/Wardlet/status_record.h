// The status pipe's message header and the record of one printer's status
// that the reader keeps and hands to the monitor window.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace korla::wardlet {

// Every message: this header, then dataLen payload bytes for the kinds that
// carry one. Little-endian.
struct PipeMsgHeader {
  std::int32_t signature;
  std::uint32_t source;
  std::uint32_t msg;
  std::uint32_t dataLen;
};
static_assert(sizeof(PipeMsgHeader) == 16);

inline constexpr std::uint32_t PIPE_SOURCE_CONTROL = 0;
inline constexpr std::uint32_t PIPE_SOURCE_STATUS = 2;
// Kinds of the control source.
inline constexpr std::uint32_t PIPE_MSG_PORTNAME = 1;
inline constexpr std::uint32_t PIPE_MSG_QUIT = 4;
inline constexpr std::uint32_t PIPE_MSG_PRINTERNAME = 8;
// Kinds of the status source.
inline constexpr std::uint32_t PIPE_MSG_RESUME = 0;
inline constexpr std::uint32_t PIPE_MSG_PAUSE = 1;
inline constexpr std::uint32_t PIPE_MSG_STATUSCODE = 3;
inline constexpr std::uint32_t PIPE_MSG_TONER = 4;

// The most payload bytes the reader keeps of one message.
inline constexpr std::uint32_t kPayloadBytes = 512;

inline constexpr int kPrinterNameChars = 260;
inline constexpr int kPortNameChars = 320;

struct PrinterStatusRecord {
  WCHAR szPrinterName[kPrinterNameChars];
  WCHAR szPortName[kPortNameChars];
  BYTE byStatus;
  BYTE byValueCode;
};

// Status classes.
inline constexpr BYTE kStatusToner = 128;
inline constexpr BYTE kStatusNotLinked = 126;

}  // namespace korla::wardlet
