// The language the driver user interface speaks: the setting that setup
// stored, else the system's default language, and the resource DLL and help
// file named for it.
#pragma once

#include "platform/kernel/types.h"

namespace korla::ui {

inline constexpr int kLanguageNameChars = 128;
inline constexpr int kHelpFileChars = 130;

// Reads the "Language" value under HKLM\Software\<driver name>; leaves the
// buffer as it was when the key or the value is missing.
void ReadLanguageSetting(WCHAR (&name)[kLanguageNameChars]);
void GetDefaultLanguageName(WCHAR (&name)[kLanguageNameChars]);

// The file name of the chosen resource DLL ("KVT30enus.dll" when the chosen
// one does not load from this module's folder); sets the language's flag.
WCHAR* SelectLanguageDll(WCHAR (&buffer)[MAX_PATH]);

// The chosen language's help file, relative to the printer-driver directory.
WCHAR* GetHelpFileName(WCHAR (&buffer)[kHelpFileChars]);

// Loads a language string; a missing DLL or string gives the replacement
// text when it fits, else an empty buffer and 0.
int LoadLangString(HMODULE dll, UINT id, WCHAR* buffer, int capacity);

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
