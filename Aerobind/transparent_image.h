// CTransparentImage: a picture control whose bitmap is painted with white as
// the transparent colour, so only its figure covers the background; and the
// loader that gives a picture control a bitmap sized to it.
#pragma once

#include "platform/mfc/mfc.h"

class CTransparentImage : public CStatic {
 protected:
  void OnPaint();

  DECLARE_MESSAGE_MAP()
};

// Loads bitmap `id` of the current resource module stretched to the
// control's client size and shows it there (SS_BITMAP | SS_CENTERIMAGE).
void LoadBitmapToStatic(CStatic& control, UINT id);
