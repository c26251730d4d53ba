// The object every property sheet, printer event and DEVMODE query of the
// driver UI works on: the printer, its driver name, the working settings
// record and the resource modules.
#pragma once

#include "platform/win32.h"
#include "platform/spooler/driver_ui.h"
#include "ui/devmode/devmode_fields.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::ui {

inline constexpr int kDriverNameChars = 260;

struct DriverUIData {
  HANDLE ComPropSheet;
  DOCUMENTPROPERTYHEADER* Header;
  DriverDevmode Record;
  void* ComPropSheetCallback;
  HANDLE Printer;
  // The record's two parts and the table of its private fields.
  DevmodeFieldContext Fields;
  INT CurrentPage;  // 1 main, 2 paper and quality, 3 layout, 4 watermark
  WCHAR DriverName[kDriverNameChars];
  INT Applied;
  INT DeviceSheet;
  INT NetworkPrinter;
  INT NoPermission;
  HMODULE LanguageDll;
  HMODULE PictureDll;  // may be the language DLL
};

// Makes the UI data of a printer with its default DEVMODE and the caller's
// merged into the driver's defaults; null when the printer, its driver name
// or the resource modules cannot be had.
DriverUIData* CreateUIData(HANDLE printer, const DEVMODEW* callerDevmode);
void DestroyUIData(DriverUIData* data);

// The driver's defaults of the last UI data made, before any merge; false
// before the first.
bool GetFactoryDefaultRecord(DriverDevmode* record);

}  // namespace korla::ui
