// The date and version a driver INF gives its drivers ([Version] DriverVer),
// which setup hands the spooler with a driver it adds itself, as the
// printer class installer does with one it installs from the INF.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace setup {

struct DriverVersionStamp {
  FILETIME date{};         // midnight UTC of the day
  DWORDLONG version = 0;   // w.x.y.z, w in the highest 16 bits
};

// "mm/dd/yyyy[,w[.x[.y[.z]]]]" (missing version parts 0, blanks around the
// parts allowed); nullopt for a text that names no real date, has a part
// over 65535 or anything else.
std::optional<DriverVersionStamp> ParseDriverVer(std::u16string_view text);
// The DriverVer of the INF at the path, read as a profile's value; nullopt
// when it is missing or unsound.
std::optional<DriverVersionStamp> InfDriverVer(const std::u16string& infPath);

}  // namespace setup
