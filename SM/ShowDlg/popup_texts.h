// The texts the pop-up shows, each in a field of fixed size; a longer text
// is cut to fit.
#pragma once

#include "platform/win32.h"

namespace korla::showdlg {

struct PopupTexts {
  WCHAR title[128] = {};
  WCHAR text[512] = {};
  WCHAR printerName[MAX_PATH] = {};
  WCHAR tonerText[64] = {};
};

}  // namespace korla::showdlg
