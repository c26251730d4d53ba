// The document and device property sheets of the driver UI, shown by the
// common property-sheet host: DrvDocumentPropertySheets and
// DrvDevicePropertySheets with a PROPSHEETUI_INFO.
#pragma once

#include "platform/win32.h"
#include "platform/spooler/driver_ui.h"

namespace korla::ui {

// One page of a sheet: its dialog template (a resource of the language DLL),
// its title string, the title text loaded when the page is made, and its
// dialog procedure.
struct PropertyPageEntry {
  WORD TemplateId;
  UINT TitleId;
  WCHAR Title[258];
  DLGPROC Procedure;
};

LONG RunDocumentPropertySheet(PROPSHEETUI_INFO* info, LPARAM lParam);
LONG RunDevicePropertySheet(PROPSHEETUI_INFO* info, LPARAM lParam);

// The PropSheetPageProc of each sheet's first page: on release, a sheet that
// applied hands its settings over once more.
UINT CALLBACK PageCallback(HWND reserved, UINT message, LPPROPSHEETPAGEW page);

// The activation context of the pages, made once from the process-wide
// language DLL's manifest resource 2; INVALID_HANDLE_VALUE when it cannot be.
HANDLE CreatePageActivationContext();
void ReleasePageActivationContext();

}  // namespace korla::ui
