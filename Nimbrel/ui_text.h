// The port wizard's texts and message boxes: strings of the language module,
// boxes that read right to left for Arabic and Hebrew, and system error texts.
#pragma once

#include "platform/mfc/mfc.h"

namespace nimbrel {

// String ids of the language module.
enum UiString : UINT {
  IDS_SOCKETS_FAILED = 101,
  IDS_WIZARD_CAPTION = 102,
  IDS_ERROR_CAPTION = 115,
  IDS_WELCOME_TITLE = 103,
  IDS_ADDRESS_TITLE = 104,
  IDS_FINISH_TITLE = 105,
  IDS_DEVICE_SUBTITLE = 124,
  IDS_DEVICE_TITLE = 125,
  IDS_SETTINGS_BUTTON = 132,
  IDS_OK = 141,
  IDS_CANCEL = 149,
  IDS_NEED_COMMUNITY = 151,
  IDS_NEED_ADDRESS = 152,
  IDS_NEED_PORT_NUMBER = 153,
  IDS_NEED_DEVICE_INDEX = 154,
  IDS_NEED_QUEUE = 155,
  IDS_NO_ANSWER = 156,
  IDS_PORT_EXISTS = 157,
  IDS_YES = 158,
  IDS_NO = 159,
  IDS_CONFIG_CAPTION = 1062,
};

// The language module and whether boxes read right to left; set at start-up.
void SetLanguageModule(HINSTANCE module, bool rightToLeft);
bool RightToLeft();

// The text of a string id: from the language module, else through the MFC
// resource handle, else empty.
CString LoadUiString(UINT id);
int RtlMessageBox(HWND window, LPCWSTR text, LPCWSTR caption, UINT type);
// The system's text for a Windows error code, in a box owned by the window.
void ShowSystemError(HWND window, DWORD error);
// The system's text for an error code, as FormatMessageW gives it.
CString SystemErrorText(DWORD error);

}  // namespace nimbrel
