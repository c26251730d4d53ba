// Decodes the status pipe message by message: names, toner levels and status
// codes update the working record and the data file, and each status event
// goes to the monitor window.
#pragma once

#include <functional>

#include "SM/Wardlet/status_record.h"

namespace korla::wardlet {

// Where the decoder's work lands: the data file, the monitor window and the
// debug output.
class StatusEvents {
 public:
  virtual ~StatusEvents() = default;
  // An integer value of the data file, 0 when absent.
  virtual UINT ReadValue(LPCWSTR section, LPCWSTR key) = 0;
  virtual void WriteValue(LPCWSTR section, LPCWSTR key, LPCWSTR value) = 0;
  virtual void PrinterNamed(LPCWSTR name) = 0;
  // mayOpen: 1 when the event may open the printer's pop-up.
  virtual void PostStatus(const PrinterStatusRecord& record, LPARAM mayOpen) = 0;
  virtual void PostExit() = 0;
  virtual void Trace(LPCWSTR text) = 0;
};

// One synchronous read of the pipe, as ReadFile: false when it failed.
using PipeRead = std::function<bool(void* buffer, DWORD size, DWORD* read)>;

class StatusPipeDecoder {
 public:
  enum class Outcome { kNext, kQuit, kEnded };

  StatusPipeDecoder(PipeRead read, StatusEvents& events);

  // Reads one whole message and acts on it. kEnded when the pipe failed
  // before the message was complete: nothing of it is acted on.
  Outcome ReadMessage();

  const PrinterStatusRecord& record() const { return record_; }

 private:
  bool ReadExact(void* buffer, DWORD size);
  // Reads the payload, keeping at most kPayloadBytes and dropping the rest.
  bool ReadPayload(DWORD dataLen);
  // The payload's text up to its terminating zero, cut to the field; false
  // (the field untouched) when anything but zeros follows that zero.
  bool TakeName(WCHAR* field, int fieldChars);
  // A printer name that cannot name a section of its own in the data file
  // (empty, a line break or other control character, ']', a blank at
  // either end, text behind the zero) is refused: the record holds no
  // printer, and toner levels and status codes are dropped until a name is
  // taken. The current printer stays as it was.
  void TakePrinterName();
  // A port name that cannot be a value on one line is refused: the port is
  // unknown (empty) then.
  void TakePortName();
  void TonerUpdate();
  void StatusUpdate();
  std::uint32_t PayloadValue() const;
  void Tracef(LPCWSTR format, int value);

  PipeRead read_;
  StatusEvents& events_;
  PrinterStatusRecord record_{};
  // False after a refused printer name: the record names no printer.
  bool printerKept_ = true;
  BYTE payload_[kPayloadBytes] = {};
  DWORD stored_ = 0;
};

}  // namespace korla::wardlet
