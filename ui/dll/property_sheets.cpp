#include "ui/dll/property_sheets.h"

namespace korla::ui {

LONG RunDocumentPropertySheet(PROPSHEETUI_INFO*, LPARAM) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

LONG RunDevicePropertySheet(PROPSHEETUI_INFO*, LPARAM) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

}  // namespace korla::ui
