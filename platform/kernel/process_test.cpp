/*
 * Exercises process creation and the services built on it. Each ProcessTest first installs the
 * test child program at kChild. A test then starts it through StartChild with a command line whose
 * words after the program name tell the child what to do, and collects its output and exit code
 * with Finish. The tests check what the child sees (command line, program path, folder, show flag,
 * standard files, inherited handles), how a program is found or refused, exit codes and
 * termination, the machine's process list, named mutexes shared between processes and the
 * command-line quoting round trip.
 */
#include "platform/kernel/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/kernel/command_line.h"
#include "platform/kernel/files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/pipe.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/test_child.h"
#include "platform/kernel/wait.h"
#include "platform/testing/temp_machine.h"

using namespace korla;
using namespace korla::testing;

namespace {

constexpr char16_t kChild[] = u"C:\\Program Files\\Korla QX\\Wardlet.exe";

// SetUp runs before every test of this fixture, so kChild exists as a runnable program in each
// one; tests that need other paths install the same program there themselves.
class ProcessTest : public MachineTest {
 protected:
  void SetUp() override { ASSERT_TRUE(kernel::InstallProgram(kTestChild, kChild)); }
};

// Splits on line breaks and always keeps the piece after the last one: "a\nb" gives two lines,
// "a\n" gives "a" and an empty line, and an empty text gives one empty line. An exact count
// therefore also proves the output has no trailing line break.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const auto end = std::min(text.find('\n', pos), text.size());
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

TEST_F(ProcessTest, ChildSeesItsCommandLineProgramFolderAndShowFlag) {
  // The folder is created as C:\Work but passed as C:\work; the child reports the folder as it was
  // passed.
  std::filesystem::create_directories(machine_.Host(u"C:\\Work"));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = 3;
  // Blanks, quotes and backslashes reach the child as written.
  const std::u16string line = u"\"C:\\Program Files\\Korla QX\\Wardlet.exe\" report  \"a b\\\"\" tail\\\\ ";
  auto run = StartChild(u"", line, &startup, u"C:\\work");
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_NE(run.info.dwProcessId, 0u);
  DWORD exitCode = 0;
  const auto lines = Lines(Finish(run, &exitCode));
  // Five lines: the wide command line, the program's Windows path, the current folder, the show
  // flag and the ANSI command line.
  ASSERT_EQ(lines.size(), 5u);
  // Only the start is compared because the child appends its own text after " 0x".
  EXPECT_TRUE(lines[0].starts_with(text::Utf16ToUtf8(line) + " 0x"));
  EXPECT_EQ(lines[1], "C:\\Program Files\\Korla QX\\Wardlet.exe");
  EXPECT_EQ(lines[2], "C:\\work");
  EXPECT_EQ(lines[3], "3");
  EXPECT_EQ(lines[4], lines[0]);  // the ANSI command line
  EXPECT_EQ(exitCode, 0u);
}

TEST_F(ProcessTest, BareProgramNameIsFoundAndApplicationNameWins) {
  ASSERT_TRUE(kernel::InstallProgram(kTestChild, u"C:\\Windows\\System32\\helper.exe"));
  auto run = StartChild(u"", u"helper report");  // ".exe" added, found in System32
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(Lines(Finish(run))[1], "C:\\Windows\\System32\\helper.exe");

  // With an application name given, the first word of the command line is not used to find the
  // program: "anything" is reported as written, and the program is still kChild.
  run = StartChild(kChild, u"anything report");
  ASSERT_TRUE(run.started) << run.error;
  const auto lines = Lines(Finish(run));
  EXPECT_TRUE(lines[0].starts_with("anything report 0x"));
  EXPECT_EQ(lines[1], text::Utf16ToUtf8(kChild));
}

TEST_F(ProcessTest, ProgramsThatCannotRunAreRefused) {
  std::ofstream(machine_.Host(u"C:\\Program Files\\Korla QX\\notes.exe")) << "not a program";
  struct Case {
    const char16_t* line;
    DWORD error;
  } cases[] = {
      {u"\"C:\\Program Files\\Korla QX\\missing.exe\" x", ERROR_FILE_NOT_FOUND},
      {u"\"C:\\Program Files\\Nowhere\\missing.exe\" x", ERROR_PATH_NOT_FOUND},
      {u"\"C:\\Program Files\\Korla QX\\notes.exe\" x", ERROR_BAD_EXE_FORMAT},
      {u"\"C:\\..\\..\\bin\\sh\" x", ERROR_BAD_PATHNAME},
  };
  for (const auto& c : cases) {
    auto run = StartChild(u"", c.line);
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.error, c.error) << text::Utf16ToUtf8(c.line);
    // Finish is called on refused starts as well as on started ones.
    Finish(run);
  }
}

