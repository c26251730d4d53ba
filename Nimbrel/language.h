// The choice of the language module that holds every dialog and text of
// the port wizard: "KVT30pm" + suffix + ".dll" in the system folder.
#pragma once

#include <string>

#include "platform/win32.h"

namespace nimbrel {

struct LanguageChoice {
  std::u16string dll;          // file name, e.g. u"KVT30pmenus.dll"
  bool rightToLeft = false;    // Arabic or Hebrew: message boxes read right to left
};

// The product key's "Language" value, read within 256 bytes; empty when absent.
std::u16string ReadLanguageSetting();
// The language name of the system's default language id.
std::u16string GetDefaultLanguageName();
// The module of the setting (or of the system language), or the English one
// when that module does not load; the right-to-left flag follows the language.
LanguageChoice SelectLanguageDll();
// The module's path in the system folder.
std::u16string SystemModulePath(std::u16string_view dll);

}  // namespace nimbrel
