#include "ui/dll/ui_data.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "ui/common/host_process.h"
#include "ui/devmode/devmode_init.h"
#include "ui/devmode/devmode_merge.h"
#include "ui/dll/language_dll.h"
#include "ui/lang/module_context.h"
#include "ui/dll/printer_data.h"
#include "ui/lang/driver_module.h"
#include "ui/lang/lang_string.h"
#include "ui/lang/language_setting.h"
#include "ui/lang/language_table.h"

namespace korla::ui {
namespace {

constexpr UINT kDefaultFavoriteNameId = 202;
constexpr char16_t kPictureDll[] = u"KVT30ResBmp.dll";

// The defaults of the last UI data made, shared by every thread of the process.
std::mutex g_factoryLock;
std::unique_ptr<DriverUIData> g_factoryDefaults;

void KeepFactoryDefaults(const DriverUIData& data) {
  std::lock_guard lock(g_factoryLock);
  if (!g_factoryDefaults) g_factoryDefaults.reset(new (std::nothrow) DriverUIData{});
  if (!g_factoryDefaults) return;
  *g_factoryDefaults = data;
  g_factoryDefaults->Fields.Public = &g_factoryDefaults->Record.Public;
  g_factoryDefaults->Fields.Private = &g_factoryDefaults->Record.Private;
}

void ClearCustomPapers(DriverUIData& data) {
  std::memset(data.Record.Private.CustomPaperSize, 0, sizeof data.Record.Private.CustomPaperSize);
}

void InitUIData(DriverUIData& data) {
  BuildDevmodeFieldTable(&data.Fields);
  data.CurrentPage = 0;
  InitDriverDevmode(&data.Record, data.DriverName);
  KeepFactoryDefaults(data);
  ClearCustomPapers(data);
}

HMODULE LoadPictureDll() {
  std::u16string path = DriverModuleFolder() + kPictureDll;
  return path.size() < MAX_PATH ? LoadLibraryInContext(path.c_str()) : nullptr;
}

bool IsNetworkPrinter(HANDLE printer) {
  auto info = GetPrinterInfo4(printer);
  return info && (info->Attributes & PRINTER_ATTRIBUTE_NETWORK);
}

}  // namespace

DriverUIData* CreateUIData(HANDLE printer, const DEVMODEW* callerDevmode) {
  std::unique_ptr<DriverUIData> data(new (std::nothrow) DriverUIData{});
  if (!data) return nullptr;
  data->Fields.Public = &data->Record.Public;
  data->Fields.Private = &data->Record.Private;
  data->Printer = printer;

  auto info = GetPrinterInfo2(printer);
  if (!info || !info->pDriverName) return nullptr;
  std::u16string_view driverName(info->pDriverName);
  if (driverName.size() >= kDriverNameChars) return nullptr;
  std::copy(driverName.begin(), driverName.end(), data->DriverName);
  SetDriverNameForLanguage(driverName);

  InitUIData(*data);
  if (LoadLanguageDll(&data->LanguageDll) != 0) return nullptr;
  data->PictureDll = ReadsRightToLeft() ? data->LanguageDll : LoadPictureDll();
  if (!data->PictureDll) {
    DestroyUIData(data.release());
    return nullptr;
  }
  data->NetworkPrinter = IsNetworkPrinter(printer) ? 1 : 0;

  if (info->pDevMode && !IsHostProcess(kFilterPipelineHost)) ValidateAndMergeDevmode(&data->Record, info->pDevMode);
  if (callerDevmode) ValidateAndMergeDevmode(&data->Record, callerDevmode);
  if (data->Record.Private.FavoriteName[0] == 0)
    LoadLangString(data->LanguageDll, kDefaultFavoriteNameId, data->Record.Private.FavoriteName, 256);
  ClearCustomPapers(*data);
  return data.release();
}

void DestroyUIData(DriverUIData* data) {
  if (!data) return;
  if (data->PictureDll && data->PictureDll != data->LanguageDll) FreeLibrary(data->PictureDll);
  if (data->LanguageDll) FreeLibrary(data->LanguageDll);
  delete data;
}

bool GetFactoryDefaultRecord(DriverDevmode* record) {
  std::lock_guard lock(g_factoryLock);
  if (!g_factoryDefaults || !record) return false;
  *record = g_factoryDefaults->Record;
  return true;
}

}  // namespace korla::ui
