/*
 * Reads the DriverVer value from an INF's [Version] section and turns it into a FILETIME at
 * midnight UTC of the day, plus a version packed 16 bits per part. InfDriverVer reads the raw text
 * through the profile API into a fixed buffer and hands it to ParseDriverVer. ParseDriverVer
 * splits the text at its first comma and lets Numbers split and check each half.
 */
#include "setup/operations/inf_driver_version.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace setup {

namespace {

// Longer than any sound DriverVer: "mm/dd/yyyy,65535.65535.65535.65535" with blanks.
constexpr DWORD kDriverVerChars = 96;
// 86,400 seconds a day times 10,000,000 ticks a second; a day count times this gives the FILETIME
// value.
constexpr std::uint64_t kTicksPerDay = 864'000'000'000;  // 100 ns units

// The numbers between the separators, each 0..65535 with blanks around it;
// nullopt for anything else.
std::optional<std::vector<unsigned>> Numbers(std::u16string_view text, char16_t separator) {
  std::vector<unsigned> numbers;
  for (std::size_t start = 0;;) {
    // When no separator is left, find gives npos and min turns it into the text's end, so the last
    // part runs to the end and end == size ends the loop.
    const std::size_t end = std::min(text.find(separator, start), text.size());
    std::u16string_view part = text.substr(start, end - start);
    while (!part.empty() && (part.front() == u' ' || part.front() == u'\t')) part.remove_prefix(1);
    while (!part.empty() && (part.back() == u' ' || part.back() == u'\t')) part.remove_suffix(1);
    // Five digits cover 65535, and the cap keeps value from overflowing before the 0xFFFF check.
    // An empty part, as in "1..2" or after a trailing separator, fails the whole text.
    if (part.empty() || part.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char16_t c : part) {
      if (c < u'0' || c > u'9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - u'0');
    }
    if (value > 0xFFFF) return std::nullopt;
    numbers.push_back(value);
    if (end == text.size()) return numbers;
    start = end + 1;
  }
}

}  // namespace

std::optional<DriverVersionStamp> ParseDriverVer(std::u16string_view text) {
  const std::size_t comma = text.find(u',');
  // With no comma, find gives npos and substr takes the whole text as the date.
  const auto date = Numbers(text.substr(0, comma), u'/');
  if (!date || date->size() != 3) return std::nullopt;
  // The parts come as month/day/year: "1/2/1601" gives month 1, day 2, year 1601.
  const std::chrono::year_month_day day{std::chrono::year(static_cast<int>((*date)[2])), std::chrono::month((*date)[0]),
                                        std::chrono::day((*date)[1])};
  const std::chrono::year_month_day epoch{std::chrono::year(1601), std::chrono::January, std::chrono::day(1)};
  // ok() refuses days like 02/30 and months like 13. Years before 1601 would give a negative day
  // count.
  if (!day.ok() || day.year() < epoch.year()) return std::nullopt;
  DriverVersionStamp stamp;
  // "1/2/1601" gives 1 day and so 864'000'000'000 ticks, split into the low and high DWORDs below.
  const auto days = (std::chrono::sys_days(day) - std::chrono::sys_days(epoch)).count();
  const std::uint64_t ticks = static_cast<std::uint64_t>(days) * kTicksPerDay;
  stamp.date.dwLowDateTime = static_cast<DWORD>(ticks);
  stamp.date.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  if (comma == std::u16string_view::npos) return stamp;
  const auto parts = Numbers(text.substr(comma + 1), u'.');
  // A comma followed by nothing gives an empty part and so nullopt.
  if (!parts || parts->size() > 4) return std::nullopt;
  // Part i lands at bit 48 - 16i: "65535.1.2.3" gives 0xFFFF'0001'0002'0003, and missing trailing
  // parts stay 0.
  for (std::size_t i = 0; i < parts->size(); ++i) stamp.version |= DWORDLONG{(*parts)[i]} << (48 - 16 * i);
  return stamp;
}

std::optional<DriverVersionStamp> InfDriverVer(const std::u16string& infPath) {
  WCHAR text[kDriverVerChars] = {};
  const DWORD chars = GetPrivateProfileStringW(u"Version", u"DriverVer", u"", text, kDriverVerChars, infPath.c_str());
  // Zero covers a missing key, since the default is empty. The API returns at most the buffer size
  // minus one when the value was cut off, so a possibly truncated text is refused.
  if (chars == 0 || chars >= kDriverVerChars - 1) return std::nullopt;
  return ParseDriverVer(std::u16string_view(text, chars));
}

}  // namespace setup
