// A fresh machine on test hosts with the package installed through setup.exe
// as a person installs it, on one road (the printer on USB, or found on the
// network by SLP) in one language, for the tests that then reach each
// program where setup put it. Each window met is kept as a picture.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/net/testing/test_hosts.h"
#include "platform/testing/machine_snapshot.h"
#include "setup/program/setup_app_fixture.h"
#include "setup/program/uninstall/uninstall_remains.h"
#include "tools/stream-reader/stream_reader.h"

namespace setup::acceptance {

namespace automation = korla::automation;
using setup::testing::DebugLog;
using setup::testing::ExitCode;
using setup::testing::KeepPicture;

inline constexpr char16_t kModel[] = u"KORLA QX-T7730N Series";

// How setup finds the printer, and what Remove all then leaves.
struct Road {
  const char* name;
  bool network;  // found by SLP on the network, else attached on USB
  testing::Items gone;     // what the install did not bring and the removal took
  testing::Items remains;  // what the install brought and the removal left
};

// The machine's user-interface language, and the texts the installed programs
// then show in it.
struct Language {
  const char* name;
  LANGID uiLanguage;
  std::u16string installed;  // the Language value setup writes
  std::u16string guideTitle;
  std::vector<std::u16string> preferencePages, propertyPages;
  std::u16string paperJam, statusMonitor;
};

struct MachineKind {
  Road road;
  Language language;
};
void PrintTo(const MachineKind& kind, std::ostream* out);

// The pc and printer 1 of test hosts, with the machine.
class MachineOnHosts : public korla::testing::NetworkTest {
 protected:
  korla::testing::TempMachine machine_;
};

class InstalledMachineTest : public testing::SetupAppTestOn<MachineOnHosts>, public ::testing::WithParamInterface<MachineKind> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Attaches the printer on USB, where the Wi-Fi tool reaches it (on the USB
  // road before the install).
  void AttachUsbPrinter();
  // Installs through setup.exe's pages, as the road goes; printer_ is then the printer it made.
  void Install();
  // Keeps a picture of the window, once it has settled, in this machine's picture folder.
  void Keep(HWND window, const std::string& name) const;
  // The next job the stand-in printer of the road received.
  korla::stream_reader::StreamContents NextJob();
  // Runs a tool of the build to its end and expects it to succeed.
  void RunTool(const std::vector<std::string>& args);
  // Starts a tool of the build that shows a window; its first visible top-level window.
  HWND StartToolWindow(const std::vector<std::string>& args);
  // Waits for the tool StartToolWindow started to end; its exit code.
  int ToolExitCode();

  const Road& road() const { return GetParam().road; }
  const Language& language() const { return GetParam().language; }

  korla::testing::MachineSnapshot before_;  // the machine before the install
  std::u16string printer_;
  pid_t rawPort_ = -1;  // the network printer's raw port
  int usbPrinter_ = -1;
  int usbJobs_ = 0;  // jobs read from the USB printer so far
  int tool_ = -1;
};

}  // namespace setup::acceptance
