/*
 * Reads the status pipe one message at a time: first a header, then, for the kinds that carry one,
 * a payload kept up to kPayloadBytes. Control messages set the port or printer name or ask for
 * exit. Status messages pause or resume events, or carry a toner level or status code. Those
 * update the working record and the data file through StatusEvents before the record is posted;
 * statuses of a refused printer are dropped.
 */
#include "SM/Wardlet/status_pipe_decoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "SM/Wardlet/status_code_map.h"
#include "SM/Wardlet/status_globals.h"

namespace korla::wardlet {
namespace {

// Toner levels above this are ignored, and nothing is written for them.
constexpr DWORD kMaxToner = 100;

void Decimal(WCHAR (&text)[16], std::uint32_t value) { swprintf_s(text, 16, u"%u", value); }

bool IsControl(char16_t c) { return c < 0x20; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// A name that the data file keeps as a value: on one line.
bool IsValueText(std::u16string_view text) { return std::ranges::none_of(text, IsControl); }

// A name that names a section of its own, read back as itself: the file's
// reader ends a section's name at the first ']' and trims blanks at its
// ends, so " P1" or "P1]x" would be the section of P1.
bool IsSectionName(std::u16string_view name) {
  return !name.empty() && IsValueText(name) && name.find(u']') == std::u16string_view::npos && !IsBlank(name.front()) &&
         !IsBlank(name.back());
}

}  // namespace

StatusPipeDecoder::StatusPipeDecoder(PipeRead read, StatusEvents& events) : read_(std::move(read)), events_(events) {}

bool StatusPipeDecoder::ReadExact(void* buffer, DWORD size) {
  auto* bytes = static_cast<BYTE*>(buffer);
  while (size > 0) {
    DWORD got = 0;
    // A zero-byte read counts as failure, so a stalled pipe cannot loop forever; reporting more
    // than was asked also fails.
    if (!read_(bytes, size, &got) || got == 0 || got > size) return false;
    bytes += got;
    size -= got;
  }
  return true;
}

bool StatusPipeDecoder::ReadPayload(DWORD dataLen) {
  // Zeroing first makes a short payload read as zeros past its end, so a two-byte code has a zero
  // high half.
  std::memset(payload_, 0, sizeof payload_);
  stored_ = std::min(dataLen, kPayloadBytes);
  if (!ReadExact(payload_, stored_)) return false;
  BYTE dropped[kPayloadBytes];
  // The excess is read and discarded in pieces no larger than the buffer, so the next header
  // starts in step; a huge declared length fails when the pipe runs out.
  for (DWORD left = dataLen - stored_; left > 0;) {
    const DWORD piece = std::min(left, kPayloadBytes);
    if (!ReadExact(dropped, piece)) return false;
    left -= piece;
  }
  return true;
}

bool StatusPipeDecoder::TakeName(WCHAR* field, int fieldChars) {
  const DWORD chars = stored_ / sizeof(WCHAR);
  std::u16string name;
  bool ended = false;
  for (DWORD i = 0; i < chars; ++i) {
    WCHAR c;
    std::memcpy(&c, payload_ + i * sizeof(WCHAR), sizeof c);
    // Zeros after the first are padding and are allowed; without any zero, the whole kept payload
    // is the name.
    if (c == 0) ended = true;
    else if (ended) return false;  // text behind the terminating zero
    else name += c;
  }
  // The name is cut to fieldChars - 1 characters so the terminating zero always fits.
  if (name.size() >= static_cast<std::size_t>(fieldChars)) name.resize(static_cast<std::size_t>(fieldChars) - 1);
  std::copy(name.begin(), name.end(), field);
  field[name.size()] = 0;
  return true;
}

void StatusPipeDecoder::TakePrinterName() {
  WCHAR name[kPrinterNameChars];
  if (!TakeName(name, kPrinterNameChars) || !IsSectionName(name)) {
    // The statuses that follow belong to this printer: none may land in
    // another printer's section.
    record_.szPrinterName[0] = 0;
    printerKept_ = false;
    events_.Trace(u"sm pipe: printer name refused\n");
    return;
  }
  // Copies the whole field, zero tail included, so nothing of a longer earlier name remains.
  std::copy_n(name, kPrinterNameChars, record_.szPrinterName);
  printerKept_ = true;
  events_.PrinterNamed(record_.szPrinterName);
}

void StatusPipeDecoder::TakePortName() {
  if (TakeName(record_.szPortName, kPortNameChars) && IsValueText(record_.szPortName)) return;
  record_.szPortName[0] = 0;
  events_.Trace(u"sm pipe: port name refused\n");
}

// Little-endian from the first four bytes, whatever the host's byte order: 55 9C 00 00 gives
// 0x9C55, code 40021.
std::uint32_t StatusPipeDecoder::PayloadValue() const {
  return static_cast<std::uint32_t>(payload_[0]) | static_cast<std::uint32_t>(payload_[1]) << 8 |
         static_cast<std::uint32_t>(payload_[2]) << 16 | static_cast<std::uint32_t>(payload_[3]) << 24;
}

void StatusPipeDecoder::Tracef(LPCWSTR format, int value) {
  WCHAR line[64];
  swprintf_s(line, 64, format, value);
  events_.Trace(line);
}

StatusPipeDecoder::Outcome StatusPipeDecoder::ReadMessage() {
  PipeMsgHeader header{};
  if (!ReadExact(&header, sizeof header)) return Outcome::kEnded;
  events_.Trace(u"sm read pipe in 1");
  Tracef(u"source 1 is (%d)\n", static_cast<int>(header.source));
  Tracef(u"msg: %d\n", static_cast<int>(header.msg));
  Tracef(u"dataLen: %d\n", static_cast<int>(header.dataLen));
  Tracef(u"signature: %d\n", header.signature);

  if (header.source == PIPE_SOURCE_CONTROL) {
    switch (header.msg) {
      case PIPE_MSG_PORTNAME:
      case PIPE_MSG_PRINTERNAME:
        // An empty name message is ignored, and the previous name stays.
        if (header.dataLen == 0) break;
        if (!ReadPayload(header.dataLen)) return Outcome::kEnded;
        if (header.msg == PIPE_MSG_PORTNAME) TakePortName();
        else TakePrinterName();
        break;
      case PIPE_MSG_QUIT:
        events_.PostExit();
        return Outcome::kQuit;
      // These kinds' payloads are read and dropped only to keep the stream in step.
      case 5:
      case 6:
        if (!ReadPayload(header.dataLen)) return Outcome::kEnded;
        Tracef(u"sm pipe: control message %d dropped\n", static_cast<int>(header.msg));
        break;
      // Other kinds consume only their header; any payload they declare is read as the next
      // header.
      default:
        break;
    }
  } else if (header.source == PIPE_SOURCE_STATUS) {
    switch (header.msg) {
      // Pause and resume carry no payload; the flag only blocks posting in StatusUpdate.
      case PIPE_MSG_RESUME:
        g_bStatusPaused = FALSE;
        break;
      case PIPE_MSG_PAUSE:
        g_bStatusPaused = TRUE;
        break;
      case PIPE_MSG_TONER:
      case PIPE_MSG_STATUSCODE:
        if (header.dataLen == 0) break;
        if (!ReadPayload(header.dataLen)) return Outcome::kEnded;
        // The payload is read even for a refused printer, which keeps the stream in step.
        if (!printerKept_) events_.Trace(u"sm pipe: status of a refused printer dropped\n");
        else if (header.msg == PIPE_MSG_TONER) TonerUpdate();
        else StatusUpdate();
        break;
      default:
        break;
    }
  }
  return Outcome::kNext;
}

void StatusPipeDecoder::TonerUpdate() {
  const std::uint32_t value = PayloadValue();
  Tracef(u"toner is %d\n", static_cast<int>(value));
  if (value > kMaxToner) return;
  const LPCWSTR section = record_.szPrinterName;
  const UINT previous = events_.ReadValue(section, u"TonerRemain");
  Tracef(u"get toner is %d\n", static_cast<int>(previous));
  // Zero always counts as a change, because ReadValue also gives 0 for a missing key: 50 then 50
  // writes change 0, but 0 then 0 writes 1.
  if (value == previous && value != 0) {
    events_.WriteValue(section, u"TonerStatusChange", u"0");
    return;
  }
  events_.WriteValue(section, u"TonerStatusChange", u"1");
  WCHAR text[16];
  Decimal(text, value);
  events_.WriteValue(section, u"TonerRemain", text);
}

void StatusPipeDecoder::StatusUpdate() {
  const std::uint32_t code = PayloadValue();
  Tracef(u"msg33 Code is %d\n", static_cast<int>(code));
  // An unmapped code leaves the previous class and detail, so the event repeats the last status.
  if (const auto mapping = StatusCodeMap(code)) {
    record_.byStatus = mapping->status;
    record_.byValueCode = mapping->valueCode;
  }
  const LPCWSTR section = record_.szPrinterName;
  // Recorded even while paused, so a later toner-class event may open the pop-up.
  if (code == kTonerLowCode) {
    events_.WriteValue(section, u"TonerLow", u"1");
    WCHAR text[16];
    Decimal(text, record_.byStatus);
    events_.WriteValue(section, u"Status", text);
  }
  if (g_bStatusPaused) return;
  LPARAM mayOpen = 1;
  // A toner-class status may open the pop-up only once TonerLow reads 1; any other class always
  // may.
  if (record_.byStatus == kStatusToner) mayOpen = events_.ReadValue(section, u"TonerLow") == 1 ? 1 : 0;
  events_.PostStatus(record_, mayOpen);
}

}  // namespace korla::wardlet
