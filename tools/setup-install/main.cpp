// korla-setup-install: installs the printer package from its folder in the
// machine as a person does:
//
//   korla-setup-install [--network ADDRESS] "C:\KVT30 Package" [PICTURE_FOLDER]
//
// starts the folder's setup.exe and, for the USB printer attached, chooses
// USB and Install; with --network, chooses the network and Install, waits for
// the search's list of printers and ticks only the printer at ADDRESS, then
// Next. It follows the install page's bar until the finished page shows and
// setup ends, and keeps pictures of the pages in PICTURE_FOLDER when one is
// given. Exit code 0 once setup has finished with 0; 1 with the reason
// otherwise (a message with which setup stops the install is told, and
// answered with OK); 2 for a command line it does not take.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "tools/common/machine_check.h"
#include "tools/setup-install/setup_driving.h"

namespace {

constexpr char kUsage[] =
    "usage: korla-setup-install [--network ADDRESS] PACKAGE_FOLDER [PICTURE_FOLDER]\n"
    "Installs through the folder's setup.exe as a person clicks through its pages: for the USB printer\n"
    "attached, or with --network for the printer at ADDRESS among those the network search finds\n"
    "(setup's network road: the printer gets a port of the product's monitor \"KORLA QX TCP/IP Port\").\n"
    "Pictures of the pages land in PICTURE_FOLDER when one is given. A message with which setup stops\n"
    "the install is told (exit code 1).\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  korla::setup_install::InstallRequest request;
  if (args.size() >= 2 && args[0] == "--network") {
    request.networkAddress = korla::text::Utf8ToUtf16(args[1]);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || args.size() > 2 || args[0].starts_with("--")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!korla::tools::MachineIsThere("korla-setup-install", std::cerr)) return 1;
  request.packageFolder = korla::text::Utf8ToUtf16(args[0]);
  if (args.size() == 2) request.pictures = args[1];
  const std::string failed = korla::setup_install::InstallThroughSetup(request, std::cout);
  if (failed.empty()) return 0;
  std::cerr << "korla-setup-install: " << failed << "\n";
  return 1;
}
