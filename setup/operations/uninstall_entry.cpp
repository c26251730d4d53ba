/*
 * Registers the product under the machine's Uninstall key, named by the model, with a display
 * name, icon path, support page, version, publisher and the quoted uninstaller path as the
 * uninstall command.
 */
#include "setup/operations/uninstall_entry.h"

#include <string>

#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/registry_values.h"

namespace {

constexpr std::size_t kTextCapacity = 512;

// The uninstaller in the uninstaller folder under the name the package's file
// has; the folder alone when the package lacks it.
std::u16string UninstallerPath() {
  // Falls back to the folder alone when the config names no uninstaller or FoundFileName finds
  // none under the program folder.
  const std::u16string folder = setup::UninstallerFolder();
  const std::u16string program = setup::ReplaceSystembit(setup::ConfigText(setup::paths::kUninstallerExe));
  const auto name = program.empty() ? std::nullopt : setup::FoundFileName(setup::ProgramFolder() + program);
  return name ? folder + u"\\" + *name : folder;
}

}  // namespace

DWORD WriteUninstallEntry(LPCWSTR modelName, LPCWSTR) {
  const std::u16string model = modelName ? modelName : u"";
  const std::u16string icon = setup::SystemFolder() + setup::ConfigText(setup::paths::kIconName);
  const std::u16string command = u"\"" + UninstallerPath() + u"\"";
  // Both strings are checked against 512 characters before any key is created, so an overlong one
  // leaves the registry untouched.
  if (!setup::Fits(icon, kTextCapacity) || !setup::Fits(command, kTextCapacity)) return 3;

  HKEY key = setup::CreateMachineKey(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + model, KEY_READ | KEY_WRITE);
  if (!key) return 3;
  const std::pair<LPCWSTR, std::u16string_view> values[] = {
      {u"DisplayName", model},       {u"DisplayIcon", icon}, {u"URLInfoAbout", kMakerWebPage},
      {u"DisplayVersion", u"1.0.0.3"}, {u"Publisher", u"KORLA"}, {u"UninstallString", command},
  };
  DWORD result = 0;
  for (const auto& [name, text] : values) {
    if (!setup::SetText(key, name, text)) {
      result = 3;
      break;
    }
  }
  RegCloseKey(key);
  return result;
}
