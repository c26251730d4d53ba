// SetControlTexts: controls' texts from string ids of the current resource
// module, with the product title in place of "%Text%".
#pragma once

#include <span>

#include "platform/mfc/mfc.h"

struct ControlTextEntry {
  CWnd* control;
  UINT stringId;
};

// A missing id gives "Load String Error!".
void SetControlTexts(const ControlTextEntry* entries, int count);

// A page's control (by id) and the string id of its text.
struct ControlText {
  int controlId;
  UINT stringId;
};
void SetControlTexts(CWnd& page, std::span<const ControlText> texts);
