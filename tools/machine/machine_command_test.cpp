// korla-machine run as a process, as a newcomer meets it: a machine that is
// not there, printers on the ports of one host, the default printer, the jobs
// of the queues, and the arguments it refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/kernel/clock.h"
#include "platform/kernel/test_child.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell_link.h"
#include "platform/spooler/winspool.h"
#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"
#include "tools/machine/tool_testing.h"

namespace {

using korla::machine_tool::testing::Says;
using korla::machine_tool::testing::Tool;
using korla::testing::Ran;

// Each test runs on a machine that the tool itself creates with a time scale of 0.01.
// korla::machine::Reload then runs before the test makes its own spooler and path calls.
class MachineCommandTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    // A quick clock, so that the retry program started for a job that missed its printer tries again soon.
    const Ran created = Tool({"create", "--time-scale", "0.01"});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    korla::machine::Reload();
  }
};

// A plain TEST without MachineTest: KORLA_MACHINE points at a folder that must not exist.
TEST(MachineCommand, AMissingMachineIsNamedWithWhatToRun) {
  const auto nowhere = std::filesystem::temp_directory_path() / "korla-no-such-machine";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"printers"}, {"info"}, {"jobs"},
                                              {"install-printer", "P", "--host", "127.0.0.1"}}) {
    const Ran ran = Tool(args, {"KORLA_MACHINE=" + nowhere.string()});
    EXPECT_EQ(ran.exitCode, 1) << args[0];
    EXPECT_TRUE(Says(ran.err, {"no machine at", nowhere.c_str(), "run korla-machine create"})) << ran.err;
  }
  // None of the four commands may create the missing machine along the way.
  EXPECT_FALSE(std::filesystem::exists(nowhere));
  const Ran help = Tool({"--help"}, {"KORLA_MACHINE"});
  EXPECT_EQ(help.exitCode, 0);
  // --help must succeed without a machine and name the usual machine folder.
  EXPECT_TRUE(Says(help.out, {"install-printer", "jobs restart ID", ".local/share/korla/machine"})) << help.out;
}

