#include "platform/shell/html_help.h"

#include <string>

#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace {

std::u16string CommandName(UINT command) {
  switch (command) {
    case HH_DISPLAY_TOPIC: return u"HH_DISPLAY_TOPIC";
    case HH_DISPLAY_TOC: return u"HH_DISPLAY_TOC";
    case HH_DISPLAY_INDEX: return u"HH_DISPLAY_INDEX";
    case HH_DISPLAY_SEARCH: return u"HH_DISPLAY_SEARCH";
    case HH_GET_WIN_HANDLE: return u"HH_GET_WIN_HANDLE";
    case HH_KEYWORD_LOOKUP: return u"HH_KEYWORD_LOOKUP";
    case HH_DISPLAY_TEXT_POPUP: return u"HH_DISPLAY_TEXT_POPUP";
    case HH_HELP_CONTEXT: return u"HH_HELP_CONTEXT";
    case HH_TP_HELP_CONTEXTMENU: return u"HH_TP_HELP_CONTEXTMENU";
    case HH_TP_HELP_WM_HELP: return u"HH_TP_HELP_WM_HELP";
    case HH_CLOSE_ALL: return u"HH_CLOSE_ALL";
    case HH_ALINK_LOOKUP: return u"HH_ALINK_LOOKUP";
    case HH_INITIALIZE: return u"HH_INITIALIZE";
    case HH_UNINITIALIZE: return u"HH_UNINITIALIZE";
    default: return korla::text::Utf8ToUtf16(std::to_string(command));
  }
}

// The data as text: a context number, or the topic of HH_DISPLAY_TOPIC; the
// other commands carry structures, of which nothing is recorded.
std::u16string DataText(UINT command, DWORD_PTR data) {
  switch (command) {
    case HH_HELP_CONTEXT: return korla::text::Utf8ToUtf16(std::to_string(data));
    case HH_DISPLAY_TOPIC: return std::u16string(korla::text::View(reinterpret_cast<LPCWSTR>(data)));
    default: return {};
  }
}

}  // namespace

WINAPI_EXPORT HWND WINAPI HtmlHelpW(HWND, LPCWSTR file, UINT command, DWORD_PTR data) {
  std::u16string line = u"HtmlHelp " + CommandName(command);
  if (file && *file) line += u" " + std::u16string(korla::text::View(file));
  if (std::u16string text = DataText(command, data); !text.empty()) line += u" " + text;
  korla::machine::AppendDebugLog(korla::text::Utf16ToUtf8(line));
  if (command == HH_INITIALIZE && data) *reinterpret_cast<DWORD*>(data) = 1;  // the cookie HH_UNINITIALIZE gives back
  return nullptr;
}
