#include "setup/operations/regex_kit.h"

namespace setup {

namespace {

// ECMAScript knows a POSIX class only inside a bracket expression: a bare
// "[:name:]" would be a set of its letters. Each one not already inside
// brackets gets its own.
std::string BracketPosixClasses(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 8);
  bool inSet = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      out += pattern.substr(i, 2);
      ++i;
      continue;
    }
    if (!inSet && c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
      const std::size_t end = pattern.find(":]", i + 2);
      if (end != std::string_view::npos) {
        out += '[';
        out += pattern.substr(i, end + 2 - i);
        out += ']';
        i = end + 1;
        continue;
      }
    }
    if (c == '[' && !inSet) inSet = true;
    else if (c == ']' && inSet) inSet = false;
    out += c;
  }
  return out;
}

}  // namespace

std::optional<std::regex> CompilePattern(std::string_view pattern) {
  try {
    return std::regex(BracketPosixClasses(pattern));
  } catch (const std::regex_error&) {
    return std::nullopt;
  }
}

bool SearchPattern(std::string_view pattern, std::string_view text) {
  const auto compiled = CompilePattern(pattern);
  return compiled && std::regex_search(text.begin(), text.end(), *compiled);
}

}  // namespace setup