// P1 on port 9200 gets a new port and becomes the default, P2 on port 9399 gets a second port, and
// P3 on 9200 is meant to reuse P1's port.
TEST_F(MachineCommandTest, EachTcpPortOfAHostIsItsOwnPortAndTheFirstPrinterIsTheDefault) {
  const Ran first = Tool({"install-printer", "P1", "--host", "127.0.0.1", "--port", "9200"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(Says(first.out, {"127.0.0.1:9200", "the default printer"})) << first.out;
  const Ran second = Tool({"install-printer", "P2", "--host", "127.0.0.1", "--port", "9399"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_FALSE(Says(second.out, {"default"})) << second.out;
  const Ran again = Tool({"install-printer", "P3", "--host", "127.0.0.1", "--port", "9200"});
  ASSERT_EQ(again.exitCode, 0) << again.err;

  const Ran printers = Tool({"printers"});
  ASSERT_EQ(printers.exitCode, 0) << printers.err;
  // Finds the printer's line in the listing, as "name" then a newline or as "name (default)", then
  // returns the first "port:" text after it up to the end of that line.
  const auto portOf = [&](const std::string& printer) {
    const auto at = printers.out.find("port:", printers.out.find(printer + "\n") == std::string::npos
                                                   ? printers.out.find(printer + " (default)")
                                                   : printers.out.find(printer + "\n"));
    return printers.out.substr(at, printers.out.find('\n', at) - at);
  };
  EXPECT_TRUE(Says(portOf("P1"), {"127.0.0.1:9200"})) << printers.out;
  EXPECT_TRUE(Says(portOf("P2"), {"127.0.0.1:9399"})) << printers.out;
  // P3 has the same host and TCP port as P1, so the install found P1's port and did not add a
  // numbered one.
  EXPECT_EQ(portOf("P3"), portOf("P1")) << "the same host and TCP port share one port";
  EXPECT_NE(portOf("P2"), portOf("P1"));
  EXPECT_TRUE(Says(printers.out, {"P1 (default)"})) << printers.out;

  // default-printer moves the default to P2, so P1 loses its mark.
  ASSERT_EQ(Tool({"default-printer", "P2"}).exitCode, 0);
  EXPECT_TRUE(Says(Tool({"printers"}).out, {"P2 (default)"}));
  const Ran nope = Tool({"default-printer", "Nope"});
  EXPECT_EQ(nope.exitCode, 1);
  EXPECT_TRUE(Says(nope.err, {"no printer \"Nope\"", "korla-machine printers"})) << nope.err;
}

TEST_F(MachineCommandTest, BadArgumentsAreNamedWithWhatIsAccepted) {
  struct Case {
    std::vector<std::string> args;
    std::vector<const char*> words;
  };
  // Every case is a usage error: exit code 2, a one-line reason, then a pointer to --help.
  for (const Case& c : std::vector<Case>{
           {{"install-printer", "P", "--host", "127.0.0.1", "--port", "0"}, {"\"0\" is not a TCP port", "1 to 65535"}},
           {{"install-printer", "P", "--host", "127.0.0.1", "--port", "70000"}, {"\"70000\" is not a TCP port"}},
           {{"install-printer", "P", "--host", "not a host!"}, {"\"not a host!\" is not a host"}},
           {{"install-printer", "P"}, {"needs --host"}},
           {{"create", "--time-scale", "fast"}, {"\"fast\" is not a time scale"}},
           {{"jobs", "restart", "x"}, {"\"x\" is not a job id"}},
           {{"printers", "extra"}, {"printers takes nothing"}},
           {{"fly"}, {"no command \"fly\""}},
           {{"uninstall"}, {"uninstall takes the name of one entry"}},
           {{"open-link"}, {"open-link takes the path of a link file"}},
           {{"taskbar"}, {"taskbar takes restart, or an edge and a thickness"}},
           {{"taskbar", "middle", "30"}, {"\"middle\" is no edge"}},
           {{"taskbar", "top", "thick"}, {"\"thick\" is no thickness"}},
           {{"act", "0x10002", "fly"}, {"no verb \"fly\""}},
           {{}, {"no command given"}},
           {{"add-port"}, {"add-port takes one name"}},
       }) {
    const Ran ran = Tool(c.args);
    EXPECT_EQ(ran.exitCode, 2) << ran.err;
    // The reason on one line, then where the usage is: never the whole usage.
    const auto reason = ran.err.substr(0, ran.err.find('\n'));
    EXPECT_TRUE(Says(reason, c.words)) << ran.err;
    // All of stderr must be exactly these two lines.
    EXPECT_EQ(ran.err, reason + "\n(korla-machine --help tells the usage)\n");
  }
  // None of the refused install-printer cases may have added a printer.
  EXPECT_TRUE(Says(Tool({"printers"}).out, {"no printers"}));
  // A thickness that parses but cannot fit is a run-time failure with exit 1, not a usage error.
  const Ran tooThick = Tool({"taskbar", "left", "100000"});
  EXPECT_EQ(tooThick.exitCode, 1);
  EXPECT_TRUE(Says(tooThick.err, {"does not fit at the left"})) << tooThick.err;
}

// What the test child started in "note" mode saw: its command line and show flag.
std::string TakeNote() {
  const auto note = *korla::machine::MapPath(korla::testing::kNoteFile);
  // Waits up to 30000 sleeps of 1 ms, about 30 seconds, for the child process to write its note.
  // The note can appear after the tool has already returned.
  for (int i = 0; i < 30000 && !std::filesystem::exists(note); ++i) korla::clock::SleepMs(1);
  std::ifstream in(note);
  std::stringstream all;
  all << in.rdbuf();
  in.close();
  // The note is removed so the next TakeNote waits for the next child's note and does not reread
  // this one.
  std::filesystem::remove(note);
  return all.str();
}

TEST_F(MachineCommandTest, AnUninstallEntryAndAShortcutStartTheirProgramsAsThePeoplesWaysDo) {
  const std::u16string program = u"C:\\Windows\\System32\\KORLA Series\\Uninstall\\KVT30Uninst.exe";
  // The test child is installed at the uninstaller's path, so starting the entry's command runs
  // the child in note mode.
  ASSERT_TRUE(korla::kernel::InstallProgram(korla::testing::kTestChild, program));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KORLA QX-T7730N Series", 0,
                            nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string command = u"\"" + program + u"\" note";
  // The REG_SZ size is in bytes and counts the terminating NUL.
  RegSetValueExW(key, u"UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>((command.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);

  const Ran uninstall = Tool({"uninstall", "KORLA QX-T7730N Series"});
  ASSERT_EQ(uninstall.exitCode, 0) << uninstall.err;
  // The note holds the command line as run, then the show flag: 1 here for the uninstall entry.
  EXPECT_EQ(TakeNote(), "\"C:\\Windows\\System32\\KORLA Series\\Uninstall\\KVT30Uninst.exe\" note\n1");

  korla::shell::LinkFile link{.target = program, .arguments = u"note from the Start menu", .description = u"Uninstall", .workingDirectory = u"C:\\Windows",
                              .showCommand = 7};
  std::ofstream(*korla::machine::MapPath(u"C:\\Users\\Public\\Desktop\\Uninstall.lnk")) << korla::shell::FormatLinkFile(link);
  const Ran opened = Tool({"open-link", "C:\\Users\\Public\\Desktop\\Uninstall.lnk"});
  ASSERT_EQ(opened.exitCode, 0) << opened.err;
  // Here the show flag is the link's own showCommand, 7.
  EXPECT_EQ(TakeNote(), "\"C:\\Windows\\System32\\KORLA Series\\Uninstall\\KVT30Uninst.exe\" note from the Start menu\n7");

  const Ran missing = Tool({"uninstall", "KORLA Other"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(Says(missing.err, {"no Uninstall entry \"KORLA Other\""})) << missing.err;
  const Ran escape = Tool({"uninstall", "..\\..\\Run"});
  EXPECT_EQ(escape.exitCode, 1);
  EXPECT_TRUE(Says(escape.err, {"is no Uninstall entry's name"})) << escape.err;
  // An existing program that is not a link file is refused, with exit code 1.
  const Ran notLink = Tool({"open-link", "C:\\Windows\\System32\\spoolsv.exe"});
  EXPECT_EQ(notLink.exitCode, 1);
  EXPECT_TRUE(Says(notLink.err, {"is not a link file"})) << notLink.err;
}

// A link file is named as the machine names it or by its host path inside the
// machine's drives; a host file outside them is refused without being read.
TEST_F(MachineCommandTest, ALinkIsNamedByItsMachinePathOrItsHostPathInsideTheDrives) {
  const korla::shell::LinkFile link{.target = u"C:\\Windows\\notepad.exe", .arguments = u"readme", .description = u"Notes",
                                    .workingDirectory = u"C:\\Windows", .showCommand = 1};
  // The link is written to the host file behind a path on the machine's C: drive.
  const auto host = *korla::machine::MapPath(u"C:\\Users\\Public\\Desktop\\Notes.lnk");
  std::ofstream(host) << korla::shell::FormatLinkFile(link);
  const Ran byMachinePath = Tool({"link", "C:\\Users\\Public\\Desktop\\Notes.lnk"});
  ASSERT_EQ(byMachinePath.exitCode, 0) << byMachinePath.err;
  EXPECT_TRUE(Says(byMachinePath.out, {"target: C:\\Windows\\notepad.exe", "arguments: readme"})) << byMachinePath.out;
  const Ran byHostPath = Tool({"link", host.string()});
  ASSERT_EQ(byHostPath.exitCode, 0) << byHostPath.err;
  // Naming the same link either way gives the same listing.
  EXPECT_EQ(byHostPath.out, byMachinePath.out);

  // Root is the machine's folder itself, which lies outside every drive it maps.
  const auto outside = korla::machine::Root() / "Notes.lnk";  // in the machine's folder, not on a drive
  std::ofstream(outside) << korla::shell::FormatLinkFile(link);
  for (const char* command : {"link", "open-link"}) {
    const Ran refused = Tool({command, outside.string()});
    EXPECT_EQ(refused.exitCode, 1) << command;
    EXPECT_TRUE(Says(refused.err, {"lies outside the machine's drives", "C:\\..."})) << refused.err;
    // Nothing is printed for a refused path, since the file is not read.
    EXPECT_TRUE(refused.out.empty()) << refused.out;
  }
}

// A job that could not reach its printer is listed with the reason, restarted and cancelled.
TEST_F(MachineCommandTest, JobsAreListedRestartedAndCancelled) {
  // A port that nothing listens on: bound, never listening.
  ASSERT_EQ(Tool({"install-printer", "Off", "--host", "127.0.0.1", "--port", "9"}).exitCode, 0);
  HANDLE printer = nullptr;
  std::u16string name = u"Off", document = u"letter";
  // The test opens the printer from its own process to submit a job directly.
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  // StartDocPrinterW returns the new job's id, or 0 on failure.
  const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(id, 0u);
  char bytes[] = "bytes";
  DWORD written = 0;
  // Five bytes are sent, without the string's terminating NUL.
  ASSERT_TRUE(WritePrinter(printer, bytes, 5, &written));
  ASSERT_TRUE(EndDocPrinter(printer));
  ClosePrinter(printer);

  const std::string job = std::to_string(id);
  // The spooler tries the port after EndDocPrinter returns: look until the failed try is listed.
  const std::string jobLine = "job " + job + " \"letter\"";
  // The listed line must show the job, its error state and the port's reason text.
  const std::vector<const char*> failed = {jobLine.c_str(), "error", "Cannot connect to 127.0.0.1:9"};
  Ran listed = Tool({"jobs"});
  // Runs the jobs command again every 100 ms, for up to four minutes, until the failed try is
  // listed.
  for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(4);
       !Says(listed.out, failed) && std::chrono::steady_clock::now() < giveUp; listed = Tool({"jobs"})) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(Says(listed.out, failed)) << listed.out;
  // The job in error is restarted first, then cancelled.
  const Ran restarted = Tool({"jobs", "restart", job});
  EXPECT_EQ(restarted.exitCode, 0) << restarted.err;
  const Ran cancelled = Tool({"jobs", "cancel", job});
  EXPECT_EQ(cancelled.exitCode, 0) << cancelled.err;
  // After the cancel, no queue holds any job.
  EXPECT_TRUE(Says(Tool({"jobs"}).out, {"no jobs"}));
  // A second cancel finds no printer with the id and fails with exit 1 and a pointer to the
  // listing.
  const Ran gone = Tool({"jobs", "cancel", job});
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_TRUE(Says(gone.err, {("no job " + job).c_str(), "korla-machine jobs"})) << gone.err;
}

}  // namespace
