/*
 * Shows the driver's message boxes and help. Texts and captions are loaded from the language DLL
 * of the given UI data, or of the UI data a page keeps in DWLP_USER. Every box gets right-to-left
 * reading and right alignment when the language reads that way. The page and dialog variants
 * differ only in where the UI data comes from. ShowHelpTopic joins the printer driver directory
 * and the help file name into the path it opens.
 */
#include "ui/pages/page_messages.h"

#include <string>

#include "platform/shell/html_help.h"
#include "ui/lang/lang_string.h"
#include "ui/lang/language_select.h"
#include "ui/lang/language_table.h"

namespace korla::ui {
namespace {

constexpr UINT kUntitledNameId = 5005;
constexpr UINT kWarningCaptionId = 2000;
constexpr UINT kPosterCaptionId = 5004;  // "Printing"
constexpr UINT kPosterDuplexId = 5032;
constexpr int kMessageChars = 260;

UINT WithReadingOrder(UINT style) { return ReadsRightToLeft() ? style | MB_RTLREADING | MB_RIGHT : style; }

// Null UI data yields a null language module rather than a dereference.
HMODULE LanguageOf(const DriverUIData* data) { return data ? data->LanguageDll : nullptr; }

}  // namespace

int ShowLanguageBox(HWND owner, HMODULE language, UINT textId, UINT captionId, UINT style) {
  WCHAR text[kMessageChars], caption[kMessageChars];
  LoadLangString(language, textId, text, kMessageChars);
  LoadLangString(language, captionId, caption, kMessageChars);
  return MessageBoxW(owner, text, caption, WithReadingOrder(style));
}

void ShowTextBox(HWND owner, LPCWSTR caption, LPCWSTR text) {
  MessageBoxW(owner, text, caption, WithReadingOrder(MB_OK | MB_ICONWARNING));
}

void ShowErrorBox(HWND owner, LPCWSTR caption, LPCWSTR text) {
  MessageBoxW(owner, text, caption, WithReadingOrder(MB_OK | MB_ICONERROR));
}

void ShowMediaWarning(HWND window, const DriverUIData* data, UINT mediumStringId) {
  HMODULE language = LanguageOf(data);
  std::u16string text;
  // The parts are joined with nothing between them, in the order medium, 5001, 5003, 5002. Each
  // part is loaded into its own 260-character buffer, so the whole text can run past 260
  // characters.
  for (UINT id : {mediumStringId, 5001u, 5003u, 5002u}) {
    WCHAR part[kMessageChars];
    LoadLangString(language, id, part, kMessageChars);
    text += part;
  }
  WCHAR caption[kMessageChars];
  LoadLangString(language, kPosterCaptionId, caption, kMessageChars);
  MessageBoxW(window, text.c_str(), caption, WithReadingOrder(MB_OK | MB_ICONWARNING));
}

// The value is whatever pointer the page stored under DWLP_USER.
DriverUIData* PageUIData(HWND page) { return reinterpret_cast<DriverUIData*>(GetWindowLongPtrW(page, DWLP_USER)); }

int GetUntitledName(WCHAR (&buffer)[kUntitledChars], const DriverUIData* data) {
  return LoadLangString(LanguageOf(data), kUntitledNameId, buffer, kUntitledChars);
}

void ShowPageWarning(HWND page, UINT id) { ShowLanguageBox(page, LanguageOf(PageUIData(page)), id, kWarningCaptionId); }

int AskPageYesNo(HWND page, UINT id) {
  return ShowLanguageBox(page, LanguageOf(PageUIData(page)), id, kWarningCaptionId, MB_YESNO | MB_ICONWARNING);
}

void ShowDialogWarning(HWND dialog, const DriverUIData* data, UINT id) {
  ShowLanguageBox(dialog, LanguageOf(data), id, kWarningCaptionId);
}

int AskDialogYesNo(HWND dialog, const DriverUIData* data, UINT id) {
  return ShowLanguageBox(dialog, LanguageOf(data), id, kWarningCaptionId, MB_YESNO | MB_ICONWARNING);
}

void ShowPosterDuplexWarning(HWND window, const DriverUIData* data) {
  ShowLanguageBox(window, data->LanguageDll, kPosterDuplexId, kPosterCaptionId);
}

int ShowHelpTopic(HWND window, DWORD context) {
  WCHAR folder[MAX_PATH] = {};
  DWORD needed = 0;
  // Null server and environment ask for the local machine's driver directory for the current
  // environment.
  GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed);
  WCHAR help[kHelpFileChars];
  std::u16string path = std::u16string(folder) + GetHelpFileName(help);
  HtmlHelpW(window, path.c_str(), HH_HELP_CONTEXT, context);
  // Returns 1 whatever HtmlHelpW does, and OnCommonSheetNotify passes that on for PSN_HELP.
  return 1;
}

}  // namespace korla::ui
