// What setup's command line asks for: install or uninstall mode, the
// language key of an installer restarted in another language, and whether
// to wait before the single-instance test (the restarting instance is still
// ending then).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

enum class SetupMode { kInstall, kUninstall };

struct StartRequest {
  SetupMode mode = SetupMode::kInstall;
  std::u16string language;  // empty: no language argument
  bool waitBeforeInstanceTest = false;
};

// Language keys longer than this are no language argument.
inline constexpr std::size_t kMaxLanguageArgument = 199;

// Decides from the split command line; arguments[0] is the program.
// Switches compare without regard to the case of A to Z only.
StartRequest DecideStart(const std::vector<std::u16string_view>& arguments);
// The same from the unsplit command line; nullopt when it cannot be split.
std::optional<StartRequest> DecideStart(std::u16string_view commandLine);

}  // namespace setup
