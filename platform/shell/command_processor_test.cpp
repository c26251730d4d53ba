// cmd.exe of the machine, run through ShellExecuteW as a program's
// self-removal batch is run.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/kernel/clock.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/pipe.h"
#include "platform/kernel/process.h"
#include "platform/kernel/test_child.h"
#include "platform/shell/command_processor_install.h"
#include "platform/shell/shell_execute.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/user_types.h"

using namespace korla;
using namespace korla::testing;

namespace {

constexpr char16_t kProgram[] = u"C:\\Windows\\System32\\KORLA Series\\Uninstall\\setup.exe";

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Waits on the machine's clock; false when it did not come within 30 s.
bool WaitUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 30000; ++i, clock::SleepMs(1))
    if (condition()) return true;
  return false;
}

bool CommandProcessorRuns() {
  DWORD ids[1024], bytes = 0;
  EnumProcesses(ids, sizeof ids, &bytes);
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]);
    WCHAR name[MAX_PATH] = {};
    if (process) GetModuleBaseNameW(process, nullptr, name, MAX_PATH);
    CloseHandle(process);
    if (text::EqualsNoCase(text::View(name), u"cmd.exe")) return true;
  }
  return false;
}

class CommandProcessorTest : public MachineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shell::InstallCommandProcessor());
    WCHAR temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    batch_ = std::u16string(temp) + u"DelSelf.bat";
  }

  void WriteBatch(std::u16string_view text) { std::ofstream(*machine::MapPath(batch_), std::ios::binary) << text::ToAnsi(text); }

  std::u16string batch_;
};

TEST_F(CommandProcessorTest, SelfRemovalBatchWaitsForTheProgramToEndThenRemovesItAndItself) {
  ASSERT_TRUE(kernel::InstallProgram(KORLA_SHELL_TEST_CHILD, kProgram));
  const std::u16string program = kProgram;
  WriteBatch(u":pepeat \n del \"" + program + u"\" \n if exist \"" + program + u"\" goto pepeat \n del \"" + batch_ + u"\"");

  // The program starts the batch and runs on until the test lets it end.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
  SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
  std::u16string line = u"\"" + program + u"\" open \"" + batch_ + u"\" " + HandleText(read);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(kProgram, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
  CloseHandle(read);

  ASSERT_TRUE(WaitUntil(CommandProcessorRuns));
  EXPECT_FALSE(DeleteFileW(kProgram)) << "a running program's file stays";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(Exists(program));

  CloseHandle(write);
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  EXPECT_EQ(code, 0u) << "the program started the batch";
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  // The batch outlives the program that started it.
  EXPECT_TRUE(WaitUntil([] { return !CommandProcessorRuns(); }));
  EXPECT_FALSE(Exists(program));
  EXPECT_FALSE(Exists(batch_));
  EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\KORLA Series\\Uninstall"));
}

TEST_F(CommandProcessorTest, NamesStayInsideTheMachine) {
  const auto outside = machine_.root() / "outside.txt";
  std::ofstream(outside) << "keep";
  std::ofstream(*machine::MapPath(u"C:\\inside.txt")) << "goes";
  WriteBatch(u"del \"C:\\..\\..\\outside.txt\"\r\ndel ..\\..\\..\\..\\..\\outside.txt\r\ndel \"" + text::Utf8ToUtf16(outside.string()) +
             u"\"\r\ndel /q C:\\inside.txt\r\ndel \"" + batch_ + u"\"\r\n");
  EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", batch_.c_str(), nullptr, u"C:\\Windows", SW_HIDE)), 32);
  EXPECT_TRUE(WaitUntil([this] { return !Exists(batch_); }));
  EXPECT_FALSE(Exists(u"C:\\inside.txt"));
  EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST_F(CommandProcessorTest, WithoutTheCommandProcessorABatchDoesNotOpen) {
  WriteBatch(u"del x");
  ASSERT_TRUE(DeleteFileW(u"C:\\Windows\\System32\\cmd.exe"));
  EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", batch_.c_str(), nullptr, nullptr, SW_HIDE)), 32);
}

}  // namespace
