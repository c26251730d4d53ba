// The start of a program of the class library: its application object's
// InitInstance, then its message loop (Run) when InitInstance succeeds, else
// its ExitInstance. Programs link korla_mfc_exe, whose main calls this.
#pragma once

#include "platform/mfc/win_app.h"

KORLA_EXPORT int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
