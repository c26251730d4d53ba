// Tests' side of setup.exe: a machine holding the package in a folder with
// blanks, the program started there as a real process and driven through
// the automation interface, pictures of its windows kept for review.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/process.h"
#include "platform/testing/start_program.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/automation.h"
#include "platform/user/person_test_support.h"
#include "platform/win32.h"

namespace setup::testing {

namespace automation = korla::automation;

inline constexpr char16_t kPackageFolder[] = u"C:\\KVT30 Package";
inline constexpr char16_t kInstallerClass[] = u"K7DUNE SFP WNDCLASS_INS";
inline constexpr int kInstallButton = 1005;  // the first page's Install
// Machine milliseconds a test waits for setup to show a window, settle, log
// a line or end: generous, so that a loaded machine never runs into it;
// reaching it is a failure.
inline constexpr DWORD kEventTimeout = 300000;

// A process's exit code once it has ended; one still running after
// `timeout` is a failure.
inline DWORD ExitCode(HANDLE process, DWORD timeout = kEventTimeout) {
  EXPECT_EQ(WaitForSingleObject(process, timeout), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process, &code);
  return code;
}
// A picture of a window, once its thread has settled within `timeout`, kept
// and compared with the expected one of testdata/.
inline void KeepPicture(HWND window, const char* name, DWORD timeout = kEventTimeout) {
  const auto dir = std::filesystem::path(KORLA_PICTURE_DIR);
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(automation::Settle(window, timeout));
  EXPECT_TRUE(korla::user::testing::LooksAsExpected(window, dir, name));
}
// The machine's debug log as it stands.
inline std::string DebugLog() {
  std::ifstream in(korla::machine::DebugLogPath());
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// On a base that holds the machine (machine_): a plain machine, or one inside
// test hosts.
template <typename Base>
class SetupAppTestOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (this->IsSkipped() || this->HasFatalFailure()) return;
    korla::machine::Facts facts;
    facts.timeScale = 0.1;
    SetFacts(facts);
    UsePackage(SETUP_PACKAGE_DIR);
  }
  void TearDown() override {
    for (HANDLE process : processes_) {
      TerminateProcess(process, 1);
      CloseHandle(process);
    }
    Base::TearDown();
  }
  void SetFacts(const korla::machine::Facts& facts) { this->machine_.SetFacts(facts); }
  korla::machine::Facts Facts() const { return korla::machine::GetFacts(); }
  // The machine reports this Windows version.
  void UseWindows(DWORD major, DWORD minor, DWORD build) {
    auto facts = Facts();
    facts.majorVersion = major;
    facts.minorVersion = minor;
    facts.buildNumber = build;
    SetFacts(facts);
  }
  // Copies a built package tree over the package folder: the printer-only
  // package, or the multifunction one in its place.
  void UsePackage(const char* tree) {
    std::filesystem::copy(tree, this->machine_.Host(kPackageFolder),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  static std::u16string PackagePath(std::u16string_view file) { return std::u16string(kPackageFolder) + u"\\" + std::u16string(file); }
  // Replaces the first occurrence of a text in the package's SetupCFG.xml.
  void EditConfig(std::string_view from, std::string_view to) {
    const auto config = this->machine_.Host(PackagePath(u"SetupCFG.xml"));
    std::ifstream in(config, std::ios::binary);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t at = xml.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    xml.replace(at, from.size(), to);
    std::ofstream(config, std::ios::binary | std::ios::trunc) << xml;
  }
  void WriteFile(std::u16string_view path, std::string_view bytes) {
    const auto host = this->machine_.Host(path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
  }

  // Starts a setup.exe of the machine with these arguments after its quoted path.
  HANDLE Start(const std::u16string& arguments, std::u16string program = PackagePath(u"setup.exe")) {
    HANDLE process = korla::testing::StartProgram(u"\"" + program + u"\" " + arguments);
    if (process) processes_.push_back(process);
    return process;
  }
  // The first visible top-level window of a process with this class (any when
  // null); nullptr once the process has ended without one, or after the
  // generous event bound.
  static HWND WindowOf(HANDLE process, LPCWSTR className = nullptr) {
    const auto window = automation::testing::WindowOfProcess(process, className, kEventTimeout);
    return window ? window->handle : nullptr;
  }
  static HWND FrameOf(HANDLE process) { return WindowOf(process, kInstallerClass); }
  // The frame of a setup process once its first page offers Install; nullptr
  // when it does not within the generous event bound.
  static HWND ChoicePageOf(HANDLE process) {
    HWND frame = FrameOf(process);
    const bool shown = frame && automation::WaitFor([&] {
      const auto install = automation::ReadControl(frame, kInstallButton);
      return install && install->visible;
    }, kEventTimeout);
    return shown ? frame : nullptr;
  }
  static HWND MessageBoxOf(HANDLE process) { return WindowOf(process, u"#32770"); }
  static bool Running(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }
  static bool WaitForDebugText(const std::string& text) {
    return automation::WaitFor([&] { return DebugLog().find(text) != std::string::npos; }, kEventTimeout);
  }
  // Closes the frame through its close box and the question's OK.
  void CloseConfirmed(HANDLE process, HWND frame) {
    ASSERT_TRUE(automation::ClickCloseBox(frame));
    HWND box = MessageBoxOf(process);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
    EXPECT_EQ(ExitCode(process), 0u);
  }

  std::vector<HANDLE> processes_;
};

using SetupAppTest = SetupAppTestOn<korla::testing::MachineTest>;

}  // namespace setup::testing
