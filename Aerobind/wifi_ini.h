// wifi.ini beside the program: the supported printers (lines of two
// space-separated tokens, an instance-ID prefix and a value) and the
// wizard's caption (the first line of four tokens).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace aerobind {

struct WifiIniEntry {
  std::u16string prefix;  // the start of a supported printer's device instance ID; case is ignored
  std::u16string value;   // read and kept; nothing uses it
};

// The largest wifi.ini the program reads; the rest of a longer file is ignored.
inline constexpr std::size_t kMaxWifiIniBytes = 64 * 1024;

// The process-wide list, built at start-up before the wizard opens.
std::vector<WifiIniEntry>& WifiIniEntries();

// The lines of a file read in text mode: split at line feeds, a carriage
// return before the line feed dropped.
std::vector<std::string> TextLines(std::string_view bytes);
// The tokens of a line split at spaces; runs of spaces are one separator and
// tabs are ordinary characters.
std::vector<std::string_view> SpaceTokens(std::string_view line);

// The entries of the two-token lines of a file's bytes, in file order.
std::vector<WifiIniEntry> ParseWifiIni(std::string_view bytes);
// The bytes of a file, at most kMaxWifiIniBytes; nullopt when it cannot be read.
std::optional<std::string> ReadSmallFile(LPCWSTR path);
// Appends the entries of the file at `path`; a missing file adds none.
void ReadWifiIni(std::vector<WifiIniEntry>& list, LPCWSTR path);

inline constexpr const WCHAR* kDefaultWizardCaption = u"Wi-Fi Configuration Tool";

// The caption of a file's bytes: its first line of exactly four tokens
// without its first 8 characters; nullopt when it has none.
std::optional<std::u16string> CaptionOfWifiIni(std::string_view bytes);
// The caption of wifi.ini beside the program, or "Wi-Fi Configuration Tool".
std::u16string LoadWizardCaption();

// The folder of this program, up to and including its last backslash or slash;
// empty when the path has neither.
std::u16string ProgramFolder();

}  // namespace aerobind
