// What the pop-up shows for a printer's section of Wardlet.dat: the status
// title and text from the language module (the current resource module),
// the animation's resource id and the toner text.
#pragma once

#include "SM/ShowDlg/popup_texts.h"

namespace korla::showdlg {

// The animation shown for a status without a row of its own.
inline constexpr UINT kUnknownStatusAnimation = 1207;

struct StatusView {
  PopupTexts texts;  // title, text and toner text; the printer name stays empty
  UINT animation = kUnknownStatusAnimation;
};

// Whatever the file holds, the texts stay within their fields.
StatusView ReadStatusView(LPCWSTR dataFile, LPCWSTR section, bool percentFirst);

}  // namespace korla::showdlg
