// DrvDocumentPropertySheets and DrvDevicePropertySheets: the document
// settings without a sheet, as DocumentPropertiesW and the renderer's default
// DEVMODE ask for them, and the entry into the sheets.
#include "platform/win32.h"
#include "platform/spooler/driver_ui.h"
#include "platform/spooler/winspool.h"
#include "ui/devmode/devmode_merge.h"
#include "ui/dll/property_sheets.h"
#include "ui/dll/ui_data.h"
#include "ui/lang/module_context.h"

using namespace korla::ui;

// Every class of the common controls up to the native font control.
constexpr DWORD kSheetControlClasses = 0x3FFF;

WINAPI_EXPORT LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam) {
  InitCommonControlsInContext(kSheetControlClasses);
  if (pPSUIInfo) return RunDocumentPropertySheet(pPSUIInfo, lParam);
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
  if (!header) return 0;
  header->cbOut = sizeof(DriverDevmode);
  if (header->fMode == 0 || !header->pdmOut) return sizeof(DriverDevmode);
  DriverUIData* data = CreateUIData(header->hPrinter, header->pdmIn);
  if (!data) return -1;
  if (header->fMode & (DM_UPDATE | DM_COPY)) WriteOutputDevmode(&data->Record, header->pdmIn, header->pdmOut);
  DestroyUIData(data);
  return 1;
}

WINAPI_EXPORT LONG WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam) {
  if (!pPSUIInfo) return -1;
  return RunDevicePropertySheet(pPSUIInfo, lParam);
}
