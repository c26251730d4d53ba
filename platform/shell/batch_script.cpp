#include "platform/shell/batch_script.h"

#include "platform/kernel/text.h"

namespace korla::shell {
namespace {

using Kind = BatchCommand::Kind;
using text::EqualsNoCase;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsOperator(char16_t c) { return c == u'&' || c == u'|' || c == u'<' || c == u'>' || c == u'(' || c == u')'; }

// The words of a line, quotes removed ("a b" is one word); nullopt when an
// unquoted operator asks for more than one command.
std::optional<std::vector<std::u16string>> Words(std::u16string_view line) {
  std::vector<std::u16string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::u16string word;
    bool quoted = false;
    for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
      if (line[i] == u'"') quoted = !quoted;
      else if (!quoted && IsOperator(line[i])) return std::nullopt;
      else word += line[i];
    }
    words.push_back(std::move(word));
  }
  return words;
}

// A label as goto and ":" lines name it: up to the first blank, one leading ':' dropped.
std::u16string LabelName(std::u16string_view text) {
  if (!text.empty() && text[0] == u':') text.remove_prefix(1);
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  return std::u16string(text.substr(0, end));
}

// The command in words[from...], and the exist test in front of it.
BatchLine ParseWords(const std::vector<std::u16string>& words, std::size_t from) {
  BatchLine line;
  if (from >= words.size()) return line;
  const std::u16string& verb = words[from];
  if (EqualsNoCase(verb, u"rem")) return line;
  if (EqualsNoCase(verb, u"del") || EqualsNoCase(verb, u"erase")) {
    line.command.kind = Kind::kDelete;
    for (std::size_t i = from + 1; i < words.size(); ++i)
      if (!words[i].starts_with(u'/')) line.command.names.push_back(words[i]);  // switches such as /q change nothing here
    return line;
  }
  if (EqualsNoCase(verb, u"goto") && from + 1 < words.size()) {
    line.command = {Kind::kGoto, {LabelName(words[from + 1])}};
    return line;
  }
  if (EqualsNoCase(verb, u"if")) {
    std::size_t i = from + 1;
    const bool negated = i < words.size() && EqualsNoCase(words[i], u"not");
    if (negated) ++i;
    if (i + 2 < words.size() && EqualsNoCase(words[i], u"exist")) {
      BatchLine inner = ParseWords(words, i + 2);
      if (!inner.condition) {
        inner.condition = BatchLine::ExistTest{negated, words[i + 1]};
        return inner;
      }
    }
  }
  line.command.kind = Kind::kUnknown;
  return line;
}

BatchLine ParseLine(std::u16string_view text) {
  std::size_t start = 0;
  while (start < text.size() && (IsBlank(text[start]) || text[start] == u'@')) ++start;
  text.remove_prefix(start);
  if (!text.empty() && text[0] == u':') return BatchLine{std::nullopt, {Kind::kLabel, {LabelName(text)}}};
  const auto words = Words(text);
  if (!words) return BatchLine{std::nullopt, {Kind::kUnknown, {}}};
  return ParseWords(*words, 0);
}

// Where goto goes: the line after the label, searched from the current line
// to the end and then from the top, as cmd searches.
std::optional<std::size_t> FindLabel(const std::vector<BatchLine>& lines, std::size_t current, const std::u16string& label) {
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::size_t i = (current + n) % lines.size();
    const BatchCommand& command = lines[i].command;
    if (command.kind == Kind::kLabel && EqualsNoCase(command.names.front(), label)) return i + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<BatchLine>> ParseBatch(std::u16string_view text) {
  std::vector<BatchLine> lines;
  while (!text.empty()) {
    std::size_t end = text.find(u'\n');
    std::u16string_view line = text.substr(0, end);
    text.remove_prefix(end == std::u16string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (line.size() > kMaxBatchLine) return std::nullopt;
    lines.push_back(ParseLine(line));
  }
  return lines;
}

BatchEnd RunBatch(const std::vector<BatchLine>& lines, const BatchActions& actions, std::size_t stepLimit) {
  std::size_t next = 0;
  for (std::size_t steps = 0; next < lines.size(); ++steps) {
    if (steps == stepLimit) return BatchEnd::kStepLimit;
    if (actions.batchGone()) return BatchEnd::kBatchGone;
    const BatchLine& line = lines[next++];
    if (line.condition && actions.exists(line.condition->name) == line.condition->negated) continue;
    if (line.command.kind == Kind::kDelete) {
      for (const auto& name : line.command.names) actions.remove(name);
    } else if (line.command.kind == Kind::kGoto) {
      const std::u16string& label = line.command.names.front();
      if (EqualsNoCase(label, u"eof")) return BatchEnd::kDone;
      const auto target = FindLabel(lines, next - 1, label);
      if (!target) return BatchEnd::kLabelMissing;
      if (*target < next) actions.yield();
      next = *target;
    }
  }
  return BatchEnd::kDone;
}

bool IsBatchFileName(std::u16string_view name) {
  return name.size() > 4 && (EqualsNoCase(name.substr(name.size() - 4), u".bat") || EqualsNoCase(name.substr(name.size() - 4), u".cmd"));
}

}  // namespace korla::shell
