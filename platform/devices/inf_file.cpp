#include "platform/devices/inf_file.h"

#include <fstream>
#include <iterator>
#include <map>

#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace korla::devices {
namespace {

using Sections = std::map<std::u16string, std::vector<std::u16string>>;  // lower-case name -> lines

std::u16string Trim(std::u16string_view s) {
  const auto begin = s.find_first_not_of(u" \t\r");
  if (begin == std::u16string_view::npos) return {};
  const auto end = s.find_last_not_of(u" \t\r");
  std::u16string out(s.substr(begin, end - begin + 1));
  if (out.size() >= 2 && out.front() == u'"' && out.back() == u'"') out = out.substr(1, out.size() - 2);
  return out;
}

std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = text::ToLower(c);
  return out;
}

// The file's text: UTF-16 with a byte-order mark, else 8-bit text taken as UTF-8.
std::optional<std::u16string> ReadText(std::u16string_view windowsPath) {
  auto host = machine::MapPath(windowsPath);
  if (!host) return std::nullopt;
  std::ifstream in(*host, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string s((bytes.size() - 2) / 2, u'\0');
    for (std::size_t i = 0; i < s.size(); ++i)
      s[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) | (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    return s;
  }
  return text::Utf8ToUtf16(bytes);
}

Sections Parse(std::u16string_view content) {
  Sections sections;
  std::vector<std::u16string>* current = nullptr;
  std::size_t pos = 0;
  while (pos <= content.size()) {
    const std::size_t end = std::min(content.find(u'\n', pos), content.size());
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
      current = &sections[Lower(Trim(std::u16string_view(line).substr(1, line.size() - 2)))];
    } else if (current) {
      current->push_back(line);
    }
  }
  return sections;
}

std::vector<std::u16string> Fields(std::u16string_view value) {
  std::vector<std::u16string> fields;
  std::size_t pos = 0;
  while (true) {
    const std::size_t comma = value.find(u',', pos);
    const std::size_t stop = comma == std::u16string_view::npos ? value.size() : comma;
    fields.push_back(Trim(value.substr(pos, stop - pos)));
    if (comma == std::u16string_view::npos) break;
    pos = comma + 1;
  }
  return fields;
}

std::u16string ValueOf(const std::u16string& line) {
  const auto eq = line.find(u'=');
  return eq == std::u16string::npos ? line : line.substr(eq + 1);
}

}  // namespace

std::optional<std::vector<std::u16string>> InfHardwareIds(std::u16string_view windowsPath) {
  auto content = ReadText(windowsPath);
  if (!content) return std::nullopt;
  const Sections sections = Parse(*content);
  if (!sections.count(u"version")) return std::nullopt;
  std::vector<std::u16string> ids;
  auto manufacturers = sections.find(u"manufacturer");
  if (manufacturers == sections.end()) return ids;
  for (const auto& entry : manufacturers->second) {
    const auto fields = Fields(ValueOf(entry));
    if (fields.empty() || fields[0].empty()) continue;
    std::vector<std::u16string> names = {Lower(fields[0])};
    for (std::size_t i = 1; i < fields.size(); ++i)
      if (!fields[i].empty()) names.push_back(Lower(fields[0] + u"." + fields[i]));
    for (const auto& name : names) {
      auto models = sections.find(name);
      if (models == sections.end()) continue;
      for (const auto& line : models->second) {
        const auto modelFields = Fields(ValueOf(line));
        for (std::size_t i = 1; i < modelFields.size(); ++i)
          if (!modelFields[i].empty()) ids.push_back(modelFields[i]);
      }
    }
  }
  return ids;
}

}  // namespace korla::devices
