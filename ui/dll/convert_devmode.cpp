// DrvConvertDevMode: the spooler's DEVMODE conversions.
#include "platform/win32.h"
#include "ui/devmode/devmode_convert.h"

WINAPI_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode) {
  return ConvertCallerDevmode(pdmIn, pdmOut, pcbNeeded, fMode);
}
