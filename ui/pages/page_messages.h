// Message boxes, names and help of the driver's pages. Texts and captions
// are strings of the language DLL; boxes read right to left when the
// language does.
#pragma once

#include "platform/win32.h"
#include "ui/dll/ui_data.h"

namespace korla::ui {

inline constexpr int kUntitledChars = 260;

// The UI data a page keeps in its DWLP_USER value.
DriverUIData* PageUIData(HWND page);

// The name of settings that match no favorite (string 5005); its length.
int GetUntitledName(WCHAR (&buffer)[kUntitledChars], const DriverUIData* data);

// A message box with language strings for text and caption; its answer.
int ShowLanguageBox(HWND owner, HMODULE language, UINT textId, UINT captionId, UINT style = MB_OK | MB_ICONWARNING);
// A warning box with fixed texts.
void ShowTextBox(HWND owner, LPCWSTR caption, LPCWSTR text);
void ShowErrorBox(HWND owner, LPCWSTR caption, LPCWSTR text);
// A medium refused with two-sided printing: the medium's string followed by
// strings 5001, 5003 and 5002 (caption 5004).
void ShowMediaWarning(HWND window, const DriverUIData* data, UINT mediumStringId);

// A warning of the page with string `id` (caption 2000).
void ShowPageWarning(HWND page, UINT id);
// A question of the page with string `id` (caption 2000): IDYES or IDNO.
int AskPageYesNo(HWND page, UINT id);
// The same for a dialog, whose language DLL is that of `data`.
void ShowDialogWarning(HWND dialog, const DriverUIData* data, UINT id);
int AskDialogYesNo(HWND dialog, const DriverUIData* data, UINT id);
// Two-sided printing refused for poster printing (text 5032, caption 5004).
void ShowPosterDuplexWarning(HWND window, const DriverUIData* data);

// Opens the language's help file at a context.
int ShowHelpTopic(HWND window, DWORD context);

}  // namespace korla::ui
