// setup.exe of a package folder driven as a person clicks through its pages:
// the USB printer attached, or a printer on the network chosen by its
// address after the search, then Install and the install page followed to
// the finished page and setup's end. The tool korla-setup-install and tests
// that install the package use it.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace korla::setup_install {

struct InstallRequest {
  std::u16string packageFolder;                   // the machine's folder holding setup.exe, e.g. C:\KVT30 Package
  std::optional<std::u16string> networkAddress;   // the network road for the printer at this address; else USB
  std::optional<std::filesystem::path> pictures;  // where pictures of the pages are kept, when given
};

// Installs; empty once setup has finished with exit code 0, else the reason
// (with the text of a message box that stopped the install).
// Each step is told on `log` as a line ("install started", "progress N",
// "finished", "picture PATH").
std::string InstallThroughSetup(const InstallRequest& request, std::ostream& log);

}  // namespace korla::setup_install
