// The language the driver user interface speaks: the setting that setup
// stored, else the system's default language, and the resource DLL and help
// file named for it.
#pragma once

#include "platform/kernel/types.h"
#include "ui/lang/language_setting.h"

namespace korla::ui {

inline constexpr int kHelpFileChars = 130;

void GetDefaultLanguageName(WCHAR (&name)[kLanguageNameChars]);

// The file name of the chosen resource DLL ("KVT30enus.dll" when the chosen
// one does not load from this module's folder); sets the language's flag.
WCHAR* SelectLanguageDll(WCHAR (&buffer)[MAX_PATH]);

// The chosen language's help file, relative to the printer-driver directory.
WCHAR* GetHelpFileName(WCHAR (&buffer)[kHelpFileChars]);

// The chosen language DLL, loaded from this module's folder for one step.
class LanguageModule {
 public:
  LanguageModule();
  ~LanguageModule();
  LanguageModule(const LanguageModule&) = delete;
  LanguageModule& operator=(const LanguageModule&) = delete;
  HMODULE handle() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace korla::ui
