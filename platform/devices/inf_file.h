// What the devices area reads from a driver INF: its class, the models of its
// manufacturers with their hardware ids, and, for a printer model, the files
// and names its install section gives the printer class installer.
//
// The reader takes the part of the INF syntax that driver packages use:
// sections, "key = value" lines with comma-separated fields, quotes, ';'
// comments, %string% keys from [Strings], decorated models and install
// sections (.NTamd64, .NT), CopyFiles with file sections or @file, and
// DestinationDirs with the folder ids 10, 11 and 66000. Every size it is told
// is bounded: a file, a line or a line count over its limit refuses the whole INF, a value
// that grows past the line limit through its strings is dropped, and a file
// name that is not a plain name is never used.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::devices {

inline constexpr std::size_t kMaxInfBytes = 1024 * 1024;
inline constexpr std::size_t kMaxInfLineChars = 4096;
inline constexpr std::size_t kMaxInfLines = 20000;

// The sections of an INF by lower-case name, each as its lines without
// comments, and its [Strings] by lower-case key.
struct Inf {
  std::map<std::u16string, std::vector<std::u16string>> sections;
  std::map<std::u16string, std::u16string> strings;
};

struct InfModel {
  std::u16string description;     // the model's name, its strings substituted
  std::u16string installSection;  // as the models line names it, undecorated
  std::vector<std::u16string> ids;  // hardware id, then compatible ids
};

// One file a CopyFiles section installs.
struct InfCopyFile {
  std::u16string name;         // the installed file's name
  std::u16string source;       // its name beside the INF
  std::u16string destination;  // Windows folder it goes to; empty when the INF names no folder the machine knows
};

// What a printer model's install section gives the printer class installer.
// [Version] DriverVer: the driver's date (midnight UTC) and its version, w.x.y.z
// with w in the highest 16 bits.
struct InfDriverVer {
  FILETIME date{};
  DWORDLONG version = 0;
};

struct InfPrinterInstall {
  std::u16string driverFile, dataFile, configFile, helpFile;
  std::u16string monitorName, monitorDll;  // LanguageMonitor = name, DLL
  std::vector<InfCopyFile> files;
};

// The INF's text: UTF-16 with a byte-order mark, else 8-bit text taken as
// UTF-8; nullopt beyond kMaxInfBytes.
KORLA_EXPORT std::optional<std::u16string> DecodeInf(std::string_view bytes);
// nullopt without a [Version] section or with a line over kMaxInfLineChars.
KORLA_EXPORT std::optional<Inf> ParseInf(std::u16string_view content);
KORLA_EXPORT std::optional<Inf> ReadInf(std::u16string_view windowsPath);

// [Version] Class.
KORLA_EXPORT std::u16string InfClass(const Inf& inf);
// [Version] DriverVer = mm/dd/yyyy[,w[.x[.y[.z]]]] (missing parts 0); nullopt
// when it is missing, names no real date or has a part over 65535.
KORLA_EXPORT std::optional<InfDriverVer> InfDriverVersion(const Inf& inf);
// The model lines of every manufacturer's models sections, in file order.
KORLA_EXPORT std::vector<InfModel> InfModels(const Inf& inf);
// The first model one of whose ids is `hardwareId` (ignoring case).
KORLA_EXPORT std::optional<InfModel> InfModelFor(const Inf& inf, std::u16string_view hardwareId);
// The printer install of a model; nullopt when its install section is
// missing or names no driver, data and configuration file.
KORLA_EXPORT std::optional<InfPrinterInstall> InfPrinterInstallOf(const Inf& inf, const InfModel& model);
// The source names of the files the package brings: [SourceDisksFiles] and
// the files of every model's install section, each once.
KORLA_EXPORT std::vector<std::u16string> InfSourceFiles(const Inf& inf);

// The hardware and compatible ids of every model line of the INF at a Windows
// path, or nullopt when the file cannot be read or is no INF.
KORLA_EXPORT std::optional<std::vector<std::u16string>> InfHardwareIds(std::u16string_view windowsPath);

}  // namespace korla::devices
