// The multifunction stand-ins run as setup runs them, and the new-hardware
// wizard windows close as setup's closer thread closes them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/win32.h"

namespace {

class MultifunctionStandinTest : public korla::testing::MachineTest {
 protected:
  // Reads the whole file; if it cannot be opened, the result is empty, so the finds below fail
  // instead of throwing.
  std::string DebugLog() const {
    std::ifstream in(machine_.root() / "debug.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(MultifunctionStandinTest, TheMonitorRecordsThatItRanHidden) {
  // The monitor is started with SW_HIDE as its show flag, so its logged line must read "show 0"
  // and quote the command line exactly as passed.
  const std::u16string program = u"C:\\Program Files\\KORLA\\KVT30\\Scan\\KVT30PushScan.exe";
  ASSERT_TRUE(korla::kernel::InstallProgram(PUSH_SCAN_MONITOR, program));
  std::u16string commandLine = u"\"" + program + u"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  // Waiting for the process to end ensures its line is in the log before the log is read.
  ASSERT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // On failure the whole log is printed, to show what was written instead.
  EXPECT_NE(DebugLog().find("push-scan monitor ran: show 0, command line \"C:\\Program Files\\KORLA\\KVT30\\Scan\\KVT30PushScan.exe\""),
            std::string::npos)
      << DebugLog();
}

TEST_F(MultifunctionStandinTest, TheRegistrationDllRecordsItsRegistration) {
  ASSERT_TRUE(korla::kernel::InstallProgram(PUSH_SCAN_REGISTER, u"C:\\Windows\\System32\\KVT30ApReg.dll"));
  HMODULE dll = LoadLibraryW(u"C:\\Windows\\System32\\KVT30ApReg.dll");
  ASSERT_NE(dll, nullptr);
  using Register = HRESULT(WINAPI*)();
  // GetProcAddress returns a generic function pointer; the cast through void* gives it the
  // registration entry's signature.
  const auto registerServer = reinterpret_cast<Register>(reinterpret_cast<void*>(GetProcAddress(dll, "DllRegisterServer")));
  ASSERT_NE(registerServer, nullptr);
  EXPECT_EQ(registerServer(), S_OK);
  FreeLibrary(dll);
  EXPECT_NE(DebugLog().find("push-scan components registered"), std::string::npos);
}

TEST_F(MultifunctionStandinTest, TheWizardEndsOnceEachOfItsWindowsIsClosed) {
  struct Case {
    std::string count;
    std::u16string title;
  };
  // Two windows with the default English title, then one window with a non-ASCII title, which
  // checks that the title survives UTF-8 on the command line and comes back as the same UTF-16
  // window text.
  for (const Case& c : {Case{"2", u"Found New Hardware Wizard"}, Case{"1", u"找到新的硬件向导"}}) {
    const int pid = korla::testing::Spawn({HARDWARE_WIZARD, c.count, korla::text::Utf16ToUtf8(c.title)});
    ASSERT_GT(pid, 0);
    for (int i = 0; i < std::stoi(c.count); ++i) {
      // Windows are awaited and closed one at a time, so the program must stay up until the last
      // WM_DESTROY brings its open count to zero.
      ASSERT_NE(korla::automation::WaitForWindow(u"KorlaHardwareWizard", c.title.c_str()), nullptr) << i;
      HWND wizard = FindWindowW(nullptr, c.title.c_str());
      ASSERT_NE(wizard, nullptr);
      SendMessageW(wizard, WM_CLOSE, 0, 0);
    }
    // Exit code 0 shows the message loop ended through PostQuitMessage after the last window
    // closed.
    EXPECT_EQ(korla::testing::Wait(pid), 0);
  }
}

}  // namespace
