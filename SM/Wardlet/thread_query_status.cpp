/*
 * Connects the status pipe decoder to the monitor window. MonitorStatusEvents answers the
 * decoder's callbacks: it reads and writes values in g_szDataFile, records the current printer,
 * posts status records and the exit notice to its window, and writes traces to the debug output.
 * On WM_READ_PIPE, CThreadQueryStatus builds a decoder over blocking reads of g_hStatusPipe and
 * runs it until an outcome other than kNext. Records reach the window through the
 * IssuedStatusRecords instance.
 */
#include "SM/Wardlet/thread_query_status.h"

#include "SM/Wardlet/status_globals.h"
#include "SM/common/data_file.h"
#include "SM/common/status_messages.h"

namespace korla::wardlet {

// A function-local static, built on the first call; C++ makes that first construction safe across
// threads.
IssuedBlocks<PrinterStatusRecord>& IssuedStatusRecords() {
  static IssuedBlocks<PrinterStatusRecord> blocks;
  return blocks;
}

UINT MonitorStatusEvents::ReadValue(LPCWSTR section, LPCWSTR key) {
  return GetPrivateProfileIntW(section, key, 0, g_szDataFile);
}

void MonitorStatusEvents::WriteValue(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  sm::WriteDataValue(g_szDataFile, section, key, value);
}

void MonitorStatusEvents::PrinterNamed(LPCWSTR name) { SetCurrentPrinter(name); }

void MonitorStatusEvents::PostStatus(const PrinterStatusRecord& record, LPARAM mayOpen) {
  // Posts one record, with mayOpen as the message's lParam.
  IssuedStatusRecords().Post(window_, sm::WM_PRINTER_STATUS, &record, 1, mayOpen);
}

void MonitorStatusEvents::PostExit() { PostMessageW(window_, sm::WM_MONITOR_EXIT, 0, 0); }

void MonitorStatusEvents::Trace(LPCWSTR text) { OutputDebugStringW(text); }

IMPLEMENT_DYNCREATE(CThreadQueryStatus, CWinThread)
BEGIN_MESSAGE_MAP(CThreadQueryStatus, CWinThread)
ON_THREAD_MESSAGE(sm::WM_READ_PIPE, &CThreadQueryStatus::ReadStatusPipe)
END_MESSAGE_MAP()

void CThreadQueryStatus::ReadStatusPipe(WPARAM, LPARAM) {
  // Without a pipe or a main window to post to, nothing is read.
  if (!g_hStatusPipe || !m_pMainWnd) return;
  MonitorStatusEvents events(m_pMainWnd->GetSafeHwnd());
  StatusPipeDecoder decoder(
      [](void* buffer, DWORD size, DWORD* read) { return ReadFile(g_hStatusPipe, buffer, size, read, nullptr) != FALSE; },
      events);
  while (decoder.ReadMessage() == StatusPipeDecoder::Outcome::kNext) {
  }
}

}  // namespace korla::wardlet
