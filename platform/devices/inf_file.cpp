#include "platform/devices/inf_file.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/kernel/drive_files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace korla::devices {
namespace {

constexpr std::size_t kMaxFileNameChars = 255;
// Decorations of models and install sections, best first, as an x64 machine chooses them.
constexpr std::u16string_view kDecorations[] = {u".ntamd64", u".nt", u""};

std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = text::ToLower(c);
  return out;
}

std::u16string Trim(std::u16string_view s) {
  const auto begin = s.find_first_not_of(u" \t\r");
  if (begin == std::u16string_view::npos) return {};
  const auto end = s.find_last_not_of(u" \t\r");
  return std::u16string(s.substr(begin, end - begin + 1));
}

std::u16string Unquote(std::u16string_view s) {
  std::u16string out = Trim(s);
  if (out.size() >= 2 && out.front() == u'"' && out.back() == u'"') out = out.substr(1, out.size() - 2);
  return out;
}

// Where an unquoted `c` stands in a line, or npos.
std::size_t FindUnquoted(std::u16string_view line, char16_t c, std::size_t from = 0) {
  bool quoted = false;
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == u'"') quoted = !quoted;
    else if (line[i] == c && !quoted) return i;
  }
  return std::u16string_view::npos;
}

std::vector<std::u16string> Fields(std::u16string_view value) {
  std::vector<std::u16string> fields;
  std::size_t pos = 0;
  while (true) {
    const std::size_t comma = FindUnquoted(value, u',', pos);
    fields.push_back(Unquote(value.substr(pos, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - pos)));
    if (comma == std::u16string_view::npos) return fields;
    pos = comma + 1;
  }
}

