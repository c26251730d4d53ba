// The edits of the network name (first page) and the key (second page): they
// take only characters below U+0080 as typed, and undo a paste that brings in
// a character of U+00A0 or above.
#pragma once

#include "platform/mfc/mfc.h"

namespace aerobind {

// The shared WM_CHAR handling of both edits.
void FilterEditChar(CEdit& edit, UINT c);

class MySSIDEdit : public CEdit {
 protected:
  void OnChar(UINT c, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()
};

class MyPasswordEdit : public CEdit {
 protected:
  void OnChar(UINT c, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()
};

}  // namespace aerobind
