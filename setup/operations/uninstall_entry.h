// The product's entry in the system's list of installed programs:
// HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\<model>.
#pragma once

#include "platform/kernel/types.h"

// The maker's web page shown with the entry.
inline constexpr LPCWSTR kMakerWebPage = u"https://www.korla.example/support";

// 0 when all six values were written, 3 when the key or a value could not be
// (the values set before stay). The language does not change the entry.
DWORD WriteUninstallEntry(LPCWSTR modelName, LPCWSTR languageName);
