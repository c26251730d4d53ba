/*
 * Turns setup's command line into a StartRequest. The string overload splits it with
 * CommandLineToArgvW and passes views to the vector overload. That overload looks only at the
 * argument after the program and, for -install, at the next two. A switch must match a whole
 * argument.
 */
#include "setup/program/start_request.h"

#include <algorithm>
#include <optional>

#include "platform/kernel/memory.h"
#include "platform/shell/command_line_to_argv.h"

namespace setup {
namespace {

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool IsSwitch(std::u16string_view argument, std::u16string_view lowerName) {
  return argument.size() == lowerName.size() &&
         std::equal(argument.begin(), argument.end(), lowerName.begin(), [](char16_t a, char16_t b) { return LowerAscii(a) == b; });
}

}  // namespace

StartRequest DecideStart(const std::vector<std::u16string_view>& arguments) {
  StartRequest request;
  if (arguments.size() < 2) return request;
  if (IsSwitch(arguments[1], u"-uninstall")) {
    request.mode = SetupMode::kUninstall;
  } else if (IsSwitch(arguments[1], u"-install")) {
    request.waitBeforeInstanceTest = true;
    // A language needs both the switch and a value of at most kMaxLanguageArgument characters; a
    // 200-character value leaves it empty while the wait stays true.
    if (arguments.size() >= 4 && IsSwitch(arguments[2], u"-languange") && arguments[3].size() <= kMaxLanguageArgument)
      request.language = arguments[3];
  }
  return request;
}

std::optional<StartRequest> DecideStart(std::u16string_view commandLine) {
  const std::u16string line(commandLine);
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
  if (!split) return std::nullopt;
  // The views point into split, so the decision, which copies the language into its own string, is
  // made before LocalFree.
  std::vector<std::u16string_view> arguments(split, split + count);
  StartRequest request = DecideStart(arguments);
  LocalFree(split);
  return request;
}

}  // namespace setup
