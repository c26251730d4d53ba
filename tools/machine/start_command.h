// Starts what a person starts from the control panel and the Start menu: an
// installed program's Uninstall entry and a shortcut's target.
#pragma once

#include <ostream>
#include <string_view>

namespace korla::tools {

// Runs the command line of the entry's UninstallString under
// HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall, as "Uninstall" in
// the list of installed programs does; throws std::runtime_error with the reason.
void RunUninstallEntry(std::u16string_view entry, std::ostream& out);
// Opens the target of a link file of the machine with its arguments, working
// directory and show command, as a click on the shortcut does; throws
// std::runtime_error with the reason.
void OpenLink(std::u16string_view linkPath, std::ostream& out);

}  // namespace korla::tools
