#include "ui/lang/language_select.h"

#include <string>

#include "platform/win32.h"
#include "ui/devmode/fixed_text.h"
#include "ui/lang/driver_module.h"
#include "ui/lang/language_table.h"
#include "ui/lang/missing_string.h"

namespace korla::ui {
namespace {

// Step 1 of the choice: the stored setting, else the system default.
void ChosenLanguageName(WCHAR (&name)[kLanguageNameChars]) {
  name[0] = 0;
  ReadLanguageSetting(name);
  if (name[0] == 0) GetDefaultLanguageName(name);
}

}  // namespace

void ReadLanguageSetting(WCHAR (&name)[kLanguageNameChars]) {
  std::u16string key = u"Software";
  std::u16string driver = DriverNameForLanguage();
  if (!driver.empty()) key += u"\\" + driver;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return;
  WCHAR value[kLanguageNameChars] = {};
  DWORD size = sizeof value;
  DWORD type = 0;
  if (RegQueryValueExW(handle, u"Language", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS) {
    value[std::min<DWORD>(size / sizeof(WCHAR), kLanguageNameChars - 1)] = 0;
    CopyToField(name, FieldText(value));
  }
  RegCloseKey(handle);
}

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
  HMODULE dll = path.size() < MAX_PATH ? LoadLibraryW(path.c_str()) : nullptr;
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

int LoadLangString(HMODULE dll, UINT id, WCHAR* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = 0;
  if (dll) {
    int length = LoadStringW(dll, id, buffer, capacity);
    if (length > 0) return length;
  }
  return FormatMissingString(id, buffer, capacity);
}

LanguageModule::LanguageModule() {
  WCHAR name[MAX_PATH];
  SelectLanguageDll(name);
  std::u16string path = DriverModuleFolder() + std::u16string(FieldText(name));
  if (path.size() < MAX_PATH) module_ = LoadLibraryW(path.c_str());
}

LanguageModule::~LanguageModule() {
  if (module_) FreeLibrary(module_);
}

}  // namespace korla::ui
