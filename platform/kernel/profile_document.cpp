#include "platform/kernel/profile_document.h"

#include "platform/kernel/text.h"

namespace korla::profile {
namespace {

constexpr std::size_t npos = std::u16string::npos;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::u16string(s);
}

bool Same(std::u16string_view a, std::u16string_view b) { return text::EqualsNoCase(Trim(a), Trim(b)); }

std::u16string Unquote(std::u16string s) {
  if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front()) return s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

Document::Line Document::Classify(std::u16string text) {
  Line line;
  const std::u16string trimmed = Trim(text);
  line.text = std::move(text);
  if (trimmed.empty() || trimmed[0] == u';') return line;
  if (trimmed[0] == u'[') {
    // An unterminated "[name" still names a section.
    const std::size_t close = trimmed.find(u']');
    line.kind = Kind::kSection;
    line.name = Trim(std::u16string_view(trimmed).substr(1, close == npos ? npos : close - 1));
    return line;
  }
  line.kind = Kind::kEntry;
  const std::size_t eq = trimmed.find(u'=');
  line.name = Trim(std::u16string_view(trimmed).substr(0, eq));  // a line without "=" is a key without value
  if (eq != npos) line.value = Trim(std::u16string_view(trimmed).substr(eq + 1));
  return line;
}

Document Document::Parse(std::u16string_view content) {
  Document doc;
  while (!content.empty()) {
    const std::size_t end = content.find(u'\n');
    std::u16string_view line = content.substr(0, end);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    doc.lines_.push_back(Classify(std::u16string(line)));
    content = end == npos ? std::u16string_view() : content.substr(end + 1);
  }
  return doc;
}

std::u16string Document::Serialize() const {
  std::u16string out;
  for (const auto& line : lines_) {
    out += line.text;
    out += u"\r\n";
  }
  return out;
}

std::size_t Document::FindSection(std::u16string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::kSection && Same(lines_[i].name, section)) return i;
  return npos;
}

std::size_t Document::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::kSection) ++i;
  return i;
}

std::size_t Document::AppendSection(std::u16string_view section) {
  lines_.push_back(Classify(u"[" + std::u16string(section) + u"]"));
  return lines_.size() - 1;
}

std::vector<std::u16string> Document::SectionNames() const {
  std::vector<std::u16string> names;
  for (const auto& line : lines_)
    if (line.kind == Kind::kSection) names.push_back(line.name);
  return names;
}

std::vector<const Document::Line*> Document::Entries(std::u16string_view section) const {
  std::vector<const Line*> entries;
  const std::size_t header = FindSection(section);
  if (header == npos) return entries;
  for (std::size_t i = header + 1; i < SectionEnd(header); ++i)
    if (lines_[i].kind == Kind::kEntry) entries.push_back(&lines_[i]);
  return entries;
}

std::vector<std::u16string> Document::KeyNames(std::u16string_view section) const {
  std::vector<std::u16string> names;
  for (const Line* entry : Entries(section)) names.push_back(entry->name);
  return names;
}

std::vector<std::u16string> Document::SectionLines(std::u16string_view section) const {
  std::vector<std::u16string> out;
  for (const Line* entry : Entries(section)) out.push_back(Trim(entry->text));
  return out;
}

std::optional<std::u16string> Document::Value(std::u16string_view section, std::u16string_view key) const {
  for (const Line* entry : Entries(section))
    if (Same(entry->name, key)) return Unquote(entry->value);
  return std::nullopt;
}

void Document::Set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  std::size_t header = FindSection(section);
  if (header == npos) header = AppendSection(Trim(section));
  const std::size_t end = SectionEnd(header);
  std::size_t insertAt = header + 1;
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind != Kind::kEntry) continue;
    if (Same(lines_[i].name, key)) {
      lines_[i] = Classify(lines_[i].name + u"=" + std::u16string(value));
      return;
    }
    insertAt = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), Classify(Trim(key) + u"=" + std::u16string(value)));
}

void Document::DeleteKey(std::u16string_view section, std::u16string_view key) {
  for (std::size_t header = 0; header < lines_.size(); ++header) {
    if (lines_[header].kind != Kind::kSection || !Same(lines_[header].name, section)) continue;
    for (std::size_t i = header + 1; i < SectionEnd(header);) {
      if (lines_[i].kind == Kind::kEntry && Same(lines_[i].name, key)) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      else ++i;
    }
  }
}

void Document::DeleteSection(std::u16string_view section) {
  for (std::size_t header = FindSection(section); header != npos; header = FindSection(section))
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header), lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
}

void Document::ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& lines) {
  std::size_t header = FindSection(section);
  if (header == npos) header = AppendSection(Trim(section));
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header + 1), lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
  std::vector<Line> added;
  for (const auto& text : lines) added.push_back(Classify(text));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(header + 1), added.begin(), added.end());
}

}  // namespace korla::profile
