/*
 * Drives setup.exe the way a person would, by finding its windows and clicking controls by id.
 * SetupRun owns setup's process handle and the frame window that Start finds, and every later step
 * relies on both. Install starts setup, clicks the USB or network choice and Install, and on the
 * network road runs ChoosePrinter. FollowInstall then polls the progress bar until one of three
 * things happens: a message box shows, the finished text shows, or the process ends. Progress goes
 * to the log, and pictures are kept through KeepPicture.
 */
#include "tools/setup-install/setup_driving.h"

#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/automation.h"
#include "platform/win32.h"

namespace korla::setup_install {

namespace {

// Setup's frame is recognised by this window class, and each element of its pages by this control
// id under the frame.
constexpr char16_t kInstallerClass[] = u"K7DUNE SFP WNDCLASS_INS";
constexpr int kInstallButton = 1005;
constexpr int kUsbChoice = 1011;
constexpr int kNetworkChoice = 1012;
constexpr int kPrinterList = 1026;
constexpr int kNextButton = 1020;
constexpr int kProgressBar = 1028;
constexpr int kFinishedText = 1043;
// Machine milliseconds setup may take to show its window, a search or an
// install: generous, so that a busy machine never runs into them.
constexpr DWORD kStartTime = 5 * 60 * 1000;
constexpr DWORD kSearchTime = 5 * 60 * 1000;
constexpr DWORD kInstallTime = 10 * 60 * 1000;
// Where a row's check box is in the printer list: below the 20-point header,
// 17 points a row, in the first 16 points of the row.
constexpr int kHeaderHeight = 20, kRowHeight = 17, kCheckBoxMiddle = 8;

// Also false when the control cannot be read at all, so a missing page reads as not shown yet.
bool Visible(HWND frame, int id) {
  const auto control = automation::ReadControl(frame, id);
  return control && control->visible;
}

class SetupRun {
 public:
  SetupRun(const InstallRequest& request, std::ostream& log) : request_(request), log_(log) {}
  // Start already closes the thread handle, so the process handle is the only one left to close
  // here.
  ~SetupRun() {
    if (process_) CloseHandle(process_);
  }

  std::string Install() {
    if (std::string failed = Start(); !failed.empty()) return failed;
    const bool network = request_.networkAddress.has_value();
    // Short-circuit order: Install is never clicked if clicking the choice failed.
    if (!automation::Click(frame_, network ? kNetworkChoice : kUsbChoice) || !automation::Click(frame_, kInstallButton))
      return network ? "the network choice and Install could not be clicked" : "the USB choice and Install could not be clicked";
    if (network) {
      // Without its printer the person closes setup, so that the next setup starts afresh.
      if (std::string failed = ChoosePrinter(*request_.networkAddress); !failed.empty()) {
        // The wait makes sure setup is gone before the reason is returned.
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
        return failed;
      }
    }
    log_ << "install started" << std::endl;
    return FollowInstall();
  }

 private:
  // A zero timeout only asks whether the process has already ended; it never blocks.
  bool Ended() const { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }

  std::string Start() {
    // The path is quoted so that a folder with spaces, such as C:\KVT30 Package, stays one program
    // path on the command line.
    std::u16string line = u"\"" + request_.packageFolder + u"\\setup.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION setup{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &setup))
      return "setup.exe could not be started from the package folder";
    CloseHandle(setup.hThread);
    process_ = setup.hProcess;
    // WaitFor's result is not used; frame_ being set is the test. When several windows match, the
    // last one listed wins.
    automation::WaitFor([&] {
      for (const auto& w : automation::ListWindows())
        if (w.processId == setup.dwProcessId && w.visible && w.className == kInstallerClass) frame_ = w.handle;
      return frame_ != nullptr || Ended();
    }, kStartTime);
    if (!frame_) return "setup showed no installer window (a setup that runs already is brought forward instead)";
    // Ended is tested again after the wait because the predicate also returns true when setup
    // exits, and that must count as failure.
    if (!automation::WaitFor([&] { return Visible(frame_, kInstallButton) || Ended(); }, kStartTime) || Ended())
      return "setup showed no install choice page";
    return {};
  }

