#include "ui/dll/language_dll.h"

#include <mutex>
#include <string>

#include "platform/win32.h"
#include "ui/devmode/fixed_text.h"
#include "ui/lang/module_context.h"
#include "ui/lang/driver_module.h"
#include "ui/lang/language_select.h"

namespace korla::ui {
namespace {

std::mutex g_lock;
HMODULE g_processLanguage = nullptr;

}  // namespace

DWORD LoadLanguageDll(HMODULE* module) {
  *module = nullptr;
  WCHAR name[MAX_PATH];
  SelectLanguageDll(name);
  std::u16string path = DriverModuleFolder() + std::u16string(FieldText(name));
  if (path.size() >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
  *module = LoadLibraryInContext(path.c_str());
  return *module ? 0 : GetLastError();
}

HMODULE ProcessLanguageDll() {
  std::lock_guard lock(g_lock);
  return g_processLanguage;
}

HMODULE EnsureProcessLanguageDll() {
  std::lock_guard lock(g_lock);
  if (!g_processLanguage) LoadLanguageDll(&g_processLanguage);
  return g_processLanguage;
}

void ReleaseProcessLanguageDll() {
  std::lock_guard lock(g_lock);
  if (g_processLanguage) FreeLibrary(g_processLanguage);
  g_processLanguage = nullptr;
}

}  // namespace korla::ui
