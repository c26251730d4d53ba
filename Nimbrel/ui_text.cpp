/*
 * Holds the process-wide language module and right-to-left flag set by SetLanguageModule. These
 * are used to load strings and show message boxes. System error text comes from FormatMessageW,
 * with a numbered fallback.
 */
#include "Nimbrel/ui_text.h"

#include <iterator>
#include <memory>

namespace nimbrel {

namespace {

HINSTANCE languageModule = nullptr;
bool rightToLeft = false;

}  // namespace

void SetLanguageModule(HINSTANCE module, bool rtl) {
  languageModule = module;
  rightToLeft = rtl;
}

bool RightToLeft() { return rightToLeft; }

CString LoadUiString(UINT id) {
  constexpr int kChars = 8192;
  // A heap buffer of 8192 characters keeps a large array off the stack; a longer string is cut to
  // fit.
  auto buffer = std::make_unique<WCHAR[]>(kChars);
  // LoadStringW returns 0 for a missing string, which falls through to the MFC resource.
  if (languageModule && LoadStringW(languageModule, id, buffer.get(), kChars) > 0) return CString(buffer.get());
  CString text;
  if (text.LoadString(id)) return text;
  return CString();
}

int RtlMessageBox(HWND window, LPCWSTR text, LPCWSTR caption, UINT type) {
  // Both flags together make the text read and align from the right.
  if (rightToLeft) type |= MB_RTLREADING | MB_RIGHT;
  return MessageBoxW(window, text, caption, type);
}

CString SystemErrorText(DWORD error) {
  WCHAR text[512] = {};
  if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                     static_cast<DWORD>(std::size(text)), nullptr) != 0)
    return CString(text);
  // Fallback when the system has no text: error 1234 gives "Error 1234." followed by a line break.
  swprintf_s(text, std::size(text), u"Error %u.\r\n", static_cast<unsigned>(error));
  return CString(text);
}

void ShowSystemError(HWND window, DWORD error) {
  RtlMessageBox(window, SystemErrorText(error), LoadUiString(IDS_ERROR_CAPTION), MB_OK | MB_ICONERROR);
}

}  // namespace nimbrel