TEST_F(ProcessTest, AProgramWrittenIntoTheMachineRunsWhateverItsHostBits) {
  // As the driver store copies a package's program: its bytes written into a new file.
  std::ifstream in(kTestChild, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Driver", nullptr));
  HANDLE file = CreateFileW(u"C:\\Driver\\Flipwise.exe", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  CloseHandle(file);
  const auto host = machine_.Host(u"C:\\Driver\\Flipwise.exe");
  // Execute permission is taken off the host file, and the start must still succeed.
  std::filesystem::permissions(host, std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_exec, std::filesystem::perm_options::remove);

  auto run = StartChild(u"", u"C:\\Driver\\Flipwise.exe report");
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(Lines(Finish(run))[1], "C:\\Driver\\Flipwise.exe");
}

TEST_F(ProcessTest, ExitCodesAndTermination) {
  // 0xC0000135 needs all 32 bits, more than the eight bits a host exit status holds, and it must
  // still arrive unchanged.
  auto run = StartChild(kChild, u"Wardlet.exe exit 0xC0000135");
  ASSERT_TRUE(run.started);
  DWORD exitCode = 0;
  Finish(run, &exitCode);
  EXPECT_EQ(exitCode, 0xC0000135u);

  run = StartChild(kChild, u"Wardlet.exe sleep");
  ASSERT_TRUE(run.started);
  // A 10 ms wait on the sleeping child must time out, which shows it is still running before it is
  // terminated.
  EXPECT_EQ(WaitForSingleObject(run.info.hProcess, 10), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(GetExitCodeProcess(run.info.hProcess, &exitCode));
  EXPECT_EQ(exitCode, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_TRUE(TerminateProcess(run.info.hProcess, 7));
  // The thread handle is signalled as well once the process is terminated.
  EXPECT_EQ(WaitForSingleObject(run.info.hThread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  Finish(run, &exitCode);
  EXPECT_EQ(exitCode, 7u);
}

// STARTF_USESTDHANDLES: the child's standard output and error are the file
// given, its input (no handle given) the null device; without the flag it
// shares the parent's.
TEST_F(ProcessTest, TheStandardHandlesOfTheStartupInfoBecomeTheChildsStandardFiles) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE log = CreateFileW(u"C:\\child.log", GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(log, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = log;
  startup.hStdError = log;
  STARTUPINFOW plain{};
  plain.cb = sizeof plain;
  // Reads where the test process's own descriptor points; a child started without the flag must
  // have the same targets.
  const auto self = [](int fd) { return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)); };
  struct {
    const STARTUPINFOW* startup;
    std::filesystem::path in, out, err;
  } cases[] = {{&startup, "/dev/null", machine_.Host(u"C:\\child.log"), machine_.Host(u"C:\\child.log")},
               {&plain, self(0), self(1), self(2)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startup == &plain ? "shared" : "given");
    auto run = StartChild(kChild, u"Wardlet.exe sleep", c.startup);
    ASSERT_TRUE(run.started);
    // The child has its files once CreateProcessW has returned: they are set before its program runs.
    const std::string fds = "/proc/" + std::to_string(run.info.dwProcessId) + "/fd/";
    EXPECT_EQ(std::filesystem::read_symlink(fds + "0"), c.in);
    EXPECT_EQ(std::filesystem::read_symlink(fds + "1"), c.out);
    EXPECT_EQ(std::filesystem::read_symlink(fds + "2"), c.err);
    EXPECT_TRUE(TerminateProcess(run.info.hProcess, 7));
    DWORD exitCode = 0;
    Finish(run, &exitCode);
  }
  CloseHandle(log);
}

TEST_F(ProcessTest, TheProgramFileOfARunningProcessCannotBeDeleted) {
  constexpr char16_t kIdle[] = u"C:\\Program Files\\Korla QX\\Idle.exe";  // the same program, not running
  ASSERT_TRUE(kernel::InstallProgram(kTestChild, kIdle));
  auto run = StartChild(kChild, u"Wardlet.exe sleep");
  ASSERT_TRUE(run.started);
  SetLastError(0);
  // The path differs from kChild in case only, and must still be recognised as the running
  // program's file.
  EXPECT_FALSE(DeleteFileW(u"c:\\program files\\korla qx\\WARDLET.EXE"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The same program at another path is not running, so its file may be deleted.
  EXPECT_TRUE(DeleteFileW(kIdle));

  TerminateProcess(run.info.hProcess, 0);
  Finish(run);
  // Once the child has ended, its program file can be deleted.
  EXPECT_TRUE(DeleteFileW(kChild));
}

TEST_F(ProcessTest, MachineProcessesAreListedByProgramName) {
  // A command line cannot change what the machine's list says of the process.
  auto run = StartChild(kChild, u"Wardlet.exe sleep \nimage=C:\\Other.exe\nexit_code=3\\");
  ASSERT_TRUE(run.started);
  DWORD ids[1024];
  DWORD bytes = 0;
  ASSERT_TRUE(EnumProcesses(ids, sizeof ids, &bytes));
  const std::vector<DWORD> list(ids, ids + bytes / sizeof(DWORD));
  ASSERT_NE(std::find(list.begin(), list.end(), run.info.dwProcessId), list.end());
  ASSERT_NE(std::find(list.begin(), list.end(), GetCurrentProcessId()), list.end());

  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, run.info.dwProcessId);
  ASSERT_NE(process, nullptr);
  HMODULE first = nullptr;
  DWORD needed = 0;
  ASSERT_TRUE(EnumProcessModules(process, &first, sizeof first, &needed));
  WCHAR name[1024];
  // 11 is the length of "Wardlet.exe": the base name only, without the folder.
  ASSERT_EQ(GetModuleBaseNameW(process, first, name, 1024), 11u);
  EXPECT_EQ(std::u16string(name), u"Wardlet.exe");
  // A short buffer gets the start of the name.
  EXPECT_EQ(GetModuleBaseNameW(process, first, name, 4), 3u);
  EXPECT_EQ(std::u16string(name), u"War");

  HANDLE killer = OpenProcess(PROCESS_TERMINATE, FALSE, run.info.dwProcessId);
  EXPECT_TRUE(TerminateProcess(killer, 0));
  CloseHandle(killer);
  EXPECT_EQ(WaitForSingleObject(process, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(process);
  Finish(run);
  ASSERT_TRUE(EnumProcesses(ids, sizeof ids, &bytes));
  // Once ended and finished, the child is no longer listed, and opening its id fails with
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(std::find(ids, ids + bytes / sizeof(DWORD), run.info.dwProcessId), ids + bytes / sizeof(DWORD));
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, run.info.dwProcessId), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The records folder is the machine's, which any of its processes may have
// written: a file whose name is no process id is passed over.
TEST_F(ProcessTest, ARecordNamedByNoProcessIdIsPassedOver) {
  const auto records = machine::RuntimeDir() / "processes";
  std::filesystem::create_directories(records);
  // In order: a number too large for any integer type, 2^32 (one more than the largest DWORD), a
  // number with trailing text, and a signed number; none of these parses as an unsigned 32-bit id.
  for (const char* name : {"99999999999999999999", "4294967296", "12x", "-1"}) std::ofstream(records / name) << "start=1\n";
  DWORD ids[1024];
  DWORD bytes = 0;
  ASSERT_TRUE(EnumProcesses(ids, sizeof ids, &bytes));
  // The listing still succeeds and still includes the test process despite the bad names.
  EXPECT_NE(std::find(ids, ids + bytes / sizeof(DWORD), GetCurrentProcessId()), ids + bytes / sizeof(DWORD));
}

TEST_F(ProcessTest, ChildReadsAnInheritedPipeUntilTheParentCloses) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
  // The write end is made non-inheritable; a child holding its own copy would keep the pipe open
  // and never see it break.
  SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
  auto run = StartChild(kChild, u"Wardlet.exe read " + HandleText(read));
  ASSERT_TRUE(run.started);
  // The parent's read end is closed, so only the child holds it.
  CloseHandle(read);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(write, "status ", 7, &written, nullptr));
  ASSERT_TRUE(WriteFile(write, "record", 6, &written, nullptr));
  CloseHandle(write);
  // The child prints what it read, then "|" and the error that ended the read; closing the write
  // end ends it with ERROR_BROKEN_PIPE.
  EXPECT_EQ(Finish(run), "status record|" + std::to_string(ERROR_BROKEN_PIPE));
}

TEST_F(ProcessTest, ChildReadsAnInheritedFile) {
  std::ofstream(machine_.Host(u"C:\\status.txt")) << "from a file";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE file = CreateFileW(u"C:\\status.txt", GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  auto run = StartChild(kChild, u"Wardlet.exe read " + HandleText(file));
  // Closing the parent's handle right after the start must not affect the child's inherited copy.
  CloseHandle(file);
  EXPECT_EQ(Finish(run), "from a file|end");
}

TEST_F(ProcessTest, InheritedHandlesGoNoFurtherThanTheChild) {
  // The child's own child does not get the output pipe, so the pipe ends with the child.
  auto run = StartChild(kChild, u"Wardlet.exe spawn");
  ASSERT_TRUE(run.started);
  DWORD exitCode = 1;
  // Finish returns although the grandchild is still running, so the output pipe closed when the
  // child did; the output is the grandchild's id.
  const DWORD grandchild = static_cast<DWORD>(std::stoul(Finish(run, &exitCode)));
  EXPECT_EQ(exitCode, 0u);
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, grandchild);
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(TerminateProcess(process, 0));
  EXPECT_EQ(WaitForSingleObject(process, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(process);
}

TEST_F(ProcessTest, HandlesThatWereNotInheritedFailInTheChild) {
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));  // not inheritable
  // In order: a real handle that was not inheritable, the all-ones value, and an arbitrary number;
  // each must fail the same way in the child.
  for (const std::u16string& handle : {HandleText(read), std::u16string(u"0xFFFFFFFF"), std::u16string(u"0x1234")}) {
    auto run = StartChild(kChild, u"Wardlet.exe read " + handle);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(Finish(run), "|" + std::to_string(ERROR_INVALID_HANDLE));
  }
  CloseHandle(read);
  CloseHandle(write);
}

TEST_F(ProcessTest, NamedMutexRefusesASecondProcessAndIsAbandonedWhenItsOwnerDies) {
  auto first = StartChild(kChild, u"Wardlet.exe mutex com.korla.test");
  ASSERT_TRUE(first.started);
  // The first child creates and holds the mutex and keeps running while the tests below contend
  // for it.
  EXPECT_EQ(ReadAll(first.output), "owned");

  auto second = StartChild(kChild, u"Wardlet.exe mutex com.korla.test");
  ASSERT_TRUE(second.started);
  EXPECT_EQ(ReadAll(second.output), "exists");
  TerminateProcess(second.info.hProcess, 0);
  Finish(second);

  HANDLE mine = CreateMutexW(nullptr, FALSE, u"com.korla.test");
  ASSERT_NE(mine, nullptr);
  // The name already exists, so this call opens the first child's mutex and cannot acquire it
  // within 20 ms.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(mine, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  TerminateProcess(first.info.hProcess, 1);
  Finish(first);
  // The owner died holding the mutex, so the wait hands it over as abandoned, and this process now
  // owns it.
  EXPECT_EQ(WaitForSingleObject(mine, INFINITE), static_cast<DWORD>(WAIT_ABANDONED));
  EXPECT_TRUE(ReleaseMutex(mine));
  CloseHandle(mine);

  // Nobody holds the name now: the next process creates it anew.
  auto third = StartChild(kChild, u"Wardlet.exe mutex com.korla.test");
  ASSERT_TRUE(third.started);
  EXPECT_EQ(ReadAll(third.output), "owned");
  HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, u"com.korla.test");
  EXPECT_NE(opened, nullptr);
  CloseHandle(opened);
  TerminateProcess(third.info.hProcess, 0);
  Finish(third);
  // Once every handle is closed, the name is gone.
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"com.korla.test"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProcessTest, AbsentSystemDllsAreAbsentInChildrenToo) {
  modules::SetSystemDllAbsent(u"newdev.dll", true);
  auto run = StartChild(kChild, u"Wardlet.exe load NEWDEV.DLL");
  // The flag is cleared right after the start, yet the child still cannot load the DLL: the
  // absence is fixed when the child starts. The name is matched regardless of case.
  modules::SetSystemDllAbsent(u"newdev.dll", false);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(Finish(run), "failed " + std::to_string(ERROR_MOD_NOT_FOUND));
  // With the flag cleared, a later child loads the DLL, named without its extension.
  run = StartChild(kChild, u"Wardlet.exe load newdev");
  EXPECT_EQ(Finish(run), "loaded");
}

TEST(CommandLine, QuotedArgumentsComeBackUnchanged) {
  // Covers an empty argument, embedded quotes, trailing backslashes, backslashes before a quote
  // and a tab, each of which needs quoting or escaping.
  const std::u16string args[] = {u"", u"plain", u"two words", u"quote\"inside", u"trailing\\", u"C:\\Program Files\\", u"\\\\\"x", u"tab\there"};
  std::u16string line = u"prog.exe";
  for (const auto& arg : args) line += u" " + kernel::QuoteArgument(arg);
  const auto split = kernel::SplitCommandLine(line);
  ASSERT_EQ(split.size(), std::size(args) + 1);
  // The first split element is the program name, so arguments are compared from the second element
  // on.
  for (std::size_t i = 0; i < std::size(args); ++i) EXPECT_EQ(split[i + 1], args[i]);
}

}  // namespace