// A line split at its first unquoted '=': the key (empty when there is none) and the value.
std::pair<std::u16string, std::u16string> KeyValue(std::u16string_view line) {
  const std::size_t eq = FindUnquoted(line, u'=');
  if (eq == std::u16string_view::npos) return {{}, std::u16string(line)};
  return {Unquote(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

const std::vector<std::u16string>* Section(const Inf& inf, std::u16string_view name) {
  const auto it = inf.sections.find(Lower(name));
  return it == inf.sections.end() ? nullptr : &it->second;
}

// %key% replaced by its [Strings] value and %% by %; nullopt when the result
// outgrows a line.
std::optional<std::u16string> Substitute(const Inf& inf, std::u16string_view value) {
  std::u16string out;
  std::size_t pos = 0;
  while (pos < value.size()) {
    const std::size_t open = value.find(u'%', pos);
    const std::size_t close = open == std::u16string_view::npos ? open : value.find(u'%', open + 1);
    if (close == std::u16string_view::npos) {
      out += value.substr(pos);
      break;
    }
    out += value.substr(pos, open - pos);
    const std::u16string_view key = value.substr(open + 1, close - open - 1);
    const auto found = inf.strings.find(Lower(key));
    if (key.empty()) out += u'%';
    else if (found != inf.strings.end()) out += found->second;
    else out += value.substr(open, close - open + 1);
    if (out.size() > kMaxInfLineChars) return std::nullopt;
    pos = close + 1;
  }
  if (out.size() > kMaxInfLineChars) return std::nullopt;
  return out;
}

std::u16string Field(const std::vector<std::u16string>& fields, std::size_t i) { return i < fields.size() ? fields[i] : u""; }

// The value of the first `key = value` line of a section, its strings substituted.
std::u16string Value(const Inf& inf, const std::vector<std::u16string>& lines, std::u16string_view key) {
  for (const auto& line : lines) {
    auto [name, value] = KeyValue(line);
    if (text::EqualsNoCase(name, key)) return Substitute(inf, value).value_or(u"");
  }
  return {};
}

bool IsPlainFileName(std::u16string_view name) {
  return !name.empty() && name.size() <= kMaxFileNameChars && name != u"." && name != u".." &&
         name.find_first_of(u"\\/:*?\"<>|") == std::u16string_view::npos;
}

// The Windows folder of a DestinationDirs entry ("11" or "66000,sub" ...).
std::u16string FolderOf(std::u16string_view entry) {
  const auto fields = Fields(entry);
  if (fields.size() > 1 && !fields[1].empty()) return {};  // sub-folders are not installed
  const std::u16string id = Field(fields, 0);
  if (id == u"10") return std::u16string(machine::kWindowsDir);
  if (id == u"11") return std::u16string(machine::kSystemDir);
  if (id == u"66000") return std::u16string(machine::kDriverDir);
  return {};
}

std::u16string Destination(const Inf& inf, std::u16string_view fileSection) {
  const auto* dirs = Section(inf, u"destinationdirs");
  if (!dirs) return {};
  std::u16string fallback;
  for (const auto& line : *dirs) {
    auto [name, value] = KeyValue(line);
    if (text::EqualsNoCase(name, fileSection)) return FolderOf(value);
    if (text::EqualsNoCase(name, u"DefaultDestDir")) fallback = FolderOf(value);
  }
  return fallback;
}

void AddCopyFiles(const Inf& inf, std::u16string_view list, std::vector<InfCopyFile>* files) {
  std::set<std::u16string> seen;
  for (const auto& f : *files) seen.insert(text::ToUpper(f.destination + u"\\" + f.name));
  const auto add = [files, &seen](InfCopyFile file) {
    if (!IsPlainFileName(file.name) || !IsPlainFileName(file.source)) return;
    if (seen.insert(text::ToUpper(file.destination + u"\\" + file.name)).second) files->push_back(std::move(file));
  };
  for (const auto& item : Fields(list)) {
    if (!item.empty() && item.front() == u'@') {
      const std::u16string name = item.substr(1);
      add({name, name, Destination(inf, u"DefaultDestDir")});
      continue;
    }
    const auto* lines = Section(inf, item);
    if (!lines) continue;
    const std::u16string destination = Destination(inf, item);
    for (const auto& line : *lines) {
      const auto fields = Fields(line);
      const std::u16string name = Field(fields, 0);
      const std::u16string source = Field(fields, 1).empty() ? name : Field(fields, 1);
      add({name, source, destination});
    }
  }
}

// The files of every CopyFiles line of an install section.
void AddSectionCopyFiles(const Inf& inf, const std::vector<std::u16string>& installLines, std::vector<InfCopyFile>* files) {
  for (const auto& line : installLines) {
    auto [key, value] = KeyValue(line);
    if (text::EqualsNoCase(key, u"CopyFiles")) AddCopyFiles(inf, value, files);
  }
}

// The install section of a model, with the best decoration the INF has.
const std::vector<std::u16string>* InstallSection(const Inf& inf, std::u16string_view name) {
  for (auto decoration : kDecorations)
    if (const auto* lines = Section(inf, Lower(name) + std::u16string(decoration))) return lines;
  return nullptr;
}

std::optional<std::u16string> ReadBytes(std::u16string_view windowsPath) {
  auto host = machine::MapPath(windowsPath);
  const auto bytes = host ? machine::ReadFileInDrives(*host, kMaxInfBytes) : std::nullopt;
  if (!bytes) return std::nullopt;
  return DecodeInf(*bytes);
}

}  // namespace

std::optional<std::u16string> DecodeInf(std::string_view bytes) {
  if (bytes.size() > kMaxInfBytes) return std::nullopt;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string s((bytes.size() - 2) / 2, u'\0');
    for (std::size_t i = 0; i < s.size(); ++i)
      s[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) | (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    return s;
  }
  return text::Utf8ToUtf16(bytes);
}

std::optional<Inf> ParseInf(std::u16string_view content) {
  Inf inf;
  std::vector<std::u16string>* current = nullptr;
  std::size_t pos = 0, lines = 0;
  while (pos <= content.size()) {
    const std::size_t end = std::min(content.find(u'\n', pos), content.size());
    if (end - pos > kMaxInfLineChars || ++lines > kMaxInfLines) return std::nullopt;
    std::u16string line(content.substr(pos, end - pos));
    pos = end + 1;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == u'"') quoted = !quoted;
      if (line[i] == u';' && !quoted) {
        line.resize(i);
        break;
      }
    }
    line = Trim(line);
    if (line.empty()) continue;
    if (line.front() == u'[' && line.back() == u']') {
      current = &inf.sections[Lower(Unquote(std::u16string_view(line).substr(1, line.size() - 2)))];
    } else if (current) {
      current->push_back(line);
    }
  }
  if (!inf.sections.count(u"version")) return std::nullopt;
  if (const auto* strings = Section(inf, u"strings"))
    for (const auto& line : *strings) {
      auto [key, value] = KeyValue(line);
      inf.strings.emplace(Lower(key), Unquote(value));
    }
  return inf;
}

std::optional<Inf> ReadInf(std::u16string_view windowsPath) {
  auto content = ReadBytes(windowsPath);
  if (!content) return std::nullopt;
  return ParseInf(*content);
}

std::u16string InfClass(const Inf& inf) {
  const auto* version = Section(inf, u"version");
  return version ? Value(inf, *version, u"Class") : u"";
}

