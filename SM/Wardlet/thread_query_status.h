// The thread that reads the status pipe for the monitor window.
#pragma once

#include "SM/Wardlet/issued_blocks.h"
#include "SM/Wardlet/status_pipe_decoder.h"
#include "platform/mfc/mfc.h"

namespace korla::wardlet {

// The status records on their way to the monitor window (WM_PRINTER_STATUS).
IssuedBlocks<PrinterStatusRecord>& IssuedStatusRecords();

// The decoder's events in the monitor: the data file g_szDataFile, messages
// posted to `window`, the debug output.
class MonitorStatusEvents : public StatusEvents {
 public:
  explicit MonitorStatusEvents(HWND window) : window_(window) {}
  UINT ReadValue(LPCWSTR section, LPCWSTR key) override;
  void WriteValue(LPCWSTR section, LPCWSTR key, LPCWSTR value) override;
  void PrinterNamed(LPCWSTR name) override;
  void PostStatus(const PrinterStatusRecord& record, LPARAM mayOpen) override;
  void PostExit() override;
  void Trace(LPCWSTR text) override;

 private:
  HWND window_;
};

class CThreadQueryStatus : public CWinThread {
  DECLARE_DYNCREATE(CThreadQueryStatus)
 public:
  BOOL InitInstance() override { return TRUE; }

 protected:
  // WM_READ_PIPE: reads g_hStatusPipe until it fails or says quit.
  void ReadStatusPipe(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

}  // namespace korla::wardlet
