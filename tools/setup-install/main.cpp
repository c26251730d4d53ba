// korla-setup-install: installs the printer package from its folder in the
// machine as a person does, for the USB printer attached:
//
//   korla-setup-install "C:\KVT30 Package" [PICTURE_FOLDER]
//
// starts the folder's setup.exe, chooses the USB printer and Install on the
// install choice page, follows the install page's bar until the finished
// page shows and setup ends, and keeps pictures of the install and finished
// pages in PICTURE_FOLDER when one is given. Exit code 0 once setup has
// finished with 0; 1 with the reason otherwise.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/kernel/text.h"
#include "platform/user/automation.h"
#include "platform/win32.h"

namespace automation = korla::automation;

namespace {

constexpr char16_t kInstallerClass[] = u"K7DUNE SFP WNDCLASS_INS";
constexpr int kInstallButton = 1005;
constexpr int kUsbChoice = 1011;
constexpr int kProgressBar = 1028;
constexpr int kFinishedText = 1043;
// Machine milliseconds an install may take from the choice page to its end.
constexpr DWORD kInstallTime = 10 * 60 * 1000;

int Fail(const char* reason) {
  std::fprintf(stderr, "korla-setup-install: %s\n", reason);
  return 1;
}

bool Visible(HWND frame, int id) {
  const auto control = automation::ReadControl(frame, id);
  return control && control->visible;
}

void KeepPicture(HWND frame, const std::optional<std::filesystem::path>& folder, const char* name) {
  if (!folder || !automation::Settle(frame)) return;
  std::filesystem::create_directories(*folder);
  if (automation::SavePicture(frame, *folder / name)) std::printf("picture %s\n", (*folder / name).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help") {
    std::fprintf(argc == 2 ? stdout : stderr, "usage: korla-setup-install PACKAGE_FOLDER [PICTURE_FOLDER]\n"
                                              "Installs for the USB printer attached through the folder's setup.exe.\n");
    return argc == 2 ? 0 : 2;
  }
  const std::u16string folder = korla::text::Utf8ToUtf16(argv[1]);
  const std::optional<std::filesystem::path> pictures = argc == 3 ? std::optional<std::filesystem::path>(argv[2]) : std::nullopt;

  std::u16string line = u"\"" + folder + u"\\setup.exe\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION setup{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &setup))
    return Fail("setup.exe could not be started from the package folder");
  CloseHandle(setup.hThread);
  const auto ended = [&] { return WaitForSingleObject(setup.hProcess, 0) == WAIT_OBJECT_0; };

  HWND frame = nullptr;
  automation::WaitFor([&] {
    for (const auto& w : automation::ListWindows())
      if (w.processId == setup.dwProcessId && w.visible && w.className == kInstallerClass) frame = w.handle;
    return frame != nullptr || ended();
  });
  if (!frame) return Fail("setup showed no installer window");
  if (!automation::WaitFor([&] { return Visible(frame, kInstallButton) || ended(); }) || ended())
    return Fail("setup showed no install choice page");
  if (!automation::Click(frame, kUsbChoice) || !automation::Click(frame, kInstallButton))
    return Fail("the USB choice and Install could not be clicked");
  std::printf("install started\n");

  bool pictured = false;
  int shown = -1;
  automation::WaitFor(
      [&] {
        const auto bar = automation::ReadControl(frame, kProgressBar);
        if (bar && bar->visible && bar->position != shown) {
          shown = bar->position;
          std::printf("progress %d\n", shown);
          std::fflush(stdout);
          if (!pictured) KeepPicture(frame, pictures, "install-page.png");
          pictured = true;
        }
        return Visible(frame, kFinishedText) || ended();
      },
      kInstallTime);
  if (!Visible(frame, kFinishedText)) return Fail("setup ended before its finished page (a message box may tell why)");
  std::printf("finished\n");
  KeepPicture(frame, pictures, "install-finished.png");

  WaitForSingleObject(setup.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(setup.hProcess, &code);
  CloseHandle(setup.hProcess);
  if (code != 0) return Fail("setup ended with an error");
  return 0;
}