namespace {

// Decimal numbers separated by `separator`, at most `count` of them, each at most `max`.
std::optional<std::vector<unsigned>> Numbers(std::u16string_view text, char16_t separator, std::size_t count, unsigned max) {
  std::vector<unsigned> numbers;
  std::size_t pos = 0;
  while (numbers.size() < count) {
    const std::size_t end = std::min(text.find(separator, pos), text.size());
    if (end == pos || end - pos > 5) return std::nullopt;
    unsigned value = 0;
    for (char16_t c : text.substr(pos, end - pos)) {
      if (c < u'0' || c > u'9') return std::nullopt;
      value = value * 10 + (c - u'0');
    }
    if (value > max) return std::nullopt;
    numbers.push_back(value);
    if (end == text.size()) return numbers;
    pos = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<InfDriverVer> InfDriverVersion(const Inf& inf) {
  const auto* version = Section(inf, u"version");
  if (!version) return std::nullopt;
  const auto fields = Fields(Value(inf, *version, u"DriverVer"));
  const auto date = Numbers(Trim(fields[0]), u'/', 3, 0xFFFF);
  if (!date || date->size() != 3) return std::nullopt;
  const std::chrono::year_month_day day{std::chrono::year(static_cast<int>((*date)[2])), std::chrono::month((*date)[0]),
                                        std::chrono::day((*date)[1])};
  if (!day.ok() || (*date)[2] < 1601) return std::nullopt;
  InfDriverVer result;
  // FILETIME counts 100-nanosecond steps from 1 January 1601.
  constexpr auto kFileTimeEpoch = std::chrono::sys_days{std::chrono::year(1601) / 1 / 1};
  const auto ticks = static_cast<unsigned long long>(
      std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10'000'000>>>(std::chrono::sys_days{day} - kFileTimeEpoch)
          .count());
  result.date = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  if (fields.size() > 1 && !Trim(fields[1]).empty()) {
    const auto parts = Numbers(Trim(fields[1]), u'.', 4, 0xFFFF);
    if (!parts) return std::nullopt;
    for (std::size_t i = 0; i < parts->size(); ++i) result.version |= DWORDLONG{(*parts)[i]} << (48 - 16 * i);
  }
  return result;
}

std::vector<InfModel> InfModels(const Inf& inf) {
  std::vector<InfModel> models;
  const auto* manufacturers = Section(inf, u"manufacturer");
  if (!manufacturers) return models;
  for (const auto& entry : *manufacturers) {
    const auto fields = Fields(KeyValue(entry).second);
    if (fields.empty() || fields[0].empty()) continue;
    std::vector<std::u16string> names = {fields[0]};
    for (std::size_t i = 1; i < fields.size(); ++i)
      if (!fields[i].empty()) names.push_back(fields[0] + u"." + fields[i]);
    for (const auto& name : names) {
      const auto* lines = Section(inf, name);
      if (!lines) continue;
      for (const auto& line : *lines) {
        auto [key, value] = KeyValue(line);
        auto description = Substitute(inf, key);
        const auto modelFields = Fields(value);
        if (key.empty() || !description || modelFields.size() < 2) continue;
        InfModel model{Unquote(*description), modelFields[0], {}};
        for (std::size_t i = 1; i < modelFields.size(); ++i)
          if (!modelFields[i].empty()) model.ids.push_back(modelFields[i]);
        models.push_back(std::move(model));
      }
    }
  }
  return models;
}

std::optional<InfModel> InfModelFor(const Inf& inf, std::u16string_view hardwareId) {
  for (auto& model : InfModels(inf))
    for (const auto& id : model.ids)
      if (text::EqualsNoCase(id, hardwareId)) return model;
  return std::nullopt;
}

std::optional<InfPrinterInstall> InfPrinterInstallOf(const Inf& inf, const InfModel& model) {
  const auto* lines = InstallSection(inf, model.installSection);
  if (!lines) return std::nullopt;
  InfPrinterInstall install;
  install.driverFile = Value(inf, *lines, u"DriverFile");
  install.dataFile = Value(inf, *lines, u"DataFile");
  install.configFile = Value(inf, *lines, u"ConfigFile");
  install.helpFile = Value(inf, *lines, u"HelpFile");
  for (const auto* file : {&install.driverFile, &install.dataFile, &install.configFile})
    if (!IsPlainFileName(*file)) return std::nullopt;
  if (!install.helpFile.empty() && !IsPlainFileName(install.helpFile)) return std::nullopt;
  const auto monitor = Fields(Value(inf, *lines, u"LanguageMonitor"));
  if (IsPlainFileName(Field(monitor, 1)) && !Field(monitor, 0).empty()) {
    install.monitorName = monitor[0];
    install.monitorDll = monitor[1];
  }
  AddSectionCopyFiles(inf, *lines, &install.files);
  return install;
}

std::vector<std::u16string> InfSourceFiles(const Inf& inf) {
  std::vector<std::u16string> sources;
  std::set<std::u16string> seen;
  const auto add = [&](const std::u16string& name) {
    if (IsPlainFileName(name) && seen.insert(text::ToUpper(name)).second) sources.push_back(name);
  };
  for (auto section : {u"sourcedisksfiles.amd64", u"sourcedisksfiles"})
    if (const auto* lines = Section(inf, section))
      for (const auto& line : *lines) {
        auto [key, value] = KeyValue(line);
        add(key.empty() ? Unquote(value) : key);
      }
  std::set<std::u16string> installSections;
  for (const auto& model : InfModels(inf)) {
    if (!installSections.insert(Lower(model.installSection)).second) continue;
    const auto* lines = InstallSection(inf, model.installSection);
    if (!lines) continue;
    std::vector<InfCopyFile> files;
    AddSectionCopyFiles(inf, *lines, &files);
    for (const auto& file : files) add(file.source);
  }
  return sources;
}

std::optional<std::vector<std::u16string>> InfHardwareIds(std::u16string_view windowsPath) {
  auto inf = ReadInf(windowsPath);
  if (!inf) return std::nullopt;
  std::vector<std::u16string> ids;
  for (const auto& model : InfModels(*inf)) ids.insert(ids.end(), model.ids.begin(), model.ids.end());
  return ids;
}

}  // namespace korla::devices