  // Waits for the search's printer list, ticks the row of the address alone and presses Next.
  std::string ChoosePrinter(const std::u16string& address) {
    if (!automation::WaitFor([&] { return Visible(frame_, kPrinterList) || Ended(); }, kSearchTime) || Ended())
      return "setup showed no list of printers found on the network";
    automation::Settle(frame_);
    const auto list = automation::ReadControl(frame_, kPrinterList);
    std::string found;
    int row = -1;
    for (std::size_t i = 0; i < list->cells.size(); ++i) {
      const std::u16string& at = list->cells[i].size() > 1 ? list->cells[i][1] : list->items[i];
      if (at == address) row = static_cast<int>(i);
      found += (found.empty() ? "" : ", ") + text::Utf16ToUtf8(at);
    }
    if (row < 0)
      return "the search found no printer at " + text::Utf16ToUtf8(address) + " (found: " + (found.empty() ? "none" : found) + ")";
    // Only rows whose tick differs from the wanted state are clicked. Example: with row 2 wanted
    // and only row 0 ticked, the clicks land at (8, 28) for row 0 and at (8, 20+34+8 = 62) for row
    // 2.
    for (std::size_t i = 0; i < list->checks.size(); ++i) {
      const bool wanted = static_cast<int>(i) == row;
      if ((list->checks[i] == BST_CHECKED) == wanted) continue;
      const POINT box{kCheckBoxMiddle, kHeaderHeight + kRowHeight * static_cast<int>(i) + kCheckBoxMiddle};
      if (!automation::ClickAt(list->handle, box) || !automation::Settle(frame_)) return "a printer's tick could not be clicked";
    }
    // The list is read again so that a click the list ignored is reported instead of going on with
    // the wrong printers.
    const auto ticked = automation::ReadControl(frame_, kPrinterList);
    for (std::size_t i = 0; i < ticked->checks.size(); ++i)
      if ((ticked->checks[i] == BST_CHECKED) != (static_cast<int>(i) == row)) return "the printer list did not take the ticks";
    log_ << "chosen " << text::Utf16ToUtf8(list->cells[row][0]) << " at " << text::Utf16ToUtf8(address) << std::endl;
    KeepPicture("network-printers.png");
    if (!automation::Click(frame_, kNextButton)) return "Next could not be clicked on the printer list";
    return {};
  }

  std::string FollowInstall() {
    bool pictured = false;
    // Starting at -1 makes the first visible bar position always logged.
    int shown = -1;
    HWND box = nullptr;
    // WaitFor's result is not used; box, the finished text and the process state afterwards decide
    // the outcome.
    automation::WaitFor(
        [&] {
          const auto bar = automation::ReadControl(frame_, kProgressBar);
          if (bar && bar->visible && bar->position != shown) {
            shown = bar->position;
            log_ << "progress " << shown << std::endl;
            if (!pictured) KeepPicture("install-page.png");
            pictured = true;
          }
          box = MessageBoxShown();
          return box || Visible(frame_, kFinishedText) || Ended();
        },
        kInstallTime);
    if (box) return StoppedBy(box);
    if (!Visible(frame_, kFinishedText)) return "setup ended before its finished page";
    log_ << "finished" << std::endl;
    KeepPicture("install-finished.png");
    // The finished page comes before setup exits, so the exit code is read only after waiting.
    // code stays 1 if it cannot be read.
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process_, &code);
    return code == 0 ? std::string() : "setup ended with an error";
  }

  // A message box of setup's other than its frame, once one shows.
  HWND MessageBoxShown() const {
    const DWORD setup = GetProcessId(process_);
    for (const auto& w : automation::ListWindows())
      if (w.processId == setup && w.visible && w.className == u"#32770" && w.handle != frame_) return w.handle;
    return nullptr;
  }

  // Setup stopped the install with a message: it is told, and setup ends as
  // the person's OK ends it (one that asks a question is left unanswered:
  // setup is ended).
  std::string StoppedBy(HWND box) {
    automation::Settle(box);
    const auto content = automation::ReadMessageBox(box);
    const std::string text = content ? text::Utf16ToUtf8(content->text) : std::string("(unreadable)");
    KeepPicture("install-stopped.png", box);
    // Only a plain OK box is answered; any other type, an unreadable box or a failed answer makes
    // setup end by termination instead.
    if (!content || (content->flags & MB_TYPEMASK) != MB_OK || !automation::AnswerMessageBox(box, IDOK)) TerminateProcess(process_, 1);
    WaitForSingleObject(process_, INFINITE);
    std::string line = text;
    // Line breaks become spaces so that the reason prints as one line.
    for (char& c : line)
      if (c == '\r' || c == '\n') c = ' ';
    return "setup stopped the install with the message \"" + line + "\"";
  }

  void KeepPicture(const char* name, HWND window = nullptr) {
    if (!window) window = frame_;
    // Nothing is kept without a picture folder, or when the window never settles.
    if (!request_.pictures || !automation::Settle(window)) return;
    std::filesystem::create_directories(*request_.pictures);
    if (automation::SavePicture(window, *request_.pictures / name)) log_ << "picture " << (*request_.pictures / name).string() << std::endl;
  }

  const InstallRequest& request_;
  std::ostream& log_;
  HANDLE process_ = nullptr;
  HWND frame_ = nullptr;
};

}  // namespace

// The temporary SetupRun lives only for this call, so its destructor closes the process handle
// before the result is returned.
std::string InstallThroughSetup(const InstallRequest& request, std::ostream& log) { return SetupRun(request, log).Install(); }

}  // namespace korla::setup_install
