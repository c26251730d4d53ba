// CString::FormatMessage: the insert syntax of Windows message texts. %1 to
// %99 name the arguments, each optionally followed by a printf conversion
// between exclamation marks (%2!d!; plain %1 is %1!s!). %% is a percent sign,
// %n a line break, %0 ends the text; % before any other character gives that
// character.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/kernel/strings.h"
#include "platform/mfc/wide_string.h"

namespace {

using Argument = std::variant<INT, LONG64, const void*>;

struct Placeholder {
  int index;
  std::u16string conversion;  // without the leading %, e.g. u"d"
};

// The argument slot a conversion reads: strings and pointers, 64-bit or 32-bit integers.
Argument ReadArgument(const std::u16string& conversion, va_list& args) {
  const char16_t kind = conversion.empty() ? u's' : conversion.back();
  if (kind == u's' || kind == u'S' || kind == u'p') return va_arg(args, const void*);
  const bool wide = conversion.find(u"I64") != std::u16string::npos || conversion.find(u"ll") != std::u16string::npos ||
                    conversion.find(u'z') != std::u16string::npos ||
                    (conversion.find(u'I') != std::u16string::npos && conversion.find(u"I32") == std::u16string::npos);
  if (wide) return va_arg(args, LONG64);
  return va_arg(args, INT);
}

std::u16string FormatOne(const std::u16string& conversion, const Argument& value) {
  const std::u16string format = u"%" + conversion;
  return std::visit([&](auto v) { return korla::text::Format(format.c_str(), v); }, value);
}

// Splits the format into literal text and inserts, in order.
std::vector<std::variant<std::u16string, Placeholder>> Parse(std::u16string_view format) {
  std::vector<std::variant<std::u16string, Placeholder>> parts;
  std::u16string literal;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%' || i + 1 == format.size()) {
      literal += format[i];
      continue;
    }
    const char16_t next = format[++i];
    if (next == u'0') break;
    if (next == u'n') {
      literal += u"\r\n";
      continue;
    }
    if (next < u'1' || next > u'9') {
      literal += next;
      continue;
    }
    int index = next - u'0';
    if (i + 1 < format.size() && format[i + 1] >= u'0' && format[i + 1] <= u'9') index = index * 10 + (format[++i] - u'0');
    std::u16string conversion = u"s";
    if (i + 1 < format.size() && format[i + 1] == u'!') {
      const std::size_t end = format.find(u'!', i + 2);
      if (end != std::u16string_view::npos) {
        conversion = format.substr(i + 2, end - i - 2);
        i = end;
      }
    }
    parts.emplace_back(std::move(literal));
    literal.clear();
    parts.emplace_back(Placeholder{index, std::move(conversion)});
  }
  parts.emplace_back(std::move(literal));
  return parts;
}

}  // namespace

void CString::FormatMessageArguments(LPCWSTR format, ...) {
  const auto parts = Parse(format ? std::u16string_view(format) : std::u16string_view());
  // Each argument is read once, in number order, as its first insert says.
  std::map<int, std::u16string> conversions;
  for (const auto& part : parts)
    if (const auto* insert = std::get_if<Placeholder>(&part)) conversions.emplace(insert->index, insert->conversion);
  std::map<int, Argument> values;
  va_list args;
  va_start(args, format);
  const int last = conversions.empty() ? 0 : conversions.rbegin()->first;
  for (int index = 1; index <= last; ++index) {
    const auto found = conversions.find(index);
    values[index] = ReadArgument(found == conversions.end() ? u"p" : found->second, args);
  }
  va_end(args);

  std::u16string out;
  for (const auto& part : parts) {
    if (const auto* text = std::get_if<std::u16string>(&part))
      out += *text;
    else {
      const auto& insert = std::get<Placeholder>(part);
      out += FormatOne(insert.conversion, values[insert.index]);
    }
  }
  *this = CString(std::u16string_view(out));
}
