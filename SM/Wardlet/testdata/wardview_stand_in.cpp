// Stands in for the status pop-up in tests: shows a window of class
// "ShowDlg" titled with the printer name and the pop-up title string, and
// appends what happens to C:\wardview-log.txt of its machine: "start NAME",
// "NAME MESSAGE WPARAM" for each close or refresh, "NAME closed". A close
// without force leaves it up when the user opened it (RunMode 1).
#include <fstream>
#include <string>

#include "SM/common/data_file.h"
#include "SM/common/language.h"
#include "SM/common/status_messages.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/win32.h"

namespace {

std::u16string g_printer;
WCHAR g_dataFile[MAX_PATH] = {};

void Record(const std::u16string& line) {
  if (const auto path = korla::machine::MapPath(u"C:\\wardview-log.txt"))
    std::ofstream(*path, std::ios::app) << korla::text::Utf16ToUtf8(line) << "\n";
}

LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  namespace sm = korla::sm;
  if (message == sm::WM_POPUP_CLOSE || message == sm::WM_POPUP_REFRESH) {
    Record(g_printer + u" " + korla::text::Utf8ToUtf16(std::to_string(message) + " " + std::to_string(wParam)));
    const bool openedByUser = GetPrivateProfileIntW(g_printer.c_str(), u"RunMode", 0, g_dataFile) == 1;
    if (message == sm::WM_POPUP_CLOSE && (wParam == 1 || !openedByUser)) DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    Record(g_printer + u" closed");
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The command line after the program's own name.
std::u16string Arguments() {
  std::u16string_view line(GetCommandLineW());
  std::size_t end = 0;
  if (!line.empty() && line[0] == u'"') end = line.find(u'"', 1);
  else end = line.find(u' ');
  if (end == std::u16string_view::npos) return {};
  line.remove_prefix(end + 1);
  while (!line.empty() && line.front() == u' ') line.remove_prefix(1);
  return std::u16string(line);
}

}  // namespace

int main() {
  g_printer = Arguments();
  korla::sm::BuildDataFilePath(g_dataFile, false);
  Record(u"start " + g_printer);
  WCHAR dll[MAX_PATH] = {};
  korla::sm::SelectLanguageDll(dll);
  HMODULE language = LoadLibraryW(dll);
  WCHAR suffix[128] = {};
  if (language) LoadStringW(language, 1014, suffix, 128);

  WNDCLASSW cls{};
  cls.lpfnWndProc = PopupProc;
  cls.lpszClassName = korla::sm::kPopupClass;
  RegisterClassW(&cls);
  const std::u16string title = g_printer + suffix;
  CreateWindowExW(0, korla::sm::kPopupClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                  nullptr, nullptr, nullptr, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
