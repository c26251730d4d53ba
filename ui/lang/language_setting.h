// The language setting that setup stores for the printer driver.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::ui {

inline constexpr int kLanguageNameChars = 128;

// The driver name that keys the setting: empty until the first UI data is
// made, then that of the last one; cut to 255 characters.
std::u16string DriverNameForLanguage();
void SetDriverNameForLanguage(std::u16string_view driverName);

// Reads the "Language" value under HKLM\Software\<driver name>, at most 127
// characters; leaves the buffer as it was when the key or the value is
// missing.
void ReadLanguageSetting(WCHAR (&name)[kLanguageNameChars]);

}  // namespace korla::ui
