#include "Nimbrel/ui_text.h"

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
  auto buffer = std::make_unique<WCHAR[]>(kChars);
  if (languageModule && LoadStringW(languageModule, id, buffer.get(), kChars) > 0) return CString(buffer.get());
  CString text;
  if (text.LoadString(id)) return text;
  return CString();
}

int RtlMessageBox(HWND window, LPCWSTR text, LPCWSTR caption, UINT type) {
  if (rightToLeft) type |= MB_RTLREADING | MB_RIGHT;
  return MessageBoxW(window, text, caption, type);
}

CString SystemErrorText(DWORD error) {
  // The system's own texts of the codes the port monitor answers.
  switch (error) {
    case ERROR_BUSY: return CString(u"The requested resource is in use.\r\n");
    case ERROR_CANCELLED: return CString(u"The operation was canceled by the user.\r\n");
    case ERROR_ALREADY_EXISTS: return CString(u"Cannot create a file when that file already exists.\r\n");
    case ERROR_ACCESS_DENIED: return CString(u"Access is denied.\r\n");
    default: {
      WCHAR text[64];
      swprintf_s(text, 64, u"Error %u.\r\n", static_cast<unsigned>(error));
      return CString(text);
    }
  }
}

void ShowSystemError(HWND window, DWORD error) {
  RtlMessageBox(window, SystemErrorText(error), LoadUiString(IDS_ERROR_CAPTION), MB_OK | MB_ICONERROR);
}

}  // namespace nimbrel
