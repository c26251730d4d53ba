#include "ui/lang/language_select.h"

#include <string>

#include "platform/win32.h"
#include "ui/devmode/fixed_text.h"
#include "ui/lang/driver_module.h"
#include "ui/lang/language_table.h"
#include "ui/lang/module_context.h"

namespace korla::ui {
namespace {

// Step 1 of the choice: the stored setting, else the system default.
void ChosenLanguageName(WCHAR (&name)[kLanguageNameChars]) {
  name[0] = 0;
  ReadLanguageSetting(name);
  if (name[0] == 0) GetDefaultLanguageName(name);
}

}  // namespace

void GetDefaultLanguageName(WCHAR (&name)[kLanguageNameChars]) {
  CopyToField(name, LanguageNameForLangId(GetSystemDefaultLangID()));
}

WCHAR* SelectLanguageDll(WCHAR (&buffer)[MAX_PATH]) {
  WCHAR name[kLanguageNameChars];
  ChosenLanguageName(name);
  const LanguageRow& row = FindLanguageRow(FieldText(name));
  CopyToField(buffer, 130, row.resourceDll);
  SetLanguageFlag(row.flag);

  std::u16string path = DriverModuleFolder() + std::u16string(FieldText(buffer));
  HMODULE dll = path.size() < MAX_PATH ? LoadLibraryInContext(path.c_str()) : nullptr;
  if (dll)
    FreeLibrary(dll);
  else
    CopyToField(buffer, kEnglishResourceDll);
  return buffer;
}

WCHAR* GetHelpFileName(WCHAR (&buffer)[kHelpFileChars]) {
  WCHAR name[kLanguageNameChars];
  ChosenLanguageName(name);
  CopyToField(buffer, FindLanguageRow(FieldText(name)).helpFile);
  return buffer;
}

LanguageModule::LanguageModule() {
  WCHAR name[MAX_PATH];
  SelectLanguageDll(name);
  std::u16string path = DriverModuleFolder() + std::u16string(FieldText(name));
  if (path.size() < MAX_PATH) module_ = LoadLibraryInContext(path.c_str());
}

LanguageModule::~LanguageModule() {
  if (module_) FreeLibrary(module_);
}

}  // namespace korla::ui
